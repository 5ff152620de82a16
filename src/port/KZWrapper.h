#pragma once
// The device interface of the port: one subclass per kind of device (serial
// port, pipe server and client, socket server and client, telephony call).
//
// Threads: open runs on the port's connect service, read on its receive
// service and write on its transmit service, read and write at the same time.
// The cancels, close, get and set come from the supervisor (get and set also
// from the port's user, under the port's lock). A cancel makes the blocked call
// of its kind return soon: a read or write with ("kz", 1, "timeout"), so every
// blocking call must wait cancellably (see io::Fd). close also ends blocked
// reads and writes. The port deletes a wrapper only after every service thread
// has left it.
//
// Results: the "internal" catalogue (not open, already open, does not exist,
// invalid function, ...), "os" errors, brokenPipeError() when the peer or line
// is gone (the port then treats the connection as broken), kz timeout and
// overcopied.

#include "base/Catalogues.h"
#include "base/QuandleError.h"
#include "port/KZPortCfg.h"

#include <string>

// Ids of get and set.
enum class KZWrapperParam : int {
    LineSettings = 1,       // serial: setLineSettings replaces set(1)
    ReadTotalTimeout = 2,   // serial: ms a read waits for its first byte
    WriteTotalTimeout = 3,  // serial
    Break = 4,              // serial set: a 100 ms break on the line
    CharDelay = 5,          // serial and telephony set: ms between sent characters, 0 none
    CallProgress = 6,       // telephony get: KZCallProgress
    QueueSizes = 8,         // serial set: device queue sizes
    CharsLost = 9,          // serial get: 1 once per receive overrun
    BytesWaiting = 10,      // serial get: received bytes waiting
};

class KZWrapper {
public:
    // The device name is the configuration's path.
    explicit KZWrapper(std::string deviceName) : m_deviceName(std::move(deviceName)) {}
    virtual ~KZWrapper() = default;
    KZWrapper(const KZWrapper&) = delete;
    KZWrapper& operator=(const KZWrapper&) = delete;

    const std::string& deviceName() const { return m_deviceName; }

    // Why the wrapper does not exist (a bad name, a failed name resolution).
    virtual QuandleError lastError() const { return m_lastError; }
    // Opens or connects; may block long (a call, a connect, waiting for a client).
    virtual QuandleError open() = 0;
    virtual QuandleError close() = 0;
    // The device name was found usable when the wrapper was built.
    virtual bool exists() const = 0;
    virtual bool isOpen() const = 0;
    // At most length bytes; length returns the count.
    virtual QuandleError read(char* buffer, int& length) = 0;
    // length bytes; length returns the count written.
    virtual QuandleError write(const char* buffer, int& length) = 0;
    // Blocks, like a read of nothing, until a read would return at once (data,
    // an error or the end of the connection); cancelRead ends it with
    // ("kz", 1, "timeout"). Lets the receive service wait for data between
    // receives. ("internal", 261, "invalid function") where a device cannot.
    virtual QuandleError waitReadable() { return internalError(InternalErr::InvalidFunction); }
    virtual void cancelRead() = 0;
    virtual void cancelWrite() = 0;
    virtual void cancelOpen() = 0;
    virtual QuandleError get(KZWrapperParam id, int& value) = 0;
    virtual QuandleError set(KZWrapperParam id, int value) = 0;
    // The serial line settings; other devices refuse it as they refuse set(1).
    virtual QuandleError setLineSettings(const KZLineSettings&) { return set(KZWrapperParam::LineSettings, 0); }

protected:
    void setLastError(QuandleError error) { m_lastError = std::move(error); }

private:
    std::string m_deviceName;
    QuandleError m_lastError;
};
