#pragma once
// The TCP/IP client ("sc<address>[<port>]") and server ("ss[<port>]")
// wrappers. Both opens wait cancellably on the open channel: cancelOpen ends a
// connect, a bind retry or an accept at once.

#include "port/CWinSocket.h"

class KZSocketClientWrapper : public CWinSocket {
public:
    // A connect that takes longer gives ("CWinSocket", 10060).
    static constexpr int64_t kConnectTimeoutMs = 21000;

    explicit KZSocketClientWrapper(const std::string& deviceName, const Resolver& resolve = defaultResolver());

    // The system's resolver (io::resolveIPv4).
    static Resolver defaultResolver();

    QuandleError open() override;
    QuandleError close() override;
    void cancelOpen() override;

private:
    QuandleError connect();
};

// Listens on every local address and takes the first client; no user path
// builds one (tests do).
class KZSocketServerWrapper : public CWinSocket {
public:
    static constexpr int kBindAttempts = 200;
    static constexpr int64_t kBindRetryMs = 1000;

    explicit KZSocketServerWrapper(const std::string& deviceName);

    QuandleError open() override;
    QuandleError close() override;
    void cancelOpen() override;

private:
    QuandleError bindWithRetries();
    QuandleError listenAndAccept();

    io::Fd m_listener;
};
