#pragma once
// The sink of a port's reports. The port calls notifyEvent on its supervisor
// thread; collectEvent then runs with the collector's mutex held (reports of
// ports sharing a collector never overlap) and the port's lock free: it reads
// KZPort::status() and changedBits(), which stay unchanged while it runs, and
// may call the port's requests (rxReq, txReq, ...). It must not destroy the port.

#include "base/Semaphores.h"

#include <string>

class KZEvCollector {
public:
    explicit KZEvCollector(std::string mutexName = "KZEvCollector");
    virtual ~KZEvCollector() = default;
    KZEvCollector(const KZEvCollector&) = delete;
    KZEvCollector& operator=(const KZEvCollector&) = delete;

    void notifyEvent(int portNumber);

    virtual void collectEvent(int portNumber) = 0;

private:
    MutexSem m_mutex;
};
