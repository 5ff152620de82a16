#pragma once
// vttest on a pseudo-terminal with the engine as its terminal: what vttest
// writes goes into the engine, what the engine answers goes back, and keys
// are typed as a user would. Each step reads until vttest pauses after
// writing a prompt (or pauses longer). The primary device attributes
// request, which the engine leaves to the program's identification
// responder, is answered here as that responder would, for a VT220.

#include <string>
#include <sys/types.h>

#include "platform/vt/core/Core.h"

namespace vttest {

class VttestSession {
public:
    VttestSession();
    ~VttestSession();
    VttestSession(const VttestSession&) = delete;
    VttestSession& operator=(const VttestSession&) = delete;

    bool started() const { return m_pid > 0; }
    // Types the bytes, then reads until vttest is quiet.
    void type(const std::string& bytes);
    // The screen rows, trailing blanks removed, one per line.
    std::string screen() const;
    vt::Core& core() { return m_core; }

private:
    static void onSend(void* user, const std::string& bytes);
    void pump();
    static bool wrotePrompt(const std::string& output);
    // Answers the primary device attributes request in the responder's place.
    void respond(const std::string& output);

    vt::Core m_core;
    int m_master = -1;
    pid_t m_pid = -1;
    std::string m_tail;  // the last bytes read, for requests split between reads
};

}  // namespace vttest
