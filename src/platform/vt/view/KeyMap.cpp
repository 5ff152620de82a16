#include "platform/vt/view/KeyMap.h"

#include <Qt>

namespace vt {

std::optional<Key> mapKey(int qtKey, bool keypad, bool keypadApplication) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return Key(int(Key::Keypad0) + (qtKey - Qt::Key_0));
        switch (qtKey) {
        case Qt::Key_NumLock: return Key::PF1;
        case Qt::Key_Period:
        case Qt::Key_Comma: return Key::KeypadPeriod;
        case Qt::Key_Enter: return Key::KeypadEnter;
        default: break;
        }
        if (keypadApplication) {
            switch (qtKey) {
            case Qt::Key_Slash: return Key::PF2;
            case Qt::Key_Asterisk: return Key::PF3;
            case Qt::Key_Minus: return Key::PF4;
            case Qt::Key_Plus: return Key::KeypadComma;
            default: break;
            }
        }
    }
    if (qtKey >= Qt::Key_F6 && qtKey <= Qt::Key_F20)
        return Key(int(Key::F6) + (qtKey - Qt::Key_F6));
    switch (qtKey) {
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Home: return Key::Find;
    case Qt::Key_Insert: return Key::Insert;
    case Qt::Key_Delete: return Key::Remove;
    case Qt::Key_End: return Key::Select;
    case Qt::Key_PageUp: return Key::PrevScreen;
    case Qt::Key_PageDown: return Key::NextScreen;
    case Qt::Key_Return: return Key::Return;
    case Qt::Key_Enter: return Key::KeypadEnter;
    case Qt::Key_Backspace: return Key::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Key::Tab;
    default: return std::nullopt;
    }
}

}  // namespace vt
