#pragma once
// What a Trend/Watch document needs of the program: the communication server
// (its current partner) and the acquisition server. The application object
// provides them; a document finds them on the running application.

class CAcquisitionServer;
class CCommunicationServer;

class CTrendWatchDocServices {
public:
    // Null before start-up and after exit.
    virtual CCommunicationServer* GetCommunicationServer() const = 0;
    virtual CAcquisitionServer* GetAcquisitionServer() const = 0;

protected:
    ~CTrendWatchDocServices() = default;
};
