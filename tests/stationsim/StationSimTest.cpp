#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fixtures/TempDir.h"
#include "stationsim/Simulator.h"

namespace {

using namespace stationsim;
using namespace std::string_literals;

// The program's side of the line: a plain socket or the pty's slave.
class Partner {
public:
    static std::unique_ptr<Partner> tcp(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot connect to port " << port;
        return std::make_unique<Partner>(fd);
    }

    static std::unique_ptr<Partner> unixSocket(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot connect to " << path;
        return std::make_unique<Partner>(fd);
    }

    static std::unique_ptr<Partner> terminal(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            ADD_FAILURE() << "cannot open " << path;
        return std::make_unique<Partner>(fd);
    }

    explicit Partner(int fd) : m_fd(fd) {}
    ~Partner() { ::close(m_fd); }

    void send(std::string_view bytes) { ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    // What arrives until it ends with the suffix, the station closes the line
    // or 5 s pass.
    std::string readUntil(std::string_view suffix) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!std::string_view(got).ends_with(suffix) || suffix.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[1024];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) {
                m_closed = true;
                break;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

    bool closedByStation() const { return m_closed; }

private:
    int m_fd;
    bool m_closed = false;
};

class StationSimTest : public testing::Test {
protected:
    void start(StationConfig config, Endpoint endpoint = tcpOnAnyPort()) {
        m_category = config.category;
        m_simulator = std::make_unique<Simulator>(std::move(config), std::move(endpoint), m_dir.file("station.log"));
        std::string error;
        ASSERT_TRUE(m_simulator->start(error)) << error;
    }

    std::unique_ptr<Partner> connect() { return Partner::tcp(m_simulator->port()); }

    // Sends the statement and its carriage return; returns everything up to
    // the end of the reply block.
    std::string ask(Partner& partner, const std::string& statement) {
        partner.send(statement + "\r");
        return partner.readUntil(m_category == 3 ? "\x03" : "12> ");
    }

    static Endpoint tcpOnAnyPort() {
        Endpoint endpoint;
        endpoint.port = 0;
        return endpoint;
    }

    static StationConfig quietStation(int category = 3) {
        StationConfig config;
        config.category = category;
        config.echo = EchoMode::None;
        config.setValue("ABCD", "5");
        return config;
    }

    std::string log() const { return m_dir.read("station.log"); }

    fixtures::TempDir m_dir;
    std::unique_ptr<Simulator> m_simulator;
    int m_category = 3;
};

struct EchoCase {
    EchoMode mode;
    std::string expected;
};

void PrintTo(const EchoCase& c, std::ostream* os) {
    const char* const modes[] = {"byte echo", "no echo", "line echo", "half echo", "wrong echo"};
    *os << modes[static_cast<int>(c.mode)];
}

class EchoModes : public StationSimTest, public testing::WithParamInterface<EchoCase> {};

TEST_P(EchoModes, EchoPrecedesTheReply) {
    StationConfig config = quietStation();
    config.echo = GetParam().mode;
    config.wrongEchoAt = 2;
    start(config);
    auto partner = connect();
    partner->send("ABCD\r");  // one write, as the program sends a line
    EXPECT_EQ(partner->readUntil("\x03"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(StationSim, EchoModes,
                         testing::Values(EchoCase{EchoMode::Byte, "ABCD\r\n\x02" "5\x17\x03"},
                                         EchoCase{EchoMode::None, "\x02" "5\x17\x03"},
                                         EchoCase{EchoMode::Line, "ABCD\r\n\x02" "5\x17\x03"},
                                         EchoCase{EchoMode::Half, "AB\r\n\x02" "5\x17\x03"},
                                         EchoCase{EchoMode::Wrong, "AB?D\r\n\x02" "5\x17\x03"}));

// The program's per-character mode sends each byte only after its echo.
TEST_F(StationSimTest, ByteEchoComesBeforeTheLineEnds) {
    StationConfig config = quietStation();
    config.echo = EchoMode::Byte;
    start(config);
    auto partner = connect();
    for (char c : "ABCD"s) {
        partner->send(std::string(1, c));
        EXPECT_EQ(partner->readUntil(std::string(1, c)), std::string(1, c));
    }
    EXPECT_EQ(ask(*partner, ""), "\r\n\x02" "5\x17\x03");
}

struct FramingCase {
    int category;
    LineEnd lineEnd;
    std::string statement;
    std::string expected;
};

void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << "category " << c.category << (c.lineEnd == LineEnd::Etb ? " (ETB)" : "") << ", "
        << testing::PrintToString(c.statement);
}

class Framing : public StationSimTest, public testing::WithParamInterface<FramingCase> {};

TEST_P(Framing, ReplyIsFramedByCategory) {
    StationConfig config = quietStation(GetParam().category);
    config.lineEnd = GetParam().lineEnd;
    start(config);
    auto partner = connect();
    EXPECT_EQ(ask(*partner, GetParam().statement), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    StationSim, Framing,
    testing::Values(FramingCase{3, LineEnd::CrLf, "abcd", "\x02" "5\x17\x03"},
                    FramingCase{3, LineEnd::Etb, "", "\x02" "12> \x17\x03"},
                    FramingCase{3, LineEnd::CrLf, "FOO", "\x02" "ERROR 20 UNKNOWN STATEMENT\x17\x03"},
                    FramingCase{4, LineEnd::CrLf, "ABCD", "5\r\n12> "},
                    FramingCase{4, LineEnd::CrLf, "", "12> "},
                    FramingCase{4, LineEnd::CrLf, "FOO", "ERROR 20 UNKNOWN STATEMENT\r\n12> "},
                    FramingCase{5, LineEnd::Etb, "ABCD", "5\x17" "12> "}));

std::string framed(std::initializer_list<const char*> lines) {
    std::string bytes;
    for (const char* line : lines)
        bytes += "\x02"s + line + "\x17";
    return bytes + "\x03";
}

// The downloader's dialogue: transfer mode, free memory, the pre-download
// statement, the lines, the post-download statement, free memory again.
TEST_F(StationSimTest, DownloadedBlocksAreListedBackOnTheNextConnection) {
    StationConfig config = quietStation();
    config.emptyLinesBeforePrompt = 1;
    start(config);
    const std::string prompt = framed({"12> "});
    {
        auto partner = connect();
        EXPECT_EQ(ask(*partner, ""), "\x03");
        EXPECT_EQ(ask(*partner, ""), prompt);
        EXPECT_EQ(ask(*partner, "END"), prompt);
        EXPECT_EQ(ask(*partner, "SHOW FREE"), framed({"65536 BYTES FREE"}));
        for (const char* statement : {"PROG ON", "PROGRAM 12", "10 LOAD X1", "END", "PARAM motor speed=5",
                                      "PARAM motor ramp=2", "X=2", "PROG OFF"})
            EXPECT_EQ(ask(*partner, statement), prompt) << statement;
        EXPECT_EQ(ask(*partner, "SHOW FREE"), framed({"65467 BYTES FREE"}));
    }
    auto partner = connect();
    EXPECT_EQ(ask(*partner, "LIST PROGRAM 12"), framed({"PROGRAM 12", "10 LOAD X1", "END"}));
    EXPECT_EQ(ask(*partner, "LIST PARAM MOTOR"), framed({"PARAM motor speed=5", "PARAM motor ramp=2"}));
    EXPECT_EQ(ask(*partner, "DIR"), framed({"PROGRAM 12", "PARAM motor speed=5"}));
    EXPECT_EQ(ask(*partner, "LIST PROGRAM 99"), framed({"ERROR 21 BLOCK NOT FOUND"}));

    for (const char* statement : {"PROG ON", "program 12", "20 STORE Y", "END", "PROG OFF"})
        ask(*partner, statement);
    EXPECT_EQ(ask(*partner, "LIST ALL"),
              framed({"program 12", "20 STORE Y", "END", "PARAM motor speed=5", "PARAM motor ramp=2", "X=2"}));
}

class RulesFile : public StationSimTest {
protected:
    void SetUp() override {
        const std::string program = m_dir.write("program.txt", "PROGRAM 7\r\nZ=1\r\n\r\nEND\r\n");
        const std::string path = m_dir.write("rules.ini",
                                             "[Station]\r\nEcho=none\r\nProgram=" + program + "\r\n"
                                             "[Values]\r\nABCD=5\r\n"
                                             "[Rule0]\r\nStatement=show version\r\nReply0=V1\r\nReply1=BUILD ^[7\r\n"
                                             "[Rule1]\r\nStatement=QUIET\r\nSilent=1\r\n"
                                             "[Rule2]\r\nStatement=BYE\r\nReply0=GOODBYE\r\nCloseAfter=3\r\n");
        StationConfig config;
        std::string error;
        ASSERT_TRUE(loadRulesFile(path, config, error)) << error;
        start(config);
    }
};

TEST_F(RulesFile, RuleRepliesMatchCaseInsensitively) {
    auto partner = connect();
    EXPECT_EQ(ask(*partner, "SHOW VERSION"), framed({"V1", "BUILD \x1B" "7"}));
}

TEST_F(RulesFile, ProgramFileFillsTheStore) {
    auto partner = connect();
    EXPECT_EQ(ask(*partner, "LIST PROGRAM 7"), framed({"PROGRAM 7", "Z=1", "END"}));
}

TEST_F(RulesFile, SilentStatementGetsNoBytesAtAll) {
    auto partner = connect();
    partner->send("QUIET\r");
    EXPECT_EQ(ask(*partner, "ABCD"), framed({"5"}));
}

TEST_F(RulesFile, StationHangsUpDuringItsReplyAndServesTheNextPartner) {
    auto partner = connect();
    partner->send("BYE\r");
    EXPECT_EQ(partner->readUntil(""), "\x02GO");
    EXPECT_TRUE(partner->closedByStation());
    auto next = connect();
    EXPECT_EQ(ask(*next, "ABCD"), framed({"5"}));
}

// A log line "YYYY-MM-DD HH:MM:SS.mmm " followed by the text.
bool hasStampedLine(const std::string& log, const std::string& text) {
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = log.substr(start, end - start);
        int year, month, day, hour, minute, second, millis, length = 0;
        if (std::sscanf(line.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d %n", &year, &month, &day, &hour, &minute, &second,
                        &millis, &length) == 7 &&
            length == 24 && line.substr(24) == text)
            return true;
    }
    return false;
}

// ^C, as the program sends it before a recalled line, forgets what was typed
// so far; it is no part of the next statement.
struct AbortCase {
    int category;
    std::string typed;  // then CR
    std::string expected;
};

void PrintTo(const AbortCase& c, std::ostream* os) {
    *os << "category " << c.category << ", " << testing::PrintToString(c.typed);
}

class AbortCommand : public StationSimTest, public testing::WithParamInterface<AbortCase> {};

TEST_P(AbortCommand, DropsTheLineTypedSoFar) {
    start(quietStation(GetParam().category));
    auto partner = connect();
    EXPECT_EQ(ask(*partner, GetParam().typed), GetParam().expected);
    const std::string text = log();
    const std::string statement = GetParam().typed.substr(GetParam().typed.rfind('\x03') + 1);
    EXPECT_TRUE(hasStampedLine(text, "< " + statement)) << text;
    EXPECT_EQ(text.find("<03>"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(StationSim, AbortCommand,
                         testing::Values(AbortCase{3, "\x03" "ABCD", "\x02" "5\x17\x03"},
                                         AbortCase{3, "LIST\x03" "ABCD", "\x02" "5\x17\x03"},
                                         AbortCase{3, "\x03", "\x02" "12> \x17\x03"},
                                         AbortCase{4, "FOO\x03" "ABCD", "5\r\n12> "},
                                         AbortCase{4, "\x03\x03" "ABCD", "5\r\n12> "}));

TEST_F(StationSimTest, IdentificationBothWaysAndTheLog) {
    StationConfig config = quietStation();
    config.askIdentification = true;
    start(config);
    auto partner = connect();
    EXPECT_EQ(partner->readUntil("\x1B[c"), "\x1B[c");
    partner->send("\x1B[?1c");
    partner->send("\x1B[c");
    EXPECT_EQ(partner->readUntil("c"), "\x1B[?61;1c");
    partner->send("\x9B" "c");
    EXPECT_EQ(partner->readUntil("c"), "\x9B?61;1c");
    EXPECT_EQ(ask(*partner, "AB\x1B[?6cCD"), framed({"5"})) << "a sequence is no part of the line";

    const std::string text = log();
    EXPECT_NE(text.find("* identification answer: <1B>[?1c\n"), std::string::npos) << text;
    EXPECT_TRUE(hasStampedLine(text, "< ABCD")) << text;
}

TEST_F(StationSimTest, AnAnnouncementFollowsThePartnersFirstBytesOnce) {
    StationConfig config = quietStation();
    config.announce = "ab\x1B[ccd";
    config.announceAfterMs = 0;
    start(config);
    auto partner = connect();
    partner->send("\x9B?1c");
    EXPECT_EQ(partner->readUntil("cd"), "ab\x1B[ccd");
    EXPECT_EQ(ask(*partner, "ABCD"), framed({"5"})) << "and only once";
    const std::string text = log();
    EXPECT_NE(text.find("* announcement sent: ab<1B>[ccd\n"), std::string::npos) << text;
    EXPECT_NE(text.find("* identification answer: <9B>?1c\n"), std::string::npos) << text;
}

TEST_F(StationSimTest, ChatterFollowsThePartnersFirstBytesUntilItsCount) {
    StationConfig config = quietStation();
    config.chatterMs = 5;
    config.chatterLines = 3;
    start(config);
    auto partner = connect();
    partner->send("\x1B[c");
    const std::string got = partner->readUntil("CHATTER 3\r\n");
    EXPECT_EQ(got.find("CHATTER 1\r\nCHATTER 2\r\nCHATTER 3\r\n"), got.size() - 33) << got;
    EXPECT_EQ(ask(*partner, "ABCD"), framed({"5"})) << "and no more";
    const std::string text = log();
    EXPECT_NE(text.find("* sent CHATTER 3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("CHATTER 4"), std::string::npos) << text;
}

enum class Transport { Unix, Pty };
void PrintTo(Transport t, std::ostream* os) { *os << (t == Transport::Unix ? "Unix" : "Pty"); }

class Transports : public StationSimTest, public testing::WithParamInterface<Transport> {};

TEST_P(Transports, ValueRequestOverTheTransport) {
    Endpoint endpoint;
    endpoint.kind = GetParam() == Transport::Unix ? Endpoint::Kind::Unix : Endpoint::Kind::Pty;
    endpoint.path = m_dir.file("pipe/data");  // the folder is made on the way
    start(quietStation(), endpoint);
    auto partner = GetParam() == Transport::Unix ? Partner::unixSocket(m_simulator->address())
                                                 : Partner::terminal(m_simulator->address());
    EXPECT_EQ(ask(*partner, "ABCD"), framed({"5"}));
}

INSTANTIATE_TEST_SUITE_P(StationSim, Transports, testing::Values(Transport::Unix, Transport::Pty),
                         testing::PrintToStringParamName());

TEST(StationSimCommandLine, OptionsOverrideTheRulesFile) {
    fixtures::TempDir dir;
    const std::string rules = dir.write("rules.ini", "[Station]\nCategory=3\nEcho=line\n[Values]\nT=1\n");
    const char* argv[] = {"stationsim", "--rules", rules.c_str(), "--category=4", "--value", "t=2",
                          "--tcp",      "0",       "--ask-id",      "--announce", "ab^[[ccd", "--chatter", "400"};
    Options options;
    std::string error;
    ASSERT_TRUE(parseCommandLine(std::size(argv), argv, options, error)) << error;
    EXPECT_EQ(options.station.category, 4);
    EXPECT_EQ(options.station.echo, EchoMode::Line);
    EXPECT_TRUE(options.station.askIdentification);
    EXPECT_EQ(options.station.announce, "ab\x1B[ccd") << "caret-decoded";
    EXPECT_EQ(options.station.chatterMs, 400);
    ASSERT_EQ(options.station.values.size(), 1u);
    EXPECT_EQ(options.station.values[0].second, "2");
    EXPECT_EQ(options.endpoint.port, 0);
    EXPECT_EQ(options.endpoint.host, "127.0.0.1");
}

TEST(StationSimCommandLine, BadOptionsAreReported) {
    const std::vector<std::vector<const char*>> bad = {
        {"stationsim", "--category", "6"}, {"stationsim", "--echo", "loud"}, {"stationsim", "--tcp", "70000"},
        {"stationsim", "--frobnicate"},    {"stationsim", "--value", "=1"},  {"stationsim", "--rules", "/nonexistent"},
        {"stationsim", "--prompt"},
    };
    for (const auto& args : bad) {
        Options options;
        std::string error;
        EXPECT_FALSE(parseCommandLine(static_cast<int>(args.size()), args.data(), options, error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
    const char* help[] = {"stationsim", "-h"};
    Options options;
    std::string error;
    EXPECT_TRUE(parseCommandLine(2, help, options, error));
    EXPECT_TRUE(options.help);
}

}  // namespace
