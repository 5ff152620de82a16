#pragma once
// The application's one value acquisition: clients subscribe names of station
// values; whenever the port is offered to it and a subscription is due, the
// server sends that name as a statement, reads a number from the first reply
// line and hands value, time and status to the subscribing client. Due
// subscriptions are served in turn, each search starting behind the one
// served last.
//
// It is a Tamrel transaction on the communication server's acquisition
// transaction server, registered for its whole life. It takes the port for one
// request at a time and gives it back after every answer, so the terminal and
// the transfers, which rank higher, get it in between. Each request delivers
// at most once: a value, a station error, or a communication failure.
//
// GUI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "transfer/TamrelTransaction.h"
#include "trend/acquisition/Subscription.h"

class CAcquisitionClient;

class CAcquisitionServer : public CTamrelTransaction {
    QM_DECLARE_CLASS(CAcquisitionServer)
public:
    // UTC seconds; the system clock unless a test brings its own.
    using Clock = std::function<int64_t()>;
    static int64_t SystemNow();

    CAcquisitionServer() : CAcquisitionServer(nullptr, nullptr) {}
    // Registers with the transaction server at once.
    CAcquisitionServer(CTransactionServer* server, const CTamrelParser* parser, Clock clock = &SystemNow);
    // Deletes every subscription and gives the port back.
    ~CAcquisitionServer() override;

    // The time values are stamped with.
    int64_t Now() const { return m_clock(); }
    bool HasSubscriptions() const { return !m_subscriptions.empty(); }
    const std::vector<std::unique_ptr<CSubscription>>& GetSubscriptions() const { return m_subscriptions; }
    const CSubscription* GetCurrentSubscription() const { return m_current; }

    // False for no client or an empty name. A name the client has already
    // subscribed only changes its interval.
    bool Subscribe(CAcquisitionClient* client, const std::string& name, int32_t intervalSeconds);
    bool ChangeInterval(CAcquisitionClient* client, const std::string& name, int32_t intervalSeconds);
    // A running request for the subscription is aborted and its answer dropped.
    bool Unsubscribe(CAcquisitionClient* client, const std::string& name);
    void UnsubscribeAll(CAcquisitionClient* client);
    // The client's subscription of exactly that name.
    virtual CSubscription* FindSubscription(const CAcquisitionClient* client, const std::string& name) const;
    // The first due subscription behind the current one, then from the head
    // of the list, then the current one itself.
    virtual CSubscription* NextDueSubscription() const;

    bool WantsPort() override;
    void OnStarted() override;
    void OnLineReceived(const std::string& line) override;
    void OnErrorReply(CTamrelLine& errorLine) override;
    void OnTransferError(TransactionResult code) override;
    // Gives the port back after every request; stays registered.
    void OnStatementDone(bool success) override;

protected:
    // The answer of the running request to the current subscription; false
    // when it no longer exists or the request has delivered already.
    virtual bool DeliverValue(int64_t time, double value, int32_t status);

private:
    void Remove(std::vector<std::unique_ptr<CSubscription>>::iterator it);
    bool IsUserAbortEnd() const;

    Clock m_clock;
    std::vector<std::unique_ptr<CSubscription>> m_subscriptions;
    CSubscription* m_current = nullptr;  // in the list, or none
    bool m_errorReply = false;           // the running request's reply was a station error
    bool m_requestRunning = false;
    bool m_delivered = false;            // the running request has answered
};
