#pragma once
// What a Tamrel document needs of the program: the communication server (its
// transfer transaction server and current partner), the language definition
// and the terminal that shows the station's output during a transfer. The
// application object provides them; a document finds them on the running
// application.

class CCommunicationServer;
class CTamrelParser;
class CTerminalDisplay;

class CTamrelDocServices {
public:
    // Null before start-up and after exit.
    virtual CCommunicationServer* GetCommunicationServer() const = 0;
    virtual const CTamrelParser* GetTamrelParser() const = 0;
    // Null until the terminal window exists.
    virtual CTerminalDisplay* GetTerminalDisplay() const = 0;

protected:
    ~CTamrelDocServices() = default;
};
