/*
 * Runs one outgoing modem call from opening the tty to closing it, on a thread of its own. run()
 * goes through the stages in order, taking answers from readLine(), and leaves through end() once
 * dialling has begun, while earlier failures only send a LINE_REPLY. Other threads reach the
 * worker through the atomics and through m_fd, whose cancelled channels wake it. enter() stores a
 * state before it sends the event, so a handler that asks for the state does not find an older
 * one.
 */
#include "platform/telephony/ModemCall.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/io/SerialLine.h"
#include "platform/os/Clock.h"
#include "platform/os/Log.h"
#include "platform/telephony/ModemAnswer.h"
#include "platform/telephony/Telephony.h"

namespace tel {

namespace {

constexpr const char* kLog = "telephony";

// Flow 1 switches on CTS flow and rtsControl 2, flow 2 XON/XOFF in both directions; with other
// values neither is on.
io::SerialLine serialLineOf(const LineConfig& config) {
    io::SerialLine line;
    line.baudRate = config.speed;
    line.byteSize = config.dataBits;
    line.parity = config.parity;
    line.stopBits = config.stopBits;
    line.ctsFlow = config.flow == 1;
    line.rtsControl = config.flow == 1 ? 2 : 1;
    line.xonXoffOutput = line.xonXoffInput = config.flow == 2;
    line.dtrControl = 1;  // DTR up: the modem listens
    return line;
}

}  // namespace

ModemCall::ModemCall(Setup setup, Notify notify) : m_setup(std::move(setup)), m_notify(std::move(notify)) {}

ModemCall::~ModemCall() {
    hangUp();
    join();
}

void ModemCall::start(std::shared_ptr<ModemCall> previous) {
    // Set before the thread exists, since run() reads it without a lock.
    m_previous = std::move(previous);
    m_worker = std::thread([this] { run(); });
}

void ModemCall::hangUp() {
    // The flag goes up before the cancels, so the worker finds it set when it wakes; repeated
    // calls do nothing.
    if (m_hangUpRequested.exchange(true))
        return;
    // A write held by flow control ends too. This cancel comes first: the
    // worker wakes on the receive one, and the hang-up's own writes and
    // pauses, which come after it, must find it stale and drain it.
    m_fd.cancel(io::Channel::Transmit);
    m_fd.cancel(io::Channel::Receive);
}

void ModemCall::join() {
    // A thread cannot join itself, so a call from the worker returns at once.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

int ModemCall::duplicateDataFd() {
    if (m_state != LINECALLSTATE_CONNECTED)
        return -1;
    int copy = -1;
    // The copy shares its open file description with m_fd, and with it the lock taken in
    // openTty(). Closing it is up to the caller.
    m_fd.control([&copy](int fd) { return copy = fcntl(fd, F_DUPFD_CLOEXEC, 0); });
    return copy;
}

void ModemCall::enter(uint32_t state, uint32_t mode) {
    m_state = state;
    m_mode = mode;
    m_notify(LINE_CALLSTATE, state, mode);
}

void ModemCall::run() {
    if (m_previous) {
        // The earlier call may hold the same tty until its worker ends, and opening it before that
        // could fail.
        m_previous->join();
        m_previous.reset();
    }
    // Hang-up requests cancel the receive channel for the rest of the call.
    io::Fd::Operation receiving(m_fd, io::Channel::Receive);
    if (m_hangUpRequested || !openTty()) {
        // A hang-up asked for during the wait gives this reply too. The cast by way of uint32_t
        // keeps a negative code from being sign-extended to 64 bits.
        m_notify(LINE_REPLY, static_cast<uintptr_t>(static_cast<uint32_t>(LINEERR_RESOURCEUNAVAIL)), 0);
        m_state = LINECALLSTATE_IDLE;
        m_finished = true;
        return;
    }
    bool ready = command(m_setup.init);
    const int64_t initDeadline = os::steadyMs() + m_setup.timing.initReplyMs;
    while (ready) {
        // Echoes and other texts are read past under one common deadline: "ATZ", then "OK" ends
        // the loop with ready still true. A time-out, or an answer of another kind, makes it
        // false.
        const std::optional<std::string> line = readLine(initDeadline);
        const AnswerKind kind = line ? classifyAnswer(*line).kind : AnswerKind::Ended;
        if (kind == AnswerKind::Ok)
            break;
        ready = kind == AnswerKind::Other;
    }
    if (!ready) {
        os::logWarning(kLog, m_setup.ttyPath + ": the modem did not answer its Init with OK");
        m_notify(LINE_REPLY, static_cast<uintptr_t>(static_cast<uint32_t>(LINEERR_OPERATIONFAILED)), 0);
        hangUpLine();
        m_state = LINECALLSTATE_IDLE;
        m_finished = true;
        return;
    }
    m_notify(LINE_REPLY, 0, 0);
    enter(LINECALLSTATE_DIALTONE);

    const int64_t dialled = os::steadyMs();
    const int64_t proceedingAt = dialled + m_setup.timing.proceedingAfterMs;
    // Widened before the product, as 5000000 s times 1000 would overflow 32 bits.
    const int64_t giveUpAt = dialled + int64_t{m_setup.line.connectTimeoutS} * 1000;
    if (!command(m_setup.dialCommand))
        return end(LINEDISCONNECTMODE_UNAVAIL, true);
    enter(LINECALLSTATE_DIALING);
    for (;;) {
        const bool proceeding = m_state == LINECALLSTATE_PROCEEDING;
        // With the default times a silent modem goes to PROCEEDING after 2 s and is given up after
        // 60 s; a timeout of 1 s ends the wait before PROCEEDING.
        const std::optional<std::string> line = readLine(proceeding ? giveUpAt : std::min(proceedingAt, giveUpAt));
        // Tested before the line, because readLine() also returns none on a hang-up and that must
        // not pass for a time-out.
        if (m_hangUpRequested)
            return end(LINEDISCONNECTMODE_NORMAL, true);
        if (!line) {
            const int64_t now = os::steadyMs();
            if (now >= giveUpAt) {
                command("");  // any character ends the dialling
                return end(LINEDISCONNECTMODE_NOANSWER, true);
            }
            if (!m_fd.isOpen())  // the modem went away
                return end(LINEDISCONNECTMODE_UNAVAIL, false);
            if (!proceeding && now >= proceedingAt)
                enter(LINECALLSTATE_PROCEEDING);
            continue;
        }
        const ModemAnswer answer = classifyAnswer(*line);
        if (answer.kind == AnswerKind::Connect)
            break;
        if (answer.kind == AnswerKind::Ringing && !proceeding)
            enter(LINECALLSTATE_PROCEEDING);
        if (answer.kind == AnswerKind::Ended)
            return end(answer.disconnectMode, true);
    }
    // From now on the carrier holds the line.
    m_fd.control([](int fd) {
        termios settings{};
        if (tcgetattr(fd, &settings) < 0)
            return -1;
        settings.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
        return tcsetattr(fd, TCSANOW, &settings);
    });
    enter(LINECALLSTATE_CONNECTED);
    watchCarrier();
}

bool ModemCall::openTty() {
    // O_NONBLOCK keeps open() from waiting for a carrier, O_NOCTTY keeps the tty from becoming the
    // controlling terminal.
    const int fd = ::open(m_setup.ttyPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) < 0 || !S_ISCHR(info.st_mode) || flock(fd, LOCK_EX | LOCK_NB) < 0 ||
        ioctl(fd, TIOCEXCL) < 0) {
        os::logWarning(kLog, m_setup.ttyPath + ": the modem's tty cannot be opened for us alone");
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const io::SerialLine line = serialLineOf(m_setup.line);
    if (io::validateLine(line) != 0 || io::applyLine(fd, line) < 0) {
        os::logWarning(kLog, m_setup.ttyPath + ": the modem's line settings are refused");
        ::close(fd);
        return false;
    }
    return !m_fd.attach(fd).failed();
}

bool ModemCall::command(const std::string& text) {
    const std::string line = text + "\r";
    size_t length = line.size();
    return !m_fd.write(line.data(), length).failed();
}

std::optional<std::string> ModemCall::readLine(int64_t deadline) {
    for (;;) {
        const size_t end = m_pending.find_first_of("\r\n");
        // Lines end at CR or LF and empty ones are skipped, so CR LF "OK" CR LF yields just "OK".
        // Lines already received are handed out even after the deadline.
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            if (!line.empty())
                return line;
            continue;
        }
        const int64_t left = deadline - os::steadyMs();
        if (left <= 0 || m_hangUpRequested)
            return std::nullopt;
        char buffer[256];
        size_t count = sizeof buffer;
        const QuandleError result = m_fd.read(buffer, count, left);
        if (result.failed()) {
            // Closing here is how run() tells a lost modem from a time-out, by isOpen().
            if (result == brokenPipeError())
                m_fd.close();  // the modem is gone
            return std::nullopt;
        }
        m_pending.append(buffer, count);
    }
}

void ModemCall::watchCarrier() {
    // The program reads the line; here only its hang-up is watched for.
    const QuandleError woken = m_fd.waitUntil(io::Channel::Receive, m_setup.timing.watchIntervalMs,
                                              [](int fd, QuandleError&) {
                                                  // No events are asked for, since poll() reports
                                                  // these three regardless; data waiting for the
                                                  // program does not count.
                                                  pollfd line{fd, 0, 0};
                                                  return ::poll(&line, 1, 0) > 0 &&
                                                         (line.revents & (POLLHUP | POLLERR | POLLNVAL));
                                              });
    if (woken.failed() && m_hangUpRequested)
        return end(LINEDISCONNECTMODE_NORMAL, true);
    os::logDebug(kLog, m_setup.ttyPath + ": carrier lost");
    end(LINEDISCONNECTMODE_NORMAL, false);
}

void ModemCall::end(uint32_t mode, bool hangUpFirst) {
    // The hang-up must precede enter(), because hangUpLine() sends the escape only while the state
    // is still CONNECTED.
    if (hangUpFirst)
        hangUpLine();
    m_fd.close();
    enter(LINECALLSTATE_DISCONNECTED, mode);
    m_finished = true;
}

void ModemCall::hangUpLine() {
    const CallTiming& timing = m_setup.timing;
    if (m_setup.hangUpWithDtr) {
        int dtr = TIOCM_DTR;
        if (!m_fd.control([&dtr](int fd) { return ioctl(fd, TIOCMBIC, &dtr); }).failed()) {
            m_fd.pause(io::Channel::Transmit, timing.dtrDropMs);
            m_fd.close();
            return;
        }
    }
    // No DTR to drop (a pseudo-terminal, or the modem is told so): the escape
    // needs quiet on both sides.
    if (m_state == LINECALLSTATE_CONNECTED) {
        m_fd.pause(io::Channel::Transmit, timing.guardMs);
        size_t length = 3;
        // Sent without the CR that command() would add. Before CONNECTED the modem still takes
        // commands, so ATH alone will do.
        m_fd.write("+++", length);
        m_fd.pause(io::Channel::Transmit, timing.guardMs);
    }
    command("ATH");
    m_fd.pause(io::Channel::Transmit, timing.hangUpReplyMs);
    m_fd.close();
}

}  // namespace tel
