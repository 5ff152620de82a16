#pragma once
// The part every descriptor-based wrapper shares (serial line, sockets,
// pipes): one io::Fd that reads and writes at the same time, with a cancel per
// direction. A cancelled call ends with ("kz", 1, "timeout"); a peer or line
// that is gone with brokenPipeError().

#include "platform/io/Fd.h"
#include "port/KZWrapper.h"

#include <cstdint>
#include <optional>
#include <string>

class KZFdWrapper : public KZWrapper {
public:
    using KZWrapper::KZWrapper;

    bool isOpen() const override { return m_fd.isOpen(); }
    // "not open" while closed; a length of 0 asks nothing of the device.
    QuandleError read(char* buffer, int& length) override;
    QuandleError write(const char* buffer, int& length) override;
    QuandleError waitReadable() override;
    void cancelRead() override { m_fd.cancel(io::Channel::Receive); }
    void cancelWrite() override { m_fd.cancel(io::Channel::Transmit); }

protected:
    // ("os", 995) of a cancel becomes the port's "timeout"; others pass.
    static QuandleError cancelAsTimeout(const QuandleError& result);

    // How long a read waits for its first byte; none: until data, a cancel or
    // the end of the connection.
    virtual std::optional<int64_t> readTimeoutMs() const { return std::nullopt; }
    // The write of an open device and a length above 0; writeFd by default.
    virtual QuandleError transmit(const char* buffer, int& length) { return writeFd(buffer, length); }

    // At most length bytes, waiting for the first up to the time-out.
    QuandleError readFd(char* buffer, int& length, std::optional<int64_t> timeoutMs = std::nullopt);
    // All length bytes; length returns the count written also when cut short.
    QuandleError writeFd(const char* buffer, int& length);

    io::Fd m_fd;

private:
    // Runs the transfer when the device is open and length is above 0.
    template <class Transfer>
    QuandleError whenOpen(int& length, Transfer transfer);
};
