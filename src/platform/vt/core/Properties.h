#pragma once
// The numbered properties of the terminal, read and set by id.

namespace vt {

namespace prop {
enum Id : int {
    Tty = 1,
    Vt52 = 2,
    Vt100 = 3,
    Vt220_7Bit = 4,
    Vt220_8Bit = 5,
    AutoPrint = 6,
    AutoRepeat = 7,
    AutoWrap = 8,
    Bell = 9,
    HistoryRows = 10,
    Clear = 11,
    BackgroundColor = 12,
    BoldColor = 13,
    TextColor = 14,
    Columns = 15,
    CharWidth = 16,
    CursorShown = 17,
    CursorColumn = 18,
    CursorKeys = 19,
    CursorRow = 20,
    CursorStyle = 21,
    TerminalOn = 22,
    Inverse = 23,
    KeypadApplication = 24,
    NewLine = 25,
    PrintController = 29,
    PrintPassThrough = 30,
    PrintScreen = 31,
    Reset = 32,
    Rows = 33,
    CharHeight = 34,
    ScrollType = 35,
    SelectionLength = 36,
    SelectionStart = 37,
    Answerback = 38,
    LineCallback = 39,
    TabStops = 40,
    CharacterSet = 41,
    BackspaceSendsBS = 42,
    Vt320_7Bit = 45,
    Vt320_8Bit = 46,
};
}  // namespace prop

// What GetProperty and SetProperty answer for an id the terminal does not know.
inline constexpr int kUnknownProperty = 15;
// What SetProperty answers for a value it refuses (the old value stays).
inline constexpr int kRefused = 0;
inline constexpr int kAccepted = 1;

inline constexpr int kMinRows = 1;
inline constexpr int kMaxRows = 1000;
inline constexpr int kMaxHistoryRows = 10000;
inline constexpr int kTabStopBytes = 132;

}  // namespace vt
