#pragma once
// One name polled for one client at an interval. It is due once the clock
// has passed its next due time, which starts at its creation second and moves
// to one interval after each delivered answer, whatever the answer was.

#include <cstdint>
#include <string>

#include "platform/rtti/Class.h"

class CAcquisitionClient;

class CSubscription : public rtti::Object {
    QM_DECLARE_CLASS(CSubscription)
public:
    static constexpr int32_t kDefaultInterval = 10;

    CSubscription() = default;
    CSubscription(CAcquisitionClient* client, std::string name, int32_t intervalSeconds, int64_t now)
        : m_client(client), m_name(std::move(name)), m_interval(intervalSeconds), m_created(now), m_nextDue(now) {}

    CAcquisitionClient* GetClient() const { return m_client; }
    const std::string& GetName() const { return m_name; }
    int32_t GetInterval() const { return m_interval; }
    int64_t GetCreated() const { return m_created; }
    int64_t GetNextDue() const { return m_nextDue; }

    // Moves the next due time by the change; false without client or name.
    virtual bool SetInterval(int32_t intervalSeconds);
    bool IsDue(int64_t now) const { return now > m_nextDue; }
    // The next request one interval after the time, then the client's OnValue.
    // The client may unsubscribe from inside it: nothing of this object is
    // used once the client is called.
    bool Deliver(int64_t time, double value, int32_t status);

private:
    CAcquisitionClient* m_client = nullptr;  // not owned
    std::string m_name;
    int32_t m_interval = kDefaultInterval;
    int64_t m_created = 0;
    int64_t m_nextDue = 0;
};
