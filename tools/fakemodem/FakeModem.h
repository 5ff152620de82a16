#pragma once
// A Hayes AT-command modem on a pseudo-terminal, for trying and testing modem
// calls without a telephone line. The program opens the pty's slave as the
// modem's serial port.
//
// Commands: AT, ATZ, AT&F, ATE0/ATE1 and the other usual settings (accepted),
// ATD[T|P]<number>, ATH, ATO. A dialled number is looked up, by its digits,
// in the number table: its answer is "CONNECT <rate>", "BUSY", "NO DIALTONE",
// "NO ANSWER", any other text, or nothing at all (the call then hangs until
// the program gives up). After CONNECT the line is bridged to a station
// (HOST:PORT, e.g. tools/stationsim) or echoed. Online, "+++" with a quiet
// guard time before and after, or followed by a command at once, returns to
// command mode.
//
// The line ends like a telephone line: when the station leaves (or
// dropCarrier()) the modem says NO CARRIER and the carrier goes: the pty is
// closed under the program and a new one takes its place (the link follows
// it). Closing the slave, the pty's way of dropping DTR, hangs up.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakemodem {

struct Options {
    std::map<std::string, std::string> numbers;  // digits dialled -> answer
    std::string otherNumbers = "NO ANSWER";      // the answer for any other number
    std::string station;                          // HOST:PORT to bridge to; empty: echo
    int guardMs = 1000;                           // the quiet around +++
    int answerDelayMs = 0;                        // from the dial command to its answer
    std::string link;                             // a symbolic link kept on the current slave
    std::string logPath;                          // every event with its time; empty: none
};

// "5551234=CONNECT 9600" into the table; false when it has no '='.
bool addNumber(Options& options, const std::string& entry);

class FakeModem {
public:
    explicit FakeModem(Options options);
    ~FakeModem();
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    bool start(std::string& error);
    // Says NO CARRIER when a call is up, then closes.
    void stop();

    // The current pty slave.
    std::string slavePath() const;
    // What happened, in order: "command ATZ", "dial 5551234", "answer BUSY",
    // "online", "escape", "hang-up ATH", "DTR dropped", "carrier lost", ...
    std::vector<std::string> events() const;
    // True once an event beginning with the text has happened.
    bool waitForEvent(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
    // The station side hangs up.
    void dropCarrier();

private:
    enum class State { Command, Dialing, Online, OnlineCommand };

    bool openPty(std::string& error);
    void closePty();
    void serve();
    void onLineBytes(const char* bytes, size_t count);
    void onCommandChar(char c);
    void runCommandLine(std::string line);
    void dial(const std::string& dialString);
    void answerDial();
    void goOnline();
    void onlineByte(char c, int64_t now);
    // From data to command mode, the call kept.
    void escape();
    void hangUp(const std::string& why);
    void loseCarrier();
    void reply(const std::string& text);
    void writeLine(const std::string& bytes);
    void note(const std::string& event);
    bool connectStation();

    const Options m_options;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::string m_slavePath;  // guarded by m_mutex

    // The serving thread's own.
    int m_master = -1;
    int m_station = -1;  // the bridged station's socket; -1 when echoing or offline
    int m_wake = -1;     // eventfd: stop or drop the carrier
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_dropRequested{false};
    bool m_slaveOpen = false;
    State m_state = State::Command;
    bool m_echo = true;
    std::string m_commandLine;
    std::string m_pendingAnswer;
    int64_t m_answerAt = -1;
    int64_t m_lastByteAt = 0;
    int m_plusRun = 0;
    int64_t m_escapeAt = -1;
    std::thread m_thread;
};

}  // namespace fakemodem
