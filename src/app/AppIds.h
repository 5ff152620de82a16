#pragma once
// Command ids of the main window's menus and the panes of its status bar.

namespace app::cmd {

// Connection
inline constexpr int ConnectCommPort = 36021;
inline constexpr int ConnectTelephony = 36022;
inline constexpr int ConnectNamedPipe = 36023;
inline constexpr int Disconnect = 36024;
inline constexpr int ConnectionProperties = 36025;
inline constexpr int SendBreak = 36027;
inline constexpr int IdentifyPartner = 36028;
inline constexpr int SetCommunicationPartner = 36029;
inline constexpr int ConnectTcpIp = 36030;
inline constexpr int UseConversionTable = 36031;
// Record
inline constexpr int RecordToPrinter = 39030;
inline constexpr int RecordToFile = 39031;
// View, Window, Help
inline constexpr int DefaultFont = 39040;
inline constexpr int TrendWatch = 32795;
inline constexpr int TerminalEmulator = 37002;
inline constexpr int PrintTerminalScreen = 37004;
inline constexpr int ResetTerminal = 37005;
inline constexpr int SearchTopic = 39001;

}  // namespace app::cmd

// The status bar's panes, in this order; 9994 has a setter but no pane.
enum StatusPaneID : int {
    MessagePane = 0,
    ConnectionPane = 9993,
    PartnerPane = 9995,
    SendPane = 9997,
    ReceivePane = 9996,
    RecordingPane = 9998,
    CaretPane = 9992,
    CapsLockPane = 59137,
    OverwritePane = 59140,
    IdentifiedPartnerPane = 9994,
};

inline constexpr StatusPaneID kStatusPanes[] = {MessagePane, ConnectionPane, PartnerPane, SendPane, ReceivePane,
                                                RecordingPane, CaretPane,    CapsLockPane, OverwritePane};
