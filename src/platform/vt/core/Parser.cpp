#include "platform/vt/core/Parser.h"

#include <array>

namespace vt {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t SUB = 0x1A;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t DEL = 0x7F;
constexpr int kParamLimit = 65535;

using Table = std::array<bool, 256>;

void addIntermediate(Intermediates& collected, uint8_t byte) {
    if (collected == 0)
        collected = byte;
    else if (collected <= 0xFF)
        collected = Intermediates(collected | byte << 8);
    else
        collected = kTooManyIntermediates;
}

Table printableTable(ParserMode mode) {
    Table table{};
    for (int b = 0x20; b < 0x100; ++b)
        table[size_t(b)] = b != DEL && (mode != ParserMode::Ansi8Bit || b < 0x80 || b >= 0xA0);
    return table;
}

const Table kTty = printableTable(ParserMode::Tty);
const Table kVt52 = printableTable(ParserMode::Vt52);
const Table kAnsi7 = printableTable(ParserMode::Ansi7Bit);
const Table kAnsi8 = printableTable(ParserMode::Ansi8Bit);

const bool* tableOf(ParserMode mode) {
    switch (mode) {
    case ParserMode::Tty: return kTty.data();
    case ParserMode::Vt52: return kVt52.data();
    case ParserMode::Ansi7Bit: return kAnsi7.data();
    case ParserMode::Ansi8Bit: return kAnsi8.data();
    }
    return kAnsi7.data();
}

}  // namespace

Parser::Parser(const ParserCallbacks& callbacks, void* user) : m_callbacks(callbacks), m_user(user) {
    setMode(ParserMode::Ansi7Bit);
}

void Parser::setMode(ParserMode mode) {
    m_mode = mode;
    m_printable = tableOf(mode);
    reset();
}

void Parser::reset() { m_state = State::Ground; }

void Parser::write(const uint8_t* data, size_t length) {
    const uint8_t* p = data;
    const uint8_t* const end = data + length;
    while (p < end) {
        if (m_state == State::Ground) {
            const uint8_t* run = p;
            while (p < end && m_printable[*p])
                ++p;
            if (p > run)
                m_callbacks.text(m_user, run, size_t(p - run));
            if (p == end)
                break;
        }
        step(*p++);
    }
}

void Parser::step(uint8_t byte) {
    if (m_mode == ParserMode::Tty) {
        if (byte < 0x20)
            m_callbacks.control(m_user, byte);
        return;
    }
    // A C1 control ends whatever sequence or string it meets, as its ESC form does.
    if (byte >= 0x80 && byte < 0xA0 && m_mode == ParserMode::Ansi8Bit) {
        c1(byte);
        return;
    }
    if (m_state == State::String || m_state == State::StringEscape) {
        if (byte == CAN || byte == SUB || byte == BEL) {
            m_state = State::Ground;
        } else if (byte == ESC) {
            m_state = State::StringEscape;
        } else if (m_state == State::StringEscape) {
            // ESC \ ends the string; any other ESC sequence ends it and begins anew.
            m_state = State::Escape;
            m_intermediates = 0;
            if (byte != '\\')
                escape(byte);
            else
                m_state = State::Ground;
        }
        return;
    }
    if (byte < 0x20) {
        control(byte);
        return;
    }
    if (byte == DEL)
        return;
    switch (m_state) {
    case State::Ground:
        m_callbacks.text(m_user, &byte, 1);
        break;
    case State::Escape:
    case State::EscapeIntermediate:
        escape(byte);
        break;
    case State::CsiParam:
    case State::CsiIntermediate:
    case State::CsiIgnore:
        csiParam(byte);
        break;
    case State::Vt52Escape:
        if (byte == 'Y') {
            m_state = State::Vt52Row;
        } else {
            m_state = State::Ground;
            m_callbacks.vt52(m_user, byte, 0, 0);
        }
        break;
    case State::Vt52Row:
        m_vt52Row = byte - 0x20;
        m_state = State::Vt52Column;
        break;
    case State::Vt52Column:
        m_state = State::Ground;
        m_callbacks.vt52(m_user, 'Y', m_vt52Row, byte - 0x20);
        break;
    case State::String:
    case State::StringEscape:
        break;
    }
}

void Parser::control(uint8_t byte) {
    if (byte == ESC) {
        m_state = m_mode == ParserMode::Vt52 ? State::Vt52Escape : State::Escape;
        m_intermediates = 0;
        return;
    }
    if (byte == CAN || byte == SUB) {
        m_state = State::Ground;
        return;
    }
    // Other controls act inside a sequence and leave it going.
    m_callbacks.control(m_user, byte);
}

void Parser::c1(uint8_t byte) {
    switch (byte) {
    case 0x9B: startCsi(); return;
    case 0x90: case 0x98: case 0x9D: case 0x9E: case 0x9F: m_state = State::String; return;
    case 0x9C: m_state = State::Ground; return;
    default:
        m_state = State::Ground;
        m_callbacks.control(m_user, byte);
        return;
    }
}

void Parser::escape(uint8_t byte) {
    if (byte >= 0x20 && byte <= 0x2F) {
        addIntermediate(m_intermediates, byte);
        m_state = State::EscapeIntermediate;
        return;
    }
    if (byte >= 0x80) {
        // Not part of any sequence: shown as it is.
        m_state = State::Ground;
        m_callbacks.text(m_user, &byte, 1);
        return;
    }
    if (m_state == State::Escape) {
        switch (byte) {
        case '[': startCsi(); return;
        case 'P': case 'X': case ']': case '^': case '_': m_state = State::String; return;
        default: break;
        }
    }
    m_state = State::Ground;
    m_callbacks.escape(m_user, m_intermediates, byte);
}

void Parser::startCsi() {
    m_state = State::CsiParam;
    m_csi.leader = 0;
    m_csi.intermediates = 0;
    m_csi.count = 0;
    m_paramStarted = false;
    m_subParam = false;
}

void Parser::csiParam(uint8_t byte) {
    if (byte >= 0x40 && byte <= 0x7E) {
        const bool ignore = m_state == State::CsiIgnore;
        m_state = State::Ground;
        if (!ignore)
            dispatchCsi(byte);
        return;
    }
    if (byte >= 0x80 || m_state == State::CsiIgnore)
        return;
    if (byte >= 0x20 && byte <= 0x2F) {
        addIntermediate(m_csi.intermediates, byte);
        m_state = State::CsiIntermediate;
        return;
    }
    // 0x30-0x3F: parameter bytes.
    if (m_state == State::CsiIntermediate) {
        m_state = State::CsiIgnore;
        return;
    }
    if (byte >= '0' && byte <= '9') {
        if (!m_paramStarted) {
            if (m_csi.count == CsiSequence::kMaxParams) {
                m_subParam = true;  // beyond the last slot: read and dropped
            } else {
                m_csi.params[m_csi.count++] = 0;
            }
            m_paramStarted = true;
        }
        if (!m_subParam) {
            int& value = m_csi.params[m_csi.count - 1];
            value = value * 10 + (byte - '0');
            if (value > kParamLimit)
                value = kParamLimit;
        }
        return;
    }
    if (byte == ';') {
        if (!m_paramStarted && m_csi.count < CsiSequence::kMaxParams)
            m_csi.params[m_csi.count++] = -1;
        m_paramStarted = false;
        m_subParam = false;
        return;
    }
    if (byte == ':') {
        m_subParam = true;  // sub-parameters are not used
        if (!m_paramStarted && m_csi.count < CsiSequence::kMaxParams) {
            m_csi.params[m_csi.count++] = -1;
            m_paramStarted = true;
        }
        return;
    }
    // '<' '=' '>' '?': a private leader only as the first byte.
    if (m_csi.count == 0 && !m_paramStarted && m_csi.leader == 0)
        m_csi.leader = byte;
    else
        m_state = State::CsiIgnore;
}

void Parser::dispatchCsi(uint8_t final) {
    // A trailing ';' leaves one more omitted parameter.
    if (!m_paramStarted && m_csi.count > 0 && m_csi.count < CsiSequence::kMaxParams)
        m_csi.params[m_csi.count++] = -1;
    m_csi.final = final;
    m_callbacks.csi(m_user, m_csi);
}

}  // namespace vt
