#pragma once
// What the comm tests share: a transaction client that logs its callbacks,
// and a bounded wait that keeps handling posted events.

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "comm/CommClient.h"
#include "comm/CommunicationServer.h"

namespace commtest {

using Log = std::vector<std::string>;

// Logs every callback but the characters: "started", "sent", "line:<text>",
// "error:<code>", "done:1" or "done:0", "stopped".
class RecordingClient : public CTransactionClient {
public:
    using CTransactionClient::CTransactionClient;
    ~RecordingClient() override { Unregister(); }

    Log log;
    std::string chars;
    // Runs after each logged event.
    std::function<void(const std::string& event)> react;

    bool finished() const { return !log.empty() && log.back().rfind("done:", 0) == 0; }

    void OnStarted() override {
        CTransactionClient::OnStarted();
        record("started");
    }
    void OnStopped() override { record("stopped"); }
    void OnCharReceived(char c) override { chars += c; }
    void OnLineSent() override {
        CTransactionClient::OnLineSent();
        record("sent");
    }
    void OnLineReceived(const std::string& line) override {
        CTransactionClient::OnLineReceived(line);
        record("line:" + line);
    }
    void OnTransferError(TransactionResult code) override {
        CTransactionClient::OnTransferError(code);
        record("error:" + std::to_string(static_cast<int>(code)));
    }
    void OnStatementDone(bool success) override { record(success ? "done:1" : "done:0"); }

private:
    void record(const std::string& event) {
        log.push_back(event);
        if (react)
            react(event);
    }
};

// Stands in for the terminal: the server's default owner, which takes the
// port when characters arrive while nobody owns it, keeps it, and records
// what it sees.
class DefaultOwner : public CCooperativeClient {
public:
    explicit DefaultOwner(CCommunicationServer* server) : CCooperativeClient(server, ClientPriority::Terminal) {
        server->RegisterClient(this);
        server->SetDefaultOwner(this);
    }
    ~DefaultOwner() override { GetServer()->UnregisterClient(this); }

    void OnCharReceived(char c) override {
        CCooperativeClient::OnCharReceived(c);
        shown += c;
    }
    void OnTxDone() override {
        CCooperativeClient::OnTxDone();
        ++completions;
    }

    std::string shown;
    int completions = 0;
};

// Waits, at most the limit, until the condition holds, handling posted
// events meanwhile.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace commtest
