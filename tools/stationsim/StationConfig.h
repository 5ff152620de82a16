#pragma once
// How the simulated station behaves, from the command line and an INI rules
// file. The command line wins over the file.
//
// Rules file:
//   [Station]     the keys of applySetting()
//   [Statements]  FreeMemory, ExitBlock, StopReport, AbortCommand, PreDownload,
//                 PostDownload, ListAll, ListBlock, Directory, BlockBegin and
//                 BlockRun (words, comma-separated), BlockEnd; caret-decoded
//                 like a device file
//   [Values]      name=reply of a value request
//   [Rule0], [Rule1], ...  until the first missing one:
//                 Statement (compared case-insensitively), Reply0, Reply1, ...
//                 (caret-decoded), Silent=1, Delay=ms before the reply,
//                 LineDelay=ms between reply lines, CloseAfter=n (hang up after
//                 n bytes of the reply)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stationsim {

enum class EchoMode {
    Byte,   // each byte at once
    None,   // no echo at all
    Line,   // the whole line when its carriage return arrives
    Half,   // the first half of what each read brings
    Wrong,  // each byte at once, the one at WrongEchoAt of each line changed
};

// How category 4 and 5 stations end their reply lines.
enum class LineEnd { CrLf, Etb };

// The demo device's statements and the station's listing commands.
struct Statements {
    std::string freeMemory = "SHOW FREE";
    std::string exitBlock = "END";
    std::string stopReport = "STOP";
    std::string abortCommand = "\x03";
    std::string preDownload = "PROG ON";
    std::string postDownload = "PROG OFF";
    std::string listAll = "LIST ALL";
    std::string listBlock = "LIST";  // followed by a block's name
    std::string directory = "DIR";
    // First words of the lines that open a block closed by the end line, and
    // of lines whose runs of one name form a block (the shipped tamrel.def).
    std::vector<std::string> blockBegin = {"PROGRAM", "SEQUENCE", "DATA"};
    std::vector<std::string> blockRun = {"PARAM"};
    std::string blockEnd = "END";
};

struct Rule {
    std::string statement;
    std::vector<std::string> reply;
    bool silent = false;
    int delayMs = 0;
    int lineDelayMs = 0;
    std::optional<size_t> closeAfter;
};

struct StationConfig {
    int category = 3;
    EchoMode echo = EchoMode::Byte;
    int echoDelayMs = 0;
    size_t wrongEchoAt = 0;
    LineEnd lineEnd = LineEnd::CrLf;
    std::string prompt = "12";          // the prompt is this text and "> "
    std::string idAnswer = "?61;1c";    // sent after ESC [ (or CSI); empty: no answer
    bool askIdentification = false;     // send ESC [ c when a partner connects
    int64_t freeMemory = 65536;         // before anything is stored
    int emptyLinesBeforePrompt = 0;     // empty lines in a row answered without a prompt
    std::string programFile;            // lines the program store starts with
    std::string announce;               // sent unasked once per connection; empty: nothing
    int announceAfterMs = 1000;         // after the partner's first bytes
    int chatterMs = 0;                  // a numbered line unasked every so often; 0: none
    int chatterLines = 0;               // how many; 0: without end
    Statements statements;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<Rule> rules;

    // A value of that name (case-insensitive) is replaced, a new one appended.
    void setValue(std::string name, std::string reply);
};

struct Endpoint {
    enum class Kind { Tcp, Pty, Unix };
    Kind kind = Kind::Tcp;
    std::string host = "127.0.0.1";
    int port = 6000;  // 0 picks a free one
    std::string path;  // AF_UNIX socket
};

struct Options {
    StationConfig station;
    Endpoint endpoint;
    std::string logPath;  // empty: stderr
    bool help = false;
};

// One key of section [Station] (case-insensitive): Category (3, 4, 5), Echo
// (byte, none, line, half, wrong), EchoDelay, WrongEchoAt, LineEnd (crlf,
// etb), Prompt, IdAnswer, AskIdentification (0, 1), FreeMemory,
// EmptyLinesBeforePrompt, Program, Announce (caret-decoded), AnnounceAfter,
// Chatter, ChatterLines.
// False with a message otherwise.
bool applySetting(StationConfig& config, std::string_view key, std::string_view value, std::string& error);

bool loadRulesFile(const std::string& path, StationConfig& config, std::string& error);

bool parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error);

std::string usageText();

}  // namespace stationsim
