#include "StationConfig.h"

#include <charconv>
#include <limits>

#include "config/StringUtil.h"
#include "platform/ini/Caret.h"
#include "platform/ini/IniFile.h"
#include "platform/codepage/AsciiCase.h"

namespace stationsim {

namespace {

// Accepts only text that is a number from end to end: "", " 12", "+12" and "12x" fail, as does a
// value too large for 64 bits. out changes only on success.
bool parseNumber(std::string_view text, int64_t min, int64_t max, int64_t& out) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return false;
    out = value;
    return true;
}

// The cast to T is unchecked, so min and max must lie within what the field can hold. A bool field
// takes the range 0 to 1. On failure the field keeps its value.
template <class T>
bool setNumber(std::string_view key, std::string_view value, int64_t min, int64_t max, T& field, std::string& error) {
    int64_t number = 0;
    if (!parseNumber(value, min, max, number)) {
        error = std::string(key) + ": expected a number from " + std::to_string(min) + " to " + std::to_string(max) +
                ", got \"" + std::string(value) + "\"";
        return false;
    }
    field = static_cast<T>(number);
    return true;
}

// Compares without regard to case and collects the names it passes, so that a miss can list them:
// a bad LineEnd reports "expected one of crlf, etb".
template <class E>
bool setChoice(std::string_view key, std::string_view value, std::initializer_list<std::pair<const char*, E>> choices,
               E& field, std::string& error) {
    std::string names;
    for (const auto& [name, choice] : choices) {
        if (codepage::equalsNoCase(value, name)) {
            field = choice;
            return true;
        }
        names += names.empty() ? name : std::string(", ") + name;
    }
    error = std::string(key) + ": expected one of " + names + ", got \"" + std::string(value) + "\"";
    return false;
}

// One hour, 3600000 ms, which also fits a 32-bit int.
constexpr int64_t kMaxDelayMs = 60 * 60 * 1000;

// A key absent from the file leaves the field as it was, so a rules file needs to name only the
// statements it changes. Decoding lets a statement contain control characters.
void readStatements(const ini::File& file, Statements& s) {
    const std::pair<const char*, std::string*> keys[] = {
        {"FreeMemory", &s.freeMemory},   {"ExitBlock", &s.exitBlock},       {"StopReport", &s.stopReport},
        {"AbortCommand", &s.abortCommand}, {"PreDownload", &s.preDownload}, {"PostDownload", &s.postDownload},
        {"ListAll", &s.listAll},         {"ListBlock", &s.listBlock},       {"Directory", &s.directory},
        {"BlockEnd", &s.blockEnd},
    };
    for (const auto& [key, field] : keys)
        if (auto value = file.read("Statements", key, ini::kProfileLimit))
            *field = ini::caretDecode(*value);
    const std::pair<const char*, std::vector<std::string>*> wordLists[] = {
        {"BlockBegin", &s.blockBegin},
        {"BlockRun", &s.blockRun},
    };
    // A key that is present replaces the whole list rather than adding to it. The text is decoded
    // before it is split at the commas.
    for (const auto& [key, field] : wordLists)
        if (auto words = file.read("Statements", key, ini::kProfileLimit))
            *field = CStringSplitter(ini::caretDecode(*words), ',').GetTokens();
}

bool readRule(const ini::File& file, const std::string& section, Rule& rule, std::string& error) {
    auto statement = file.read(section, "Statement", ini::kProfileLimit);
    if (!statement) {
        error = "[" + section + "] has no Statement";
        return false;
    }
    rule.statement = ini::caretDecode(*statement);
    // Reply lines are read up to the first gap: with Reply0, Reply1 and Reply3, the last is
    // ignored. Without Reply0 the rule has no lines, and the station answers with its prompt or
    // end mark alone.
    for (int n = 0;; ++n) {
        auto line = file.read(section, "Reply" + std::to_string(n), ini::kProfileLimit);
        if (!line)
            break;
        rule.reply.push_back(ini::caretDecode(*line));
    }
    int64_t closeAfter = -1;
    if (auto v = file.read(section, "Silent"))
        if (!setNumber("Silent", *v, 0, 1, rule.silent, error))
            return false;
    if (auto v = file.read(section, "Delay"))
        if (!setNumber("Delay", *v, 0, kMaxDelayMs, rule.delayMs, error))
            return false;
    if (auto v = file.read(section, "LineDelay"))
        if (!setNumber("LineDelay", *v, 0, kMaxDelayMs, rule.lineDelayMs, error))
            return false;
    // Set only when the key is there, because 0 has a meaning of its own: hang up before the first
    // byte.
    if (auto v = file.read(section, "CloseAfter")) {
        if (!setNumber("CloseAfter", *v, 0, std::numeric_limits<int32_t>::max(), closeAfter, error))
            return false;
        rule.closeAfter = static_cast<size_t>(closeAfter);
    }
    return true;
}

}  // namespace

// Names are unique without regard to case. Setting Temp and then TEMP leaves one entry, in its old
// place and spelling, with the second reply.
void StationConfig::setValue(std::string name, std::string reply) {
    for (auto& [existing, text] : values) {
        if (codepage::equalsNoCase(existing, name)) {
            text = std::move(reply);
            return;
        }
    }
    values.emplace_back(std::move(name), std::move(reply));
}

bool applySetting(StationConfig& c, std::string_view key, std::string_view value, std::string& error) {
    auto is = [&](const char* name) { return codepage::equalsNoCase(key, name); };
    if (is("Category")) {
        if (value != "3" && value != "4" && value != "5") {
            error = "Category: expected 3, 4 or 5, got \"" + std::string(value) + "\"";
            return false;
        }
        c.category = value[0] - '0';
        return true;
    }
    if (is("Echo"))
        return setChoice(key, value,
                         {{"byte", EchoMode::Byte},
                          {"none", EchoMode::None},
                          {"line", EchoMode::Line},
                          {"half", EchoMode::Half},
                          {"wrong", EchoMode::Wrong}},
                         c.echo, error);
    if (is("EchoDelay"))
        return setNumber(key, value, 0, kMaxDelayMs, c.echoDelayMs, error);
    if (is("WrongEchoAt"))
        return setNumber(key, value, 0, std::numeric_limits<int32_t>::max(), c.wrongEchoAt, error);
    if (is("LineEnd"))
        return setChoice(key, value, {{"crlf", LineEnd::CrLf}, {"etb", LineEnd::Etb}}, c.lineEnd, error);
    if (is("Prompt")) {
        c.prompt = value;
        return true;
    }
    if (is("IdAnswer")) {
        c.idAnswer = value;
        return true;
    }
    if (is("AskIdentification"))
        return setNumber(key, value, 0, 1, c.askIdentification, error);
    if (is("FreeMemory"))
        return setNumber(key, value, 0, std::numeric_limits<int64_t>::max(), c.freeMemory, error);
    if (is("EmptyLinesBeforePrompt"))
        return setNumber(key, value, 0, 1000, c.emptyLinesBeforePrompt, error);
    if (is("Program")) {
        c.programFile = value;
        return true;
    }
    if (is("Announce")) {
        c.announce = ini::caretDecode(value);
        return true;
    }
    if (is("AnnounceAfter"))
        return setNumber(key, value, 0, kMaxDelayMs, c.announceAfterMs, error);
    if (is("Chatter"))
        return setNumber(key, value, 0, kMaxDelayMs, c.chatterMs, error);
    if (is("ChatterLines"))
        return setNumber(key, value, 0, 1000000, c.chatterLines, error);
    error = "unknown setting \"" + std::string(key) + "\"";
    return false;
}

// The file is applied on top of what config already holds. After false, config may contain part of
// the file and should not be used.
bool loadRulesFile(const std::string& path, StationConfig& config, std::string& error) {
    ini::File file(path);
    // A path that cannot be read shows up only as a file without sections, hence the one message
    // for these cases.
    if (file.sectionNames().empty()) {
        error = path + ": missing, unreadable or without sections";
        return false;
    }
    for (const std::string& key : file.keyNames("Station"))
        if (!applySetting(config, key, file.readOr("Station", key, "", ini::kProfileLimit), error)) {
            error = path + ": " + error;
            return false;
        }
    readStatements(file, config.statements);
    for (const std::string& name : file.keyNames("Values"))
        config.setValue(name, file.readOr("Values", name, "", ini::kProfileLimit));
    // Rules are numbered without gaps from 0: if Rule2 is missing, Rule3 is not read. They are
    // appended in that order, which is also the order in which Station::answer() tries them.
    for (int n = 0;; ++n) {
        const std::string section = "Rule" + std::to_string(n);
        if (!file.hasSection(section))
            break;
        Rule rule;
        if (!readRule(file, section, rule, error)) {
            error = path + ": " + error;
            return false;
        }
        config.rules.push_back(std::move(rule));
    }
    return true;
}

namespace {

// Command-line options that set a key of [Station]; flags set it to 1.
struct SettingOption {
    const char* option;
    const char* key;
    bool flag;
};

constexpr SettingOption kSettingOptions[] = {
    {"--category", "Category", false},
    {"--echo", "Echo", false},
    {"--echo-delay", "EchoDelay", false},
    {"--wrong-echo-at", "WrongEchoAt", false},
    {"--line-end", "LineEnd", false},
    {"--prompt", "Prompt", false},
    {"--id-answer", "IdAnswer", false},
    {"--ask-id", "AskIdentification", true},
    {"--free-memory", "FreeMemory", false},
    {"--empty-lines", "EmptyLinesBeforePrompt", false},
    {"--program", "Program", false},
    {"--announce", "Announce", false},
    {"--announce-after", "AnnounceAfter", false},
    {"--chatter", "Chatter", false},
    {"--chatter-lines", "ChatterLines", false},
};

// The text is split at the last colon. A bare "6000" leaves the host as it was, while "HOST:6000"
// replaces it. Port 0 is within the range because it asks for a free port.
bool parseTcp(std::string_view text, Endpoint& endpoint, std::string& error) {
    endpoint.kind = Endpoint::Kind::Tcp;
    size_t colon = text.rfind(':');
    std::string_view port = text;
    if (colon != std::string_view::npos) {
        endpoint.host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    return setNumber("--tcp", port, 0, 65535, endpoint.port, error);
}

}  // namespace

// Endpoint, log path and help are stored as they are met, so of several endpoint options the last
// decides the kind. Settings and values wait until the loop is done, since the rules file must be
// loaded before them.
bool parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error) {
    std::string rulesFile;
    std::vector<std::pair<const char*, std::string>> settings;
    std::vector<std::string> values;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string inlineValue;
        bool hasInline = false;
        // Only the first equals sign splits: "--value=TEMP=20" becomes --value with "TEMP=20".
        if (size_t eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            hasInline = true;
            arg = arg.substr(0, eq);
        }
        // An inline value may be empty, so "--id-answer=" passes an empty text. Otherwise the next
        // argument is consumed whatever it looks like: "--log --pty" logs to a file named --pty.
        auto value = [&](std::string& out) {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };

        std::string v;
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--pty") {
            options.endpoint.kind = Endpoint::Kind::Pty;
        } else if (arg == "--tcp") {
            if (!value(v) || !parseTcp(v, options.endpoint, error))
                return false;
        } else if (arg == "--unix") {
            if (!value(v))
                return false;
            options.endpoint.kind = Endpoint::Kind::Unix;
            options.endpoint.path = v;
        } else if (arg == "--rules") {
            if (!value(rulesFile))
                return false;
        } else if (arg == "--log") {
            if (!value(options.logPath))
                return false;
        } else if (arg == "--value") {
            if (!value(v))
                return false;
            // The name must not be empty, but the reply may be. The find() test comes first, so
            // front() is not reached for an empty text.
            if (v.find('=') == std::string::npos || v.front() == '=') {
                error = "--value expects NAME=REPLY, got \"" + v + "\"";
                return false;
            }
            values.push_back(v);
        } else {
            const SettingOption* option = nullptr;
            for (const SettingOption& candidate : kSettingOptions)
                if (arg == candidate.option)
                    option = &candidate;
            if (!option) {
                error = "unknown option \"" + std::string(arg) + "\"";
                return false;
            }
            // A flag takes nothing from argv, so the argument after it is read as an option.
            if (option->flag)
                v = "1";
            else if (!value(v))
                return false;
            settings.emplace_back(option->key, v);
        }
    }

    if (!rulesFile.empty() && !loadRulesFile(rulesFile, options.station, error))
        return false;
    // Applied in the order given, so the last of a repeated option counts.
    for (const auto& [key, v] : settings)
        if (!applySetting(options.station, key, v, error))
            return false;
    // The name ends at the first equals sign: "A=B=C" sets A to "B=C". A value of the same name
    // from the rules file is replaced.
    for (const std::string& v : values) {
        size_t eq = v.find('=');
        options.station.setValue(v.substr(0, eq), v.substr(eq + 1));
    }
    return true;
}

// Option names and defaults are repeated here by hand, so a change to kSettingOptions or to a
// default needs one here too. The raw string ends at the first closing parenthesis followed by a
// double quote, which the text must therefore not contain.
std::string usageText() {
    return R"(usage: stationsim [options]

Plays a process station for the New QUILLMAR Editor. Point the program's
TCP/IP connection at 127.0.0.1:6000, its COM1 at the printed pseudo-terminal
(QUILLMAR_COM1=<path>), or its named pipe at the socket in the pipe folder.

Where it listens (one of):
  --tcp [HOST:]PORT     TCP on an IPv4 address (default 127.0.0.1:6000);
                        port 0 picks a free port
  --pty                 a pseudo-terminal
  --unix PATH           an AF_UNIX stream socket, e.g.
                        $XDG_RUNTIME_DIR/quillmar/pipe/data for pipe DATA
It prints "tcp HOST:PORT", "pty PATH" or "unix PATH" on stdout once ready,
and runs until interrupted.

How it behaves (these override the rules file):
  --rules FILE          settings, statements, values and reply rules (INI)
  --category N          3: replies STX text ETB per line and ETX at the end;
                        4 or 5: plain lines and a prompt "NN> "
  --line-end crlf|etb   how category 4 and 5 end reply lines (default crlf)
  --echo MODE           byte (default), none, line, half or wrong
  --echo-delay MS       wait before each echo
  --wrong-echo-at N     the position in each line whose echo is wrong (0)
  --prompt TEXT         the prompt before "> " (default 12)
  --id-answer TEXT      answer to ESC [ c after ESC [ (default ?61;1c);
                        empty: no answer
  --ask-id              send ESC [ c to each partner and log its answer
  --free-memory N       free memory before anything is stored (65536)
  --empty-lines N       empty lines in a row answered without a prompt (0)
  --program FILE        program lines the store starts with
  --announce TEXT       sent once per connection, unasked (caret-decoded:
                        ab^[[ccd is ab ESC [ c cd)
  --announce-after MS   that long after the partner's first bytes (1000)
  --chatter MS          from the partner's first bytes on, the line
                        "CHATTER n" and CR LF every MS ms, unasked
  --chatter-lines N     that many chatter lines, then quiet (0: no end)
  --value NAME=REPLY    reply to a value request (repeatable)
  --log FILE            log received lines there instead of stderr
  -h, --help            this text

Statements (demo device): ^C drops the line typed so far; empty line, END,
STOP -> prompt; SHOW FREE -> "<n> BYTES FREE"; PROG ON ... PROG OFF store
the lines between (blocks PROGRAM n, SEQUENCE n, DATA n up to END, runs of
PARAM name);
LIST ALL, LIST <block name> (LIST PROGRAM 12) and DIR (first lines) list the
store; a value name -> its reply; anything else -> "ERROR 20 UNKNOWN
STATEMENT". Reply rules come first, also for the lines of a download.

Rules file sections: [Station] (Category, Echo, EchoDelay, WrongEchoAt,
LineEnd, Prompt, IdAnswer, AskIdentification, FreeMemory,
EmptyLinesBeforePrompt, Program, Announce, AnnounceAfter, Chatter,
ChatterLines), [Statements] (to rename the statements above), [Values], and
[Rule0], [Rule1], ... with Statement, Reply0, Reply1, ..., Silent=1,
Delay=MS, LineDelay=MS, CloseAfter=BYTES.
)";
}

}  // namespace stationsim
