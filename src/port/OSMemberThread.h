#pragma once
// A thread of the process-wide thread manager that runs a function of its
// owner, with optional stop hooks; the port's supervisor and services are such
// threads. Start it again only after its previous run has ended.

#include "base/QuandleError.h"
#include "base/ThreadManager.h"

#include <cstdint>
#include <functional>
#include <string>

class OSMemberThread : public OSThreadObject {
public:
    using Function = std::function<void()>;

    // Waits for work still running (stop with 100, 100, 100 ms and no hooks).
    ~OSMemberThread() override;

    // Starts the function in the group, reusing this object's last slot.
    QuandleError start(int group, const std::string& name, Function run);
    // Stops it in stages; the hooks run on the calling thread.
    QuandleError stop(uint32_t t1, uint32_t t2, uint32_t t3, Function terminateHook = {}, Function dropHook = {});

    void run() override;
    void terminateNotification() override;
    void resourceDrop() override;

private:
    Function m_run;
    Function m_terminateHook;
    Function m_dropHook;
};
