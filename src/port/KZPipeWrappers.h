#pragma once
// The named-pipe wrappers. A local pipe ("\\.\pipe\x" or "\pipe\x") is an
// AF_UNIX stream socket in the private pipe folder (io/PipePath.h); remote
// pipes ("\\server\pipe\x") are refused at open with "not implemented".
//
// One descriptor serves both directions with a cancel each; a cancelled call
// ends with "timeout", a peer that is gone with brokenPipeError().

#include "port/KZFdWrapper.h"

#include <atomic>
#include <optional>
#include <string>

class KZPipeWrapper : public KZFdWrapper {
public:
    bool exists() const override { return !deviceName().empty(); }
    bool isOpen() const override { return exists() && m_fd.isOpen(); }
    QuandleError close() override;

protected:
    explicit KZPipeWrapper(const std::string& path);

    // The start of an open: the pipe's socket path and a new AF_UNIX socket,
    // or why not ("does not exist", "already open", "not implemented", ...).
    QuandleError prepareOpen(std::string& path, int& fd) const;
};

// Connects to a server that listens already; it never waits for one.
class KZPipeClientWrapper : public KZPipeWrapper {
public:
    explicit KZPipeClientWrapper(const std::string& path) : KZPipeWrapper(path) {}

    QuandleError open() override;
    void cancelOpen() override {}
    QuandleError get(KZWrapperParam id, int& value) override;
    QuandleError set(KZWrapperParam id, int value) override;
};

// Waits for one client per open; cancelOpen ends the wait. A stale socket of
// ours at the path is replaced; the path goes once the client is in.
class KZPipeServerWrapper : public KZPipeWrapper {
public:
    explicit KZPipeServerWrapper(const std::string& path) : KZPipeWrapper(path) {}

    QuandleError open() override;
    void cancelOpen() override;
    QuandleError get(KZWrapperParam id, int& value) override;
    QuandleError set(KZWrapperParam id, int value) override;

private:
    QuandleError listenAndAccept(const std::string& path);

    io::Fd m_listener;
    std::atomic<bool> m_cancelled{false};
};
