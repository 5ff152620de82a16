#include "platform/vt/core/Keys.h"

namespace vt {

namespace {

std::string csi(const KeyModes& modes, const std::string& body) {
    return (modes.eightBit ? std::string("\x9b") : std::string("\x1b[")) + body;
}

std::string ss3(const KeyModes& modes, char final) {
    return (modes.eightBit ? std::string("\x8f") : std::string("\x1bO")) + final;
}

std::string vt52Escape(char final) { return std::string("\x1b") + final; }

// The sequence number of the editing keypad and the function keys.
int functionCode(Key key) {
    switch (key) {
    case Key::Find: return 1;
    case Key::Insert: return 2;
    case Key::Remove: return 3;
    case Key::Select: return 4;
    case Key::PrevScreen: return 5;
    case Key::NextScreen: return 6;
    case Key::F6: return 17;
    case Key::F7: return 18;
    case Key::F8: return 19;
    case Key::F9: return 20;
    case Key::F10: return 21;
    case Key::F11: return 23;
    case Key::F12: return 24;
    case Key::F13: return 25;
    case Key::F14: return 26;
    case Key::F15: return 28;
    case Key::F16: return 29;
    case Key::F17: return 31;
    case Key::F18: return 32;
    case Key::F19: return 33;
    case Key::F20: return 34;
    default: return 0;
    }
}

// The final byte of a keypad key in application mode, and its character in numeric mode.
bool keypadKey(Key key, char& application, char& numeric) {
    static constexpr struct {
        Key key;
        char application;
        char numeric;
    } kKeypad[] = {
        {Key::Keypad0, 'p', '0'}, {Key::Keypad1, 'q', '1'}, {Key::Keypad2, 'r', '2'}, {Key::Keypad3, 's', '3'},
        {Key::Keypad4, 't', '4'}, {Key::Keypad5, 'u', '5'}, {Key::Keypad6, 'v', '6'}, {Key::Keypad7, 'w', '7'},
        {Key::Keypad8, 'x', '8'}, {Key::Keypad9, 'y', '9'}, {Key::KeypadMinus, 'm', '-'},
        {Key::KeypadComma, 'l', ','}, {Key::KeypadPeriod, 'n', '.'},
    };
    for (const auto& entry : kKeypad)
        if (entry.key == key) {
            application = entry.application;
            numeric = entry.numeric;
            return true;
        }
    return false;
}

std::string returnKey(const KeyModes& modes) { return modes.newLine ? "\r\n" : "\r"; }

}  // namespace

std::string keySequence(Key key, const KeyModes& modes) {
    switch (key) {
    case Key::Up:
    case Key::Down:
    case Key::Right:
    case Key::Left: {
        const char final = "ABCD"[int(key) - int(Key::Up)];
        if (modes.vt52)
            return vt52Escape(final);
        return modes.cursorKeysApplication ? ss3(modes, final) : csi(modes, std::string(1, final));
    }
    case Key::PF1:
    case Key::PF2:
    case Key::PF3:
    case Key::PF4: {
        const char final = "PQRS"[int(key) - int(Key::PF1)];
        return modes.vt52 ? vt52Escape(final) : ss3(modes, final);
    }
    case Key::KeypadEnter:
        if (!modes.keypadApplication)
            return returnKey(modes);
        return modes.vt52 ? std::string("\x1b?M") : ss3(modes, 'M');
    case Key::Return: return returnKey(modes);
    case Key::Backspace: return modes.backspaceSendsBS ? "\b" : "\x7f";
    case Key::Tab: return "\t";
    default: break;
    }
    char application = 0;
    char numeric = 0;
    if (keypadKey(key, application, numeric)) {
        if (!modes.keypadApplication)
            return std::string(1, numeric);
        return modes.vt52 ? std::string("\x1b?") + application : ss3(modes, application);
    }
    if (const int code = functionCode(key); code != 0 && modes.vt200Keys && !modes.vt52)
        return csi(modes, std::to_string(code) + "~");
    if (key == Key::Remove)
        return "\x7f";  // the Delete key of the older terminals
    return std::string();
}

}  // namespace vt
