#pragma once
// The messages that carry the port's events from its supervisor thread to the
// communication server on the GUI thread. All share the registered id
// "CCommMessage::m_MessageID"; the kind travels as the hint. Built on the
// port's thread, never changed after construction, deleted by the event that
// delivered it (or by the poster when the post was refused).

#include <cstdint>
#include <string>

#include "comm/CommTypes.h"
#include "msg/Message.h"

enum class CommMessageKind : int {
    Undefined = 0,
    IdleTick = 1,
    StatusChanged = 2,
    ConfigError = 3,
    OpenError = 4,
    RxRequest = 5,
    TxRequest = 6,
    CharsReceived = 7,
    RxTimeout = 8,
    RxError = 9,
    TxDone = 10,
    TxTimeout = 11,
    TxError = 12,
    CharsLost = 13,
    DialingProgress = 14,
};

class CCommMessage : public CWindowMessage {
    QM_DECLARE_CLASS(CCommMessage)

public:
    CCommMessage(rtti::Object* sender = nullptr, CWindowMessageReceiver* receiver = nullptr,
                 CommMessageKind kind = CommMessageKind::Undefined);

    static uint32_t MessageID();
    uint32_t GetMessageID() const override;
    CommMessageKind GetKind() const { return static_cast<CommMessageKind>(GetHint()); }
    // The kind in decimal and its name; a kind outside 0 to 14 in decimal only.
    std::string GetHintText() const override;
};

// Common payload of the two byte-carrying kinds: exactly the bytes given,
// zero bytes included. No class information of its own.
class CCommBytesMessage : public CCommMessage {
public:
    const std::string& GetData() const { return m_data; }
    std::string Describe() const override;

protected:
    CCommBytesMessage(rtti::Object* sender, CWindowMessageReceiver* receiver, CommMessageKind kind, const char* data,
                      int count);

private:
    std::string m_data;
};

class CCharsReceived : public CCommBytesMessage {
    QM_DECLARE_CLASS(CCharsReceived)

public:
    CCharsReceived(rtti::Object* sender = nullptr, CWindowMessageReceiver* receiver = nullptr,
                   const char* data = nullptr, int count = 0);
};

// Kept for the family's completeness: nothing in the program sends one.
class CSendRequest : public CCommBytesMessage {
    QM_DECLARE_CLASS(CSendRequest)

public:
    CSendRequest(rtti::Object* sender = nullptr, CWindowMessageReceiver* receiver = nullptr,
                 const char* data = nullptr, int count = 0);
};

class CCommStatusChanged : public CCommMessage {
    QM_DECLARE_CLASS(CCommStatusChanged)

public:
    // The port's status code: 0 unknown, 1 disconnected ... 5 connected;
    // the connection it belongs to (KZPortStatus::connection).
    CCommStatusChanged(rtti::Object* sender = nullptr, CWindowMessageReceiver* receiver = nullptr, int status = 0,
                       uint32_t connection = 0);

    int GetStatus() const { return m_status; }
    uint32_t GetConnection() const { return m_connection; }
    // What clients see: the code minus one.
    ConnectionStatus GetConnectionStatus() const { return static_cast<ConnectionStatus>(m_status - 1); }
    std::string Describe() const override;

private:
    int m_status;
    uint32_t m_connection;
};

class CCommError : public CCommMessage {
    QM_DECLARE_CLASS(CCommError)

public:
    // Trailing bytes 0x00 to 0x20 of the description are dropped. The
    // connection is the one the error belongs to (KZPortStatus::connection).
    CCommError(rtti::Object* sender = nullptr, CWindowMessageReceiver* receiver = nullptr,
               CommMessageKind kind = CommMessageKind::Undefined, std::string scope = {}, int32_t errNo = 0,
               std::string description = {}, uint32_t connection = 0);

    const std::string& GetScope() const { return m_scope; }
    int32_t GetErrNo() const { return m_errNo; }
    const std::string& GetDescription() const { return m_description; }
    uint32_t GetConnection() const { return m_connection; }
    std::string Describe() const override;

private:
    std::string m_scope;
    int32_t m_errNo;
    std::string m_description;
    uint32_t m_connection;
};

class CDialingProgress : public CCommMessage {
    QM_DECLARE_CLASS(CDialingProgress)

public:
    CDialingProgress(rtti::Object* sender = nullptr, CWindowMessageReceiver* receiver = nullptr,
                     DialingState state = DialingState::Unknown);

    DialingState GetState() const { return m_state; }
    std::string Describe() const override;

private:
    DialingState m_state;
};

// The display texts: strings 6010 + status and 6020 + state.
inline constexpr int kConnectionStatusTextBase = 6010;
inline constexpr int kDialingStateTextBase = 6020;
