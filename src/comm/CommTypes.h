#pragma once
// The codes that travel between the communication server and its clients.

#include <cstdint>

// The connection as clients see it (the port's status code minus one).
enum class ConnectionStatus : int {
    Disconnected = 0,
    Disconnecting = 1,
    Connecting = 2,
    Open = 3,
    Connected = 4,
};

// The telephony call states shown while a modem call is placed: state n
// (1 to 15) is the call state bit 1 << (n - 1); 0 stands for any other.
enum class DialingState : int {
    Unknown = 0,
    Idle = 1,
    Offering = 2,
    Accepted = 3,
    DialTone = 4,
    Dialing = 5,
    RingBack = 6,
    Busy = 7,
    SpecialInfo = 8,
    Connected = 9,
    Proceeding = 10,
    OnHold = 11,
    Conferenced = 12,
    OnHoldPendingConference = 13,
    OnHoldPendingTransfer = 14,
    Disconnected = 15,
};

// The kind of the current connection; also "Connection"/"LastPortType".
enum class PortType : int {
    None = 0,
    Serial = 1,
    NamedPipe = 2,
    Telephony = 3,
    TcpIp = 4,
};

// The outcome of one statement; its text is string 6110 + code.
enum class TransactionResult : int {
    NoError = 0,
    SendError = 1,
    SendTimeout = 2,  // never produced: a transmit time-out reports SendError
    EchoTimeout = 3,
    InvalidEcho = 4,
    ResultTimeout = 5,
    Aborted = 6,
};

inline constexpr int kTransactionResultTextBase = 6110;

// The port's two clocks, forced into every configuration by the port manager:
// a receive time-out after every 200 ms of silence while a receive is pending,
// and a transmit given up after 5000 ms. Client time-outs count in these steps.
namespace PortTimeout {
inline constexpr int ReceiveMs = 200;
inline constexpr int TransmitMs = 5000;
}  // namespace PortTimeout

// Who is offered the port first: the higher the earlier.
namespace ClientPriority {
inline constexpr int Terminal = 5;
inline constexpr int Transfer = 4;
inline constexpr int Acquisition = 2;
inline constexpr int Identifier = 0;
}  // namespace ClientPriority

// Partner device categories the program tests.
namespace PartnerCategory {
// A controller that accepts program transfer; its replies are framed by STX.
inline constexpr int Controller = 3;
// Stations whose prompt is a number followed by "> ".
inline constexpr int PromptStation = 4;
inline constexpr int PromptStationToo = 5;
}  // namespace PartnerCategory

// The flow control modes, as stored in "FlowControl" (values are not checked).
namespace TransmitControl {
inline constexpr int None = 0;
inline constexpr int CharacterEcho = 1;
inline constexpr int LineEcho = 2;
}  // namespace TransmitControl

namespace EndLineDetection {
inline constexpr int EndLineCharacter = 0;  // ETB
inline constexpr int LineFeed = 1;
}  // namespace EndLineDetection

namespace EndBlockDetection {
inline constexpr int EndBlockCharacter = 0;  // ETX
inline constexpr int Timeout = 1;
inline constexpr int UserAbort = 2;
}  // namespace EndBlockDetection

// The line protocol's control characters.
namespace LineControl {
inline constexpr char Stx = 0x02;
inline constexpr char Etx = 0x03;
inline constexpr char Etb = 0x17;
inline constexpr char LineFeed = 0x0A;
inline constexpr char CarriageReturn = 0x0D;
}  // namespace LineControl
