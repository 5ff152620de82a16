/*
 * Serialises reports by holding the collector's mutex for the whole collectEvent call.
 */
#include "port/KZEvCollector.h"

KZEvCollector::KZEvCollector(std::string mutexName) : m_mutex(std::move(mutexName)) {}

void KZEvCollector::notifyEvent(int portNumber) {
    SemLock lock("KZEvCollector, Notify Event", m_mutex);
    collectEvent(portNumber);
}
