#pragma once
// The outcome of every operation of the base and port library: which
// catalogue (module) it comes from, a code within it and a text for people.
//
// Code 0 means "no error" in every module. Two values are equal when both are
// "no error", or when module (exact bytes) and code agree; texts never count.
//
// Named values other code compares against:
//   brokenPipeError()  ("os", 109, "broken pipe"): the peer or line is gone
//   osAbortedError()   ("os", 995, "the operation was aborted"): a cancelled call
// ("kz", 1, "timeout") is in port/KZErrors.h.

#include <cstdint>
#include <string>

class QuandleError {
public:
    // Module "", code 0, text "no error".
    QuandleError() = default;
    QuandleError(std::string module, int32_t code, std::string text);

    const std::string& module() const { return m_module; }
    int32_t code() const { return m_code; }
    const std::string& text() const { return m_text; }

    bool failed() const { return m_code != 0; }

    friend bool operator==(const QuandleError& a, const QuandleError& b);

private:
    std::string m_module;
    int32_t m_code = 0;
    std::string m_text = "no error";
};

// Module "os" for a failed system call: the errno value, passed explicitly, with
// the system's text. errno 109 (ETOOMANYREFS) becomes code 100109 so that it
// never equals brokenPipeError(). errno 0 gives a value that is no error.
QuandleError osError(int errnoValue);

// Module "crt": a failed run-time library call (thread creation), empty text.
QuandleError crtError(int errnoValue);

const QuandleError& brokenPipeError();
const QuandleError& osAbortedError();
