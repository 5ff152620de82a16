#include "platform/vt/core/Core.h"

#include <algorithm>

namespace vt {

namespace {

struct EmulationId {
    int id;
    Emulation emulation;
};
constexpr EmulationId kEmulations[] = {
    {prop::Tty, Emulation::Tty},
    {prop::Vt52, Emulation::Vt52},
    {prop::Vt100, Emulation::Vt100},
    {prop::Vt220_7Bit, Emulation::Vt220_7Bit},
    {prop::Vt220_8Bit, Emulation::Vt220_8Bit},
    {prop::Vt320_7Bit, Emulation::Vt320_7Bit},
    {prop::Vt320_8Bit, Emulation::Vt320_8Bit},
};

bool isEmulationId(int id) {
    return std::any_of(std::begin(kEmulations), std::end(kEmulations), [id](const EmulationId& e) { return e.id == id; });
}

// Sets a mode the program and the host share: the program's value is what
// a reset returns to.
int32_t setShared(bool& current, bool& setup, int32_t value) {
    current = setup = value != 0;
    return kAccepted;
}

}  // namespace

Core::Core(int rows, int columns, int historyRows)
    : m_screen(std::clamp(rows, kMinRows, kMaxRows), columns == 132 ? 132 : 80,
               std::clamp(historyRows, 0, kMaxHistoryRows)),
      m_state(m_screen, stateOutput(), this),
      m_parser(State::parserCallbacks(), &m_state) {
    m_state.attachParser(&m_parser);
    m_state.setup().columns = m_screen.columns();
    m_state.setEmulation(Emulation::Vt100);
    m_state.fullReset();
}

StateOutput Core::stateOutput() {
    return StateOutput{&Core::onReply, &Core::onLine, &Core::onBell, &Core::onPrint, &Core::onPrintEnd,
                       &Core::onColumnsChanged};
}

void Core::onReply(void* user, const std::string& bytes) { static_cast<Core*>(user)->queue(Event::Reply, bytes); }
void Core::onLine(void* user, const std::string& text) { static_cast<Core*>(user)->queue(Event::Line, text); }
void Core::onBell(void* user) { static_cast<Core*>(user)->queue(Event::Bell); }
void Core::onPrint(void* user, const std::string& bytes) { static_cast<Core*>(user)->queue(Event::Print, bytes); }
void Core::onPrintEnd(void* user) { static_cast<Core*>(user)->queue(Event::PrintEnd); }
void Core::onColumnsChanged(void* user) {
    auto* core = static_cast<Core*>(user);
    core->clampSelection();
    core->queue(Event::Resized);
}

void Core::write(const uint8_t* data, size_t length) {
    if (!m_on || length == 0)
        return;
    m_parser.write(data, length);
    if (!m_queue.empty())
        flush();
}

void Core::flush() {
    // A callback may write again; it then flushes what its own write raised.
    std::vector<Queued> events;
    events.swap(m_queue);
    for (const Queued& queued : events) {
        switch (queued.event) {
        case Event::Reply:
            if (m_callbacks.sendToHost)
                m_callbacks.sendToHost(m_callbacks.user, queued.bytes);
            break;
        case Event::Line:
            if (m_callbacks.line)
                m_callbacks.line(m_callbacks.user, queued.bytes);
            break;
        case Event::Bell:
            if (m_callbacks.bell)
                m_callbacks.bell(m_callbacks.user);
            break;
        case Event::Print:
            if (m_callbacks.print)
                m_callbacks.print(m_callbacks.user, queued.bytes);
            break;
        case Event::PrintEnd:
            if (m_callbacks.printEnd)
                m_callbacks.printEnd(m_callbacks.user);
            break;
        case Event::Resized:
            if (m_callbacks.resized)
                m_callbacks.resized(m_callbacks.user);
            break;
        }
    }
}

int Core::getEmulation() const {
    for (const EmulationId& e : kEmulations)
        if (e.emulation == m_state.emulation())
            return e.id;
    return prop::Vt100;
}

int32_t Core::getProperty(int id) const {
    const State& s = m_state;
    if (isEmulationId(id))
        return getEmulation() == id ? 1 : 0;
    switch (id) {
    case prop::AutoPrint: return s.autoPrint;
    case prop::AutoRepeat: return s.autoRepeat;
    case prop::AutoWrap: return s.autoWrap;
    case prop::Bell: return s.bellOn;
    case prop::HistoryRows: return m_screen.historyRows();
    case prop::Clear:
    case prop::PrintScreen:
    case prop::Reset: return 0;
    case prop::BackgroundColor: return int32_t(m_background);
    case prop::BoldColor: return int32_t(m_bold);
    case prop::TextColor: return int32_t(m_text);
    case prop::Columns: return m_screen.columns();
    case prop::CharWidth: return m_cellWidth;
    case prop::CursorShown: return s.cursorVisible;
    case prop::CursorColumn: return s.cursorColumn() + 1;
    case prop::CursorKeys: return s.cursorKeysApplication;
    case prop::CursorRow: return s.cursorRow() + 1;
    case prop::CursorStyle: return m_cursorStyle;
    case prop::TerminalOn: return m_on;
    case prop::Inverse: return s.reverseScreen;
    case prop::KeypadApplication: return s.keypadApplication;
    case prop::NewLine: return s.newLine;
    case prop::PrintController: return s.printerController;
    case prop::PrintPassThrough: return s.printPassThrough;
    case prop::Rows: return m_screen.rows();
    case prop::CharHeight: return m_cellHeight;
    case prop::ScrollType: return s.jumpScroll ? 1 : 0;
    case prop::SelectionLength: return int32_t(m_selectionLength);
    case prop::SelectionStart: return int32_t(m_selectionStart);
    case prop::Answerback: return int32_t(s.answerback.size());
    case prop::LineCallback: return s.linesOn;
    case prop::TabStops: return kTabStopBytes;
    case prop::CharacterSet: return s.setup().nationalSet;
    case prop::BackspaceSendsBS: return m_backspaceBS;
    default: return kUnknownProperty;
    }
}

int32_t Core::setEmulation(int id) {
    for (const EmulationId& e : kEmulations)
        if (e.id == id && e.emulation != m_state.emulation()) {
            m_state.setEmulation(e.emulation);
            m_screen.touchAll();
        }
    return kAccepted;
}

int32_t Core::setGeometry(int rows, int columns, int history) {
    if (rows == m_screen.rows() && columns == m_screen.columns() && history == m_screen.historyRows())
        return kAccepted;
    m_screen.resize(rows, columns, history);
    m_state.screenResized();
    clampSelection();
    queue(Event::Resized);
    flush();
    return kAccepted;
}

void Core::clampSelection() {
    m_selectionStart = std::min(m_selectionStart, screenTextLength());
    m_selectionLength = std::min(m_selectionLength, screenTextLength() - m_selectionStart);
}

int32_t Core::setProperty(int id, int32_t value) {
    State& s = m_state;
    Setup& setup = s.setup();
    if (isEmulationId(id))
        return value == 1 ? setEmulation(id) : kRefused;
    int32_t result = kAccepted;
    switch (id) {
    case prop::AutoPrint: {
        const bool was = s.autoPrint;
        s.autoPrint = value != 0;
        if (was && !s.autoPrint && !s.printerController)
            queue(Event::PrintEnd);
        break;
    }
    case prop::AutoRepeat: s.autoRepeat = value != 0; break;
    case prop::AutoWrap: setShared(s.autoWrap, setup.autoWrap, value); break;
    case prop::Bell: s.bellOn = value != 0; break;
    case prop::HistoryRows:
        if (value < 0 || value > kMaxHistoryRows)
            return kRefused;
        return setGeometry(m_screen.rows(), m_screen.columns(), value);
    case prop::Clear:
        if (value == 0)
            return kRefused;
        s.clearScreen();
        break;
    case prop::BackgroundColor:
    case prop::BoldColor:
    case prop::TextColor: {
        uint32_t& colour = id == prop::BackgroundColor ? m_background : id == prop::BoldColor ? m_bold : m_text;
        if (colour != uint32_t(value)) {
            colour = uint32_t(value);
            m_screen.touchAll();
        }
        break;
    }
    case prop::Columns:
        if (value != 80 && value != 132)
            return kRefused;
        setup.columns = value;
        return setGeometry(m_screen.rows(), value, m_screen.historyRows());
    case prop::CursorShown:
        if (s.cursorVisible != (value != 0))
            m_screen.touch(s.cursorRow());
        setShared(s.cursorVisible, setup.cursorVisible, value);
        break;
    case prop::CursorKeys: setShared(s.cursorKeysApplication, setup.cursorKeysApplication, value); break;
    case prop::CursorStyle:
        if (value != 0 && value != 1)
            return kRefused;
        if (m_cursorStyle != value)
            m_screen.touch(s.cursorRow());
        m_cursorStyle = value;
        break;
    case prop::TerminalOn: m_on = value != 0; break;
    case prop::Inverse:
        if (s.reverseScreen != (value != 0))
            m_screen.touchAll();
        setShared(s.reverseScreen, setup.reverseScreen, value);
        break;
    case prop::KeypadApplication: setShared(s.keypadApplication, setup.keypadApplication, value); break;
    case prop::NewLine: setShared(s.newLine, setup.newLine, value); break;
    case prop::PrintController: {
        const bool was = s.printerController;
        s.printerController = value != 0;
        if (was && !s.printerController && !s.autoPrint)
            queue(Event::PrintEnd);
        break;
    }
    case prop::PrintPassThrough: s.printPassThrough = value != 0; break;
    case prop::PrintScreen:
        if (value == 0)
            return kRefused;
        s.printScreen();
        break;
    case prop::Reset:
        if (value == 0)
            return kRefused;
        s.programReset();
        break;
    case prop::Rows:
        if (value < kMinRows || value > kMaxRows)
            return kRefused;
        return setGeometry(value, m_screen.columns(), m_screen.historyRows());
    case prop::ScrollType:
        if (value != 0 && value != 1)
            return kRefused;
        s.jumpScroll = value == 1;
        break;
    case prop::SelectionLength:
        if (value < 0 || value > screenTextLength() - m_selectionStart)
            return kRefused;
        m_selectionLength = value;
        m_screen.touchAll();
        break;
    case prop::SelectionStart:
        if (value < 0 || value > screenTextLength())
            return kRefused;
        m_selectionStart = value;
        clampSelection();
        m_screen.touchAll();
        break;
    case prop::LineCallback: s.linesOn = value != 0; break;
    case prop::CharacterSet:
        if (value < 0 || value >= kNationalSetCount)
            return kRefused;
        if (setup.nationalSet != value) {
            setup.nationalSet = value;
            s.nationalSetChanged();
        }
        break;
    case prop::BackspaceSendsBS: m_backspaceBS = value != 0; break;
    case prop::CharWidth:
    case prop::CursorColumn:
    case prop::CursorRow:
    case prop::CharHeight:
    case prop::Answerback:
    case prop::TabStops: return kRefused;
    default: return kUnknownProperty;
    }
    if (!m_queue.empty())
        flush();
    return result;
}

std::string Core::getText(int id) const {
    if (id == prop::Answerback)
        return m_state.answerback;
    if (id == prop::TabStops) {
        std::string bytes(kTabStopBytes, '\0');
        for (int i = 0; i < kTabStopBytes; ++i)
            bytes[size_t(i)] = m_state.tabs[size_t(i) + 1] ? 1 : 0;
        return bytes;
    }
    return std::string();
}

int32_t Core::setText(int id, const std::string& value) {
    if (id == prop::Answerback) {
        m_state.answerback = value;
        return kAccepted;
    }
    if (id == prop::TabStops) {
        if (value.size() > size_t(kTabStopBytes))
            return kRefused;
        TabStops tabs{};
        for (size_t i = 0; i < value.size(); ++i)
            tabs[i + 1] = value[i] != 0;
        m_state.tabs = m_state.setup().tabs = tabs;
        return kAccepted;
    }
    return getProperty(id) == kUnknownProperty ? kUnknownProperty : kRefused;
}

std::string Core::lineText(int line) const {
    if (line < 0 || line >= m_screen.totalLines())
        return std::string();
    const Cell* cells = m_screen.line(line);
    std::string text(size_t(m_screen.columns()), ' ');
    for (int c = 0; c < m_screen.columns(); ++c)
        text[size_t(c)] = char(cellTextByte(cells[c]));
    return text;
}

std::string Core::screenText() const {
    std::string text;
    text.reserve(size_t(screenTextLength()));
    for (int line = 0; line < m_screen.totalLines(); ++line) {
        text += lineText(line);
        text += "\r\n";
    }
    return text;
}

std::string Core::keyBytes(Key key) const {
    KeyModes modes;
    const Emulation e = m_state.emulation();
    if (e == Emulation::Tty) {
        if (key == Key::Return || key == Key::KeypadEnter)
            return m_state.newLine ? "\r\n" : "\r";
        if (key == Key::Backspace)
            return m_backspaceBS ? "\b" : "\x7f";
        if (key == Key::Tab)
            return "\t";
        return std::string();
    }
    modes.vt52 = m_state.inVt52Mode();
    modes.vt200Keys = isVt200Family(e);
    modes.eightBit = m_state.eightBitReplies;
    modes.cursorKeysApplication = m_state.cursorKeysApplication;
    modes.keypadApplication = m_state.keypadApplication;
    modes.newLine = m_state.newLine;
    modes.backspaceSendsBS = m_backspaceBS;
    return keySequence(key, modes);
}

std::string Core::typedBytes(const std::string& text) const {
    const Charset national = m_state.nationalCharset();
    std::string bytes = text;
    for (char& c : bytes)
        c = char(typedByte(national, uint8_t(c)));
    return bytes;
}

}  // namespace vt
