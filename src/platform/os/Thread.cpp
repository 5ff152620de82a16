/*
 * Identifies and names the calling thread for diagnostics.
 */
#include "platform/os/Thread.h"

#include <pthread.h>
#include <string>
#include <unistd.h>

namespace os {

int currentThreadId() {
    return static_cast<int>(gettid());
}

void setCurrentThreadName(std::string_view name) {
    // pthread_setname_np refuses a name longer than 15 bytes plus terminator instead of shortening
    // it, so the cut comes first.
    std::string cut(name.substr(0, 15));
    pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace os
