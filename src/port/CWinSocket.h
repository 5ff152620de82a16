#pragma once
// The TCP/IP socket wrappers' common part ("TCP/IP Library"): the device name
// "sc<address>[<port>]" (client) or "ss[<port>]" (server) read at
// construction, and reading and writing on the connected stream socket.
//
// - A client's address is dotted decimal or a host name. Name resolution runs
//   here, on the port's supervisor, and gives up when the supervisor is being
//   stopped (the port has no wrapper to cancel yet). Its failure, like a bad
//   name, leaves a wrapper that does not exist, with lastError() saying why.
// - Reads and writes are cancellable per direction; a peer that closed gives
//   brokenPipeError(), never an empty read; a send never raises SIGPIPE.
// - Failed socket calls give module "CWinSocket" with the Windows Sockets
//   number and text (io::socketError).

#include "port/KZFdWrapper.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <string>

// Module "CWinSocket", the wrappers' own refusals.
enum class WinSocketErr : int32_t {
    NotInitialised = 1,   // "CWinSocket :: Library not yet initialised"
    ReadNullBuffer = 2,
    ReadNotOpen = 3,
    WriteNullBuffer = 4,
    WriteNotOpen = 5,
    NoSuchHost = 6,       // open of a wrapper that does not exist
    CannotFind = 7,       // a name resolution failure without a number of its own
    BadDeviceName = 8,    // "... input must be of form <addr>[<portNo>]"
    NoGet = 9,
    NoSet = 10,
};
const QuandleError& winSocketError(WinSocketErr code);

// Module "TCP/IP Library".
enum class TcpIpErr : int32_t {
    ReadOvercopied = 102,
    NotAllWritten = 103,
    NoLocalHostName = 104,
    HostNotFound = 105,
    TryLater = 106,
    Unrecoverable = 107,
    NoAddress = 109,
    StopConnect = 999,  // a server's bind retries ended by cancelOpen
};
const QuandleError& tcpIpError(TcpIpErr code);

class CWinSocket : public KZFdWrapper {
public:
    // Host name -> first IPv4 address; 0 or a getaddrinfo error. giveUp()
    // turns true when the caller should stop waiting.
    using Resolver = std::function<int(const std::string& name, const std::function<bool()>& giveUp, in_addr& address)>;

    static constexpr uint16_t kFallbackPort = 5000;

    ~CWinSocket() override;

    bool exists() const override { return m_exists; }
    bool isOpen() const override { return m_open; }
    QuandleError read(char* buffer, int& length) override;
    QuandleError write(const char* buffer, int& length) override;
    QuandleError get(KZWrapperParam id, int& value) override;
    QuandleError set(KZWrapperParam id, int value) override;

    const std::string& addressText() const { return m_addressText; }
    uint16_t port() const { return m_port; }

    // Socket wrappers alive in the process (the library's start-up count).
    static int liveCount();

protected:
    // The name decides client or server (its second letter); a client
    // resolves its address with the resolver.
    CWinSocket(const std::string& deviceName, const Resolver& resolve);

    // A failed call on the socket in this library's terms: a cancel is the
    // port's "timeout", a broken connection stays brokenPipeError(), an "os"
    // error becomes its Windows Sockets error.
    static QuandleError socketResult(const QuandleError& result);
    // The start of an open: not open; a wrapper that does not exist refuses,
    // else fd gets a new non-blocking stream socket.
    QuandleError beginOpen(io::Fd& fd);
    sockaddr_in socketAddress() const;

    std::atomic<bool> m_cancelled{false};  // set by cancelOpen, for the wrapper's life
    std::atomic<bool> m_open{false};

private:
    void parseDeviceName(const Resolver& resolve);
    void refuse(const QuandleError& error);

    bool m_exists = false;
    std::string m_addressText;
    in_addr m_address{};
    uint16_t m_port = kFallbackPort;
};
