/*
 * Moves the due time of a polled name on interval changes and answers, and hands each answer to
 * its client.
 */
#include "trend/acquisition/Subscription.h"

#include "trend/acquisition/AcquisitionClient.h"

QM_IMPLEMENT_CLASS(CSubscription, rtti::Object, true, 0)

bool CSubscription::SetInterval(int32_t intervalSeconds) {
    if (!m_client || m_name.empty())
        return false;
    // Going from 10 to 60 seconds moves a due time of 1005 to 1055.
    m_nextDue += static_cast<int64_t>(intervalSeconds) - m_interval;
    m_interval = intervalSeconds;
    return true;
}

bool CSubscription::Deliver(int64_t time, double value, int32_t status) {
    m_nextDue = time + m_interval;
    CAcquisitionClient* client = m_client;
    if (!client)
        return false;
    const std::string name = m_name;
    return client->OnValue(name, time, value, status);
}
