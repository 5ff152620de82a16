/*
 * Guards reads and writes with an open check and a length check, converts between int lengths and
 * io::Fd's size_t counts, and turns a cancel into the port's timeout.
 */
#include "port/KZFdWrapper.h"

#include "base/Catalogues.h"
#include "port/KZErrors.h"

QuandleError KZFdWrapper::cancelAsTimeout(const QuandleError& result) {
    return result == osAbortedError() ? kzError(KZErr::Timeout) : result;
}

template <class Transfer>
QuandleError KZFdWrapper::whenOpen(int& length, Transfer transfer) {
    const int wanted = length;
    // Zeroed first so that both early returns report no bytes moved. The callers' lambdas hold
    // this same length by reference, so it must be back at wanted before transfer() runs.
    length = 0;
    if (!isOpen())
        return internalError(InternalErr::NotOpen);
    if (wanted <= 0)
        return QuandleError();
    length = wanted;
    return transfer();
}

QuandleError KZFdWrapper::read(char* buffer, int& length) {
    return whenOpen(length, [&] { return readFd(buffer, length, readTimeoutMs()); });
}

QuandleError KZFdWrapper::write(const char* buffer, int& length) {
    return whenOpen(length, [&] { return transmit(buffer, length); });
}

QuandleError KZFdWrapper::waitReadable() {
    if (!isOpen())
        return internalError(InternalErr::NotOpen);
    return cancelAsTimeout(m_fd.waitReadable());
}

QuandleError KZFdWrapper::readFd(char* buffer, int& length, std::optional<int64_t> timeoutMs) {
    size_t count = length > 0 ? static_cast<size_t>(length) : 0;
    QuandleError result = m_fd.read(buffer, count, timeoutMs);
    length = static_cast<int>(count);
    return cancelAsTimeout(result);
}

QuandleError KZFdWrapper::writeFd(const char* buffer, int& length) {
    size_t count = length > 0 ? static_cast<size_t>(length) : 0;
    QuandleError result = m_fd.write(buffer, count);
    // Stored after a failure too: writePaced() adds it to its total before it looks at the result.
    length = static_cast<int>(count);
    return cancelAsTimeout(result);
}
