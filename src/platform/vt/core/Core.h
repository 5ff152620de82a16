#pragma once
// The terminal engine behind one terminal window: a parser, the terminal
// state and the screen with its history, reached through numbered
// properties, a write operation for the host's bytes, a read-out of the
// screen text and the bytes each key sends.
//
// Write is cheap per byte and keeps its parser state across calls. What the
// terminal has to say while it writes (replies for the host, completed
// lines, the bell, printer data) is queued and handed to the callbacks after
// Write returns, so no callback runs inside the parser.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vt/core/Keys.h"
#include "platform/vt/core/Parser.h"
#include "platform/vt/core/Properties.h"
#include "platform/vt/core/Screen.h"
#include "platform/vt/core/State.h"

namespace vt {

struct CoreCallbacks {
    void* user = nullptr;
    // Bytes for the host: replies, the answerback.
    void (*sendToHost)(void* user, const std::string& bytes) = nullptr;
    // A completed line (its columns and CR LF), while the line callback is on.
    void (*line)(void* user, const std::string& text) = nullptr;
    void (*bell)(void* user) = nullptr;
    void (*print)(void* user, const std::string& bytes) = nullptr;
    void (*printEnd)(void* user) = nullptr;
    // The grid's size changed.
    void (*resized)(void* user) = nullptr;
};

class Core {
public:
    Core(int rows = 24, int columns = 80, int historyRows = 0);
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    void setCallbacks(const CoreCallbacks& callbacks) { m_callbacks = callbacks; }

    // Ignored while the terminal is switched off.
    void write(const uint8_t* data, size_t length);
    void write(const std::string& bytes) { write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

    // Numbers; kUnknownProperty for an unknown id. Text properties (38, 40)
    // read through getText.
    int32_t getProperty(int id) const;
    // kAccepted, kRefused (the old value stays) or kUnknownProperty.
    int32_t setProperty(int id, int32_t value);
    // The answerback (38) and the 132 tab-stop bytes (40).
    std::string getText(int id) const;
    int32_t setText(int id, const std::string& value);
    // The active emulation's property id (1-5, 45, 46).
    int getEmulation() const;

    // The character cell in pixels, which the drawing side knows.
    void setCellSize(int width, int height) {
        m_cellWidth = width;
        m_cellHeight = height;
    }

    const Screen& screen() const { return m_screen; }
    Screen& screen() { return m_screen; }
    const State& state() const { return m_state; }
    // History then screen, each row its columns and CR LF.
    std::string screenText() const;
    // One line of history plus screen (0 the oldest), its columns only.
    std::string lineText(int line) const;
    // The offset of a line's first character in the screen text.
    int64_t lineOffset(int line) const { return int64_t(line) * (m_screen.columns() + 2); }
    int64_t screenTextLength() const { return lineOffset(m_screen.totalLines()); }

    // What a key sends now; empty for nothing.
    std::string keyBytes(Key key) const;
    // What a typed character (cp1252) sends in the national set.
    std::string typedBytes(const std::string& text) const;

    // Selection in the screen text, 0-based.
    int64_t selectionStart() const { return m_selectionStart; }
    int64_t selectionLength() const { return m_selectionLength; }

    bool isOn() const { return m_on; }
    uint32_t backgroundColor() const { return m_background; }
    uint32_t textColor() const { return m_text; }
    uint32_t boldColor() const { return m_bold; }
    int cursorStyle() const { return m_cursorStyle; }
    bool backspaceSendsBS() const { return m_backspaceBS; }

private:
    enum class Event : uint8_t { Reply, Line, Bell, Print, PrintEnd, Resized };
    struct Queued {
        Event event;
        std::string bytes;
    };

    static void onReply(void* user, const std::string& bytes);
    static void onLine(void* user, const std::string& text);
    static void onBell(void* user);
    static void onPrint(void* user, const std::string& bytes);
    static void onPrintEnd(void* user);
    static void onColumnsChanged(void* user);
    static StateOutput stateOutput();

    void queue(Event event, const std::string& bytes = {}) { m_queue.push_back({event, bytes}); }
    void flush();
    int32_t setEmulation(int id);
    int32_t setGeometry(int rows, int columns, int history);
    void clampSelection();

    Screen m_screen;
    State m_state;
    Parser m_parser;
    CoreCallbacks m_callbacks;
    std::vector<Queued> m_queue;
    bool m_on = true;
    uint32_t m_background = 0x800000;
    uint32_t m_text = 0xFFFFFF;
    uint32_t m_bold = 0x00FFFF;
    int m_cursorStyle = 0;
    bool m_backspaceBS = false;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int64_t m_selectionStart = 0;
    int64_t m_selectionLength = 0;
};

}  // namespace vt
