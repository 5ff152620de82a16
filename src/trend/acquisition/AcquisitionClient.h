#pragma once
// One subscriber of the acquisition server (a Trend/Watch document has one):
// it subscribes names of station values with an interval and receives each
// value with its time and status. A client unsubscribes all its names when it
// goes.

#include <cstdint>
#include <string>

#include "platform/rtti/Class.h"

class CAcquisitionServer;

class CAcquisitionClient : public rtti::Object {
    QM_DECLARE_CLASS(CAcquisitionClient)
public:
    explicit CAcquisitionClient(CAcquisitionServer* server = nullptr) : m_server(server) {}
    ~CAcquisitionClient() override;
    CAcquisitionClient(const CAcquisitionClient&) = delete;
    CAcquisitionClient& operator=(const CAcquisitionClient&) = delete;

    CAcquisitionServer* GetServer() const { return m_server; }

    // Through the server, with this client; false without a server.
    virtual bool Subscribe(const std::string& name, int32_t intervalSeconds);
    virtual bool Unsubscribe(const std::string& name);
    virtual bool UnsubscribeAll();
    virtual bool ChangeInterval(const std::string& name, int32_t intervalSeconds);

    // A value of one of the names, at a UTC time, with its status (see
    // ValueStatus). The base accepts it and does nothing.
    virtual bool OnValue(const std::string& name, int64_t time, double value, int32_t status);

private:
    CAcquisitionServer* m_server;  // not owned
};
