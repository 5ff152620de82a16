/*
 * Builds error values from errno numbers and compares them by module and code, so that callers can
 * test an outcome against the two shared constants at the end.
 */
#include "base/QuandleError.h"

#include "platform/os/ErrnoText.h"

#include <utility>

namespace {
// The system code that stands for "broken pipe"; errno's own 109 moves aside.
constexpr int kBrokenPipeCode = 109;
constexpr int kMovedErrnoOffset = 100000;
}  // namespace

QuandleError::QuandleError(std::string module, int32_t code, std::string text)
    : m_module(std::move(module)), m_code(code), m_text(std::move(text)) {}

bool operator==(const QuandleError& a, const QuandleError& b) {
    if (a.m_code == 0 && b.m_code == 0)
        return true;
    return a.m_code == b.m_code && a.m_module == b.m_module;
}

QuandleError osError(int errnoValue) {
    // Only the code moves; the text is still looked up under the original errno, so the message
    // matches the real failure.
    int32_t code = errnoValue == kBrokenPipeCode ? kMovedErrnoOffset + errnoValue : errnoValue;
    return QuandleError("os", code, os::errnoText(errnoValue));
}

QuandleError crtError(int errnoValue) {
    return QuandleError("crt", errnoValue, "");
}

const QuandleError& brokenPipeError() {
    // Allocated once and never deleted, so the reference stays usable even while static objects
    // are being destroyed.
    static const QuandleError* value = new QuandleError("os", kBrokenPipeCode, "broken pipe");
    return *value;
}

const QuandleError& osAbortedError() {
    static const QuandleError* value = new QuandleError("os", 995, "the operation was aborted");
    return *value;
}
