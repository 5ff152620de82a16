#pragma once
// The keys of a DEC keyboard that send sequences, and what they send in the
// terminal's present modes.

#include <cstdint>
#include <string>

namespace vt {

enum class Key : uint8_t {
    Up, Down, Right, Left,
    // The editing keypad of the VT220 and VT320 (Find, Insert Here, Remove,
    // Select, Prev Screen, Next Screen).
    Find, Insert, Remove, Select, PrevScreen, NextScreen,
    F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17, F18, F19, F20,
    PF1, PF2, PF3, PF4,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadMinus, KeypadComma, KeypadPeriod, KeypadEnter,
    Return, Backspace, Tab,
};

struct KeyModes {
    bool vt52 = false;
    bool vt200Keys = false;  // editing keypad and F6-F20 send sequences
    bool eightBit = false;   // CSI and SS3 as single bytes
    bool cursorKeysApplication = false;
    bool keypadApplication = false;
    bool newLine = false;
    bool backspaceSendsBS = false;
};

// The bytes a key sends; empty when it sends nothing in these modes.
std::string keySequence(Key key, const KeyModes& modes);

}  // namespace vt
