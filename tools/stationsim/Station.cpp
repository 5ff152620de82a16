#include "Station.h"

#include <algorithm>

#include "platform/ini/IniFile.h"
#include "platform/codepage/AsciiCase.h"

namespace stationsim {

namespace {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr char kEtb = '\x17';
constexpr unsigned char kAbort = 0x03;  // ^C
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCsi = 0x9B;
constexpr size_t kMaxParameters = 64;

const char* controlIntroducer(bool eightBit) { return eightBit ? "\x9B" : "\x1B["; }

// Statement text starting with the word, then a blank: the rest, trimmed.
std::optional<std::string_view> afterWord(std::string_view statement, std::string_view word) {
    if (word.empty() || statement.size() <= word.size() || !codepage::equalsNoCase(statement.substr(0, word.size()), word))
        return std::nullopt;
    const char next = statement[word.size()];
    if (next != ' ' && next != '\t')
        return std::nullopt;
    return ini::trimBlanksAndTabs(statement.substr(word.size()));
}

}  // namespace

Station::Station(const StationConfig& config, ProgramStore& store, StationLog& log)
    : m_config(config), m_store(store), m_log(log) {}

void Station::begin(Link& link) {
    if (m_config.askIdentification) {
        m_log.note("identification request sent");
        link.send("\x1B[c");
    }
}

bool Station::receive(std::string_view bytes, Link& link) {
    size_t halfBudget = 0;
    if (m_config.echo == EchoMode::Half)
        halfBudget = static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
                         return c != '\r' && c != '\n';
                     })) / 2;

    for (unsigned char c : bytes) {
        if (m_hungUp)
            break;
        if (takeControl(c, link) || c == '\n')
            continue;
        if (c == kAbort) {
            // The partner's abort command: what was typed so far is forgotten.
            m_log.note("abort: " + (m_line.empty() ? std::string("no line typed") : "dropped " + visible(m_line)));
            m_line.clear();
            continue;
        }
        if (c == '\r') {
            echoLineEnd(link);
            std::string statement;
            statement.swap(m_line);
            m_log.received(statement);
            sendReply(answer(statement), link);
            continue;
        }
        echo(c, halfBudget, link);
        m_line += static_cast<char>(c);
    }
    return !m_hungUp;
}

// Control sequences never belong to a line and are never echoed: the
// partner's identification request is answered, its answer to ours logged.
bool Station::takeControl(unsigned char c, Link& link) {
    switch (m_control) {
    case Control::None:
        if (c == kEsc) {
            m_control = Control::Escape;
            return true;
        }
        if (c == kCsi) {
            m_control = Control::Sequence;
            m_eightBit = true;
            m_parameters.clear();
            return true;
        }
        return false;
    case Control::Escape:
        if (c == '[') {
            m_control = Control::Sequence;
            m_eightBit = false;
            m_parameters.clear();
        } else {
            m_control = Control::None;  // ESC and the byte after it are dropped
        }
        return true;
    case Control::Sequence:
        if (c >= 0x20 && c <= 0x3F && m_parameters.size() < kMaxParameters) {
            m_parameters += static_cast<char>(c);
            return true;
        }
        m_control = Control::None;
        if (c >= 0x40 && c <= 0x7E) {
            finishSequence(c, link);
            return true;
        }
        return takeControl(c, link);  // a broken sequence; the byte counts on its own
    }
    return false;
}

void Station::finishSequence(unsigned char final, Link& link) {
    if (final != 'c')
        return;
    if (m_parameters.empty() || m_parameters == "0") {
        if (m_config.idAnswer.empty()) {
            m_log.note("identification request left unanswered");
            return;
        }
        m_log.note("identification request answered");
        link.send(controlIntroducer(m_eightBit) + m_config.idAnswer);
    } else if (m_parameters.front() == '?') {
        m_log.note("identification answer: " + visible(controlIntroducer(m_eightBit) + m_parameters + "c"));
    }
}

void Station::echo(unsigned char c, size_t& halfBudget, Link& link) {
    const char byte = static_cast<char>(c);
    switch (m_config.echo) {
    case EchoMode::Byte:
        sendEcho(std::string_view(&byte, 1), link);
        break;
    case EchoMode::Wrong: {
        const char wrong = byte == '?' ? '!' : '?';
        sendEcho(std::string_view(m_line.size() == m_config.wrongEchoAt ? &wrong : &byte, 1), link);
        break;
    }
    case EchoMode::Half:
        if (halfBudget > 0) {
            --halfBudget;
            sendEcho(std::string_view(&byte, 1), link);
        }
        break;
    case EchoMode::Line:
    case EchoMode::None:
        break;
    }
}

// The carriage return is echoed as a line break, except by stations that end
// their lines with ETB, where it would end the first reply line early.
void Station::echoLineEnd(Link& link) {
    if (m_config.echo == EchoMode::None)
        return;
    const bool lineBreak = m_config.category == 3 || m_config.lineEnd == LineEnd::CrLf;
    const std::string lineEcho = m_config.echo == EchoMode::Line ? m_line : std::string();
    const std::string bytes = lineEcho + (lineBreak ? "\r\n" : "");
    if (!bytes.empty())
        sendEcho(bytes, link);
}

void Station::sendEcho(std::string_view bytes, Link& link) {
    if (m_config.echoDelayMs > 0)
        link.pause(m_config.echoDelayMs);
    link.send(bytes);
}

Station::Reply Station::answer(std::string_view raw) {
    const std::string_view statement = ini::trimBlanksAndTabs(raw);
    m_emptyLines = statement.empty() ? m_emptyLines + 1 : 0;

    for (const Rule& rule : m_config.rules) {
        if (codepage::equalsNoCase(statement, ini::trimBlanksAndTabs(rule.statement))) {
            if (rule.silent)
                m_log.note("silent by rule");
            Reply reply(rule.reply);
            reply.silent = rule.silent;
            reply.delayMs = rule.delayMs;
            reply.lineDelayMs = rule.lineDelayMs;
            reply.closeAfter = rule.closeAfter;
            return reply;
        }
    }

    const Statements& s = m_config.statements;
    if (m_programming) {
        if (codepage::equalsNoCase(statement, s.postDownload)) {
            m_programming = false;
            m_store.endDownload();
        } else if (!statement.empty()) {
            m_store.store(std::string(statement));
        }
        return Reply{};
    }
    if (statement.empty()) {
        Reply reply;
        reply.prompt = m_emptyLines > m_config.emptyLinesBeforePrompt;
        return reply;
    }
    return builtIn(statement);
}

Station::Reply Station::builtIn(std::string_view statement) {
    const Statements& s = m_config.statements;
    auto is = [&](const std::string& name) { return codepage::equalsNoCase(statement, name); };

    if (is(s.freeMemory)) {
        const int64_t used = static_cast<int64_t>(m_store.bytesUsed());
        return Reply({std::to_string(std::max<int64_t>(0, m_config.freeMemory - used)) + " BYTES FREE"});
    }
    if (is(s.exitBlock) || is(s.stopReport) || is(s.abortCommand) || is(s.postDownload))
        return Reply{};
    if (is(s.preDownload)) {
        m_programming = true;
        m_store.beginDownload();
        return Reply{};
    }
    if (is(s.listAll))
        return Reply(m_store.listAll());
    if (is(s.directory))
        return Reply(m_store.directory());
    if (auto block = afterWord(statement, s.listBlock)) {
        if (auto lines = m_store.listBlock(*block))
            return Reply(*lines);
        return error(21, "BLOCK NOT FOUND");
    }
    for (const auto& [name, value] : m_config.values)
        if (is(name))
            return Reply({value});
    return error(20, "UNKNOWN STATEMENT");
}

Station::Reply Station::error(int number, const char* text) const {
    // The error syntax of the shipped tamrel.def: ERROR, blanks, a number.
    return Reply({"ERROR " + std::to_string(number) + " " + text});
}

// Category 3 frames each line with STX and ETB and ends the block with ETX;
// its prompt shows only when there is nothing else to say. Categories 4 and 5
// end their lines with CR LF (or ETB) and every reply with the prompt.
std::vector<std::string> Station::render(const Reply& reply) const {
    std::vector<std::string> pieces;
    const std::string prompt = m_config.prompt + "> ";
    if (m_config.category == 3) {
        for (const std::string& line : reply.lines)
            pieces.push_back(kStx + line + kEtb);
        if (reply.lines.empty() && reply.prompt)
            pieces.push_back(kStx + prompt + kEtb);
        pieces.push_back(std::string(1, kEtx));
    } else {
        const std::string lineEnd = m_config.lineEnd == LineEnd::CrLf ? "\r\n" : std::string(1, kEtb);
        for (const std::string& line : reply.lines)
            pieces.push_back(line + lineEnd);
        if (reply.prompt)
            pieces.push_back(prompt);
    }
    return pieces;
}

void Station::sendReply(const Reply& reply, Link& link) {
    if (reply.silent)
        return;
    if (reply.delayMs > 0)
        link.pause(reply.delayMs);
    size_t budget = reply.closeAfter.value_or(SIZE_MAX);
    const std::vector<std::string> pieces = render(reply);
    for (size_t i = 0; i < pieces.size() && budget > 0; ++i) {
        if (i > 0 && reply.lineDelayMs > 0)
            link.pause(reply.lineDelayMs);
        const std::string_view piece = std::string_view(pieces[i]).substr(0, budget);
        link.send(piece);
        budget -= piece.size();
    }
    if (reply.closeAfter) {
        m_log.note("hanging up after " + std::to_string(*reply.closeAfter - budget) + " bytes of the reply");
        m_hungUp = link.hangUp();
    }
}

}  // namespace stationsim
