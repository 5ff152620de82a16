#include "trend/acquisition/AcquisitionClient.h"

#include "trend/acquisition/AcquisitionServer.h"

QM_IMPLEMENT_CLASS(CAcquisitionClient, rtti::Object, true, 0)

CAcquisitionClient::~CAcquisitionClient() { UnsubscribeAll(); }

bool CAcquisitionClient::Subscribe(const std::string& name, int32_t intervalSeconds) {
    return m_server && m_server->Subscribe(this, name, intervalSeconds);
}

bool CAcquisitionClient::Unsubscribe(const std::string& name) { return m_server && m_server->Unsubscribe(this, name); }

bool CAcquisitionClient::UnsubscribeAll() {
    if (!m_server)
        return false;
    m_server->UnsubscribeAll(this);
    return true;
}

bool CAcquisitionClient::ChangeInterval(const std::string& name, int32_t intervalSeconds) {
    return m_server && m_server->ChangeInterval(this, name, intervalSeconds);
}

bool CAcquisitionClient::OnValue(const std::string&, int64_t, double, int32_t) { return true; }
