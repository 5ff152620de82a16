#include "port/OSMemberThread.h"

OSMemberThread::~OSMemberThread() {
    if (slot() > 0)
        stop(100, 100, 100);
}

QuandleError OSMemberThread::start(int group, const std::string& name, Function run) {
    m_run = std::move(run);
    return OSThreadManager::instance().start(group, name, *this, slot());
}

QuandleError OSMemberThread::stop(uint32_t t1, uint32_t t2, uint32_t t3, Function terminateHook, Function dropHook) {
    m_terminateHook = std::move(terminateHook);
    m_dropHook = std::move(dropHook);
    return OSThreadManager::instance().stop(t1, t2, t3, *this, slot());
}

void OSMemberThread::run() {
    m_run();
}

void OSMemberThread::terminateNotification() {
    if (m_terminateHook)
        m_terminateHook();
}

void OSMemberThread::resourceDrop() {
    if (m_dropHook)
        m_dropHook();
}
