/*
 * Drives a serial terminal device through the inherited descriptor m_fd. open() maps the port
 * number to a device path, locks the device and attaches it. Reads come from the base class, while
 * writes arrive in transmit(), which sends in one piece or byte by byte and then waits for the
 * output queue to empty. The time-outs and the character delay are atomics, so get() and set()
 * touch them without a lock; the overrun count has its own mutex.
 */
#include "port/KZComWrapper.h"

#include "base/Catalogues.h"
#include "base/StringHelpers.h"
#include "platform/io/SerialLine.h"
#include "platform/os/Clock.h"
#include "port/KZSerialPortMap.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How often drain() asks for the queue's size, so a write can return about 2 ms after the queue
// emptied.
constexpr int64_t kDrainPollMs = 2;

int64_t portNumber(const std::string& path) {
    // The prefix counts only in lower case and at the start: for "com12" the digits "12" are
    // parsed. Other names give 0, which exists() takes as no port.
    return path.rfind("com", 0) == 0 ? leadingNumber(std::string_view(path).substr(3)) : 0;
}

io::SerialLine lineOf(const KZLineSettings& s) {
    io::SerialLine line;
    line.baudRate = s.BaudRate;
    line.byteSize = s.ByteSize;
    line.parity = s.Parity;
    line.stopBits = s.StopBits;
    line.ctsFlow = s.fOutxCtsFlow;
    line.xonXoffOutput = s.fOutX;
    line.xonXoffInput = s.fInX;
    line.xonChar = s.XonChar;
    line.xoffChar = s.XoffChar;
    line.dtrControl = s.fDtrControl;
    line.rtsControl = s.fRtsControl;
    return line;
}

// Opens the device for us alone; a descriptor or the error.
int openExclusive(const std::string& device, QuandleError& error) {
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line from
    // becoming the process's controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = osError(errno);
        return -1;
    }
    // A mistyped map must not open a regular file or a FIFO.
    struct stat info {};
    if (fstat(fd, &info) < 0 || !S_ISCHR(info.st_mode)) {
        ::close(fd);
        error = internalError(InternalErr::DoesNotExist);
        return -1;
    }
    // The lock first: TIOCEXCL stays on the terminal after a failed open.
    if (flock(fd, LOCK_EX | LOCK_NB) < 0 || ioctl(fd, TIOCEXCL) < 0) {
        // Taken before the close, which may overwrite errno.
        error = osError(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

KZComWrapper::KZComWrapper(const std::string& path) : KZFdWrapper(path), m_number(portNumber(path)) {
    if (!exists())
        setLastError(internalError(InternalErr::InvalidName));
}

KZComWrapper::~KZComWrapper() {
    release();
}

QuandleError KZComWrapper::open() {
    if (!exists())
        return internalError(InternalErr::DoesNotExist);
    if (isOpen())
        return internalError(InternalErr::AlreadyOpen);
    QuandleError error;
    const int fd = openExclusive(KZSerialPortMap::instance().devicePath(m_number), error);
    if (fd < 0)
        return error;
    {
        // The driver's present count is the baseline, so earlier overruns are not reported: with 7
        // here, newOverrun() first answers true at 8.
        std::lock_guard lock(m_overrunMutex);
        m_overruns = 0;
        io::overrunCount(fd, m_overruns);
    }
    return m_fd.attach(fd);
}

// Shared by close() and the destructor. The result of lifting the exclusive mode is dropped, so
// the descriptor is closed even when that fails.
QuandleError KZComWrapper::release() {
    // A pseudo-terminal's slave outlives our descriptor: leave it shareable.
    m_fd.control([](int fd) { return ioctl(fd, TIOCNXCL); });
    return m_fd.close();
}

QuandleError KZComWrapper::close() {
    if (!isOpen())
        return internalError(InternalErr::NotOpen);
    return release();
}

QuandleError KZComWrapper::transmit(const char* buffer, int& length) {
    // Read once per write: a delay set while bytes are going out applies from the next write on.
    if (const int delay = m_charDelayMs.load(); delay > 0)
        return writePaced(buffer, length, delay);
    io::Fd::Operation operation(m_fd, io::Channel::Transmit);
    QuandleError result = writeFd(buffer, length);
    // A failed write skips the drain. A cancelled drain gives a timeout although length already
    // counts the bytes as written.
    return result.failed() ? result : drain();
}

QuandleError KZComWrapper::writePaced(const char* buffer, int& length, int delayMs) {
    io::Fd::Operation operation(m_fd, io::Channel::Transmit);
    const int total = length;
    // From here length is the running count of bytes sent, so a cancel before the first byte
    // reports 0.
    length = 0;
    // Starting from now makes the first byte wait as well. With a delay of 10 and last at 1000,
    // the wait computed at 1004 is 7 ms; from 1011 on it is 0.
    int64_t last = os::steadyMs();
    while (length < total) {
        // One more millisecond: the clock's whole milliseconds would make the
        // gap up to one shorter.
        const int64_t wait = std::max<int64_t>(0, last + delayMs + 1 - os::steadyMs());
        if (m_fd.pause(io::Channel::Transmit, wait).failed())
            return QuandleError();  // cancelled between two bytes
        int one = 1;
        QuandleError result = writeFd(buffer + length, one);
        // Taken after the write, so time the byte spent blocked does not shorten the gap to the
        // next one.
        last = os::steadyMs();
        // writeFd() has set one to the count really written; adding it before the failure check
        // keeps length right on both paths.
        length += one;
        if (result.failed())
            return result;
    }
    return drain();
}

QuandleError KZComWrapper::drain() {
    return cancelAsTimeout(m_fd.waitUntil(io::Channel::Transmit, kDrainPollMs, [](int fd, QuandleError&) {
        int queued = 0;
        // A device without the count has nothing to wait for.
        return ioctl(fd, TIOCOUTQ, &queued) < 0 || queued == 0;
    }));
}

// Blocks its caller for the length of the break. KZPort::sendBreak() comes here holding the port's
// lock, so requests to that port wait as long.
QuandleError KZComWrapper::holdBreak() {
    QuandleError result = m_fd.control([](int fd) { return ioctl(fd, TIOCSBRK); });
    if (result.failed())
        return result;
    // Only a close cuts the break short; the line is released either way.
    m_fd.pause(io::Channel::Open, kBreakMs);
    return m_fd.control([](int fd) { return ioctl(fd, TIOCCBRK); });
}

// Several overruns since the last look give a single true: a count going from 3 to 8 answers true
// and stores 8, and the next call at 8 answers false. A count that cannot be read is no overrun.
bool KZComWrapper::newOverrun() {
    uint64_t count = 0;
    bool known = false;
    m_fd.control([&](int fd) {
        known = io::overrunCount(fd, count);
        return 0;
    });
    std::lock_guard lock(m_overrunMutex);
    if (!known || count <= m_overruns)
        return false;
    m_overruns = count;
    return true;
}

QuandleError KZComWrapper::get(KZWrapperParam id, int& value) {
    value = 0;
    if (!isOpen())
        return internalError(InternalErr::NotOpen);
    switch (id) {
    case KZWrapperParam::ReadTotalTimeout: value = m_readTimeoutMs; return QuandleError();
    case KZWrapperParam::WriteTotalTimeout: value = m_writeTimeoutMs; return QuandleError();
    // Asking consumes the answer: a second get without a new overrun gives 0.
    case KZWrapperParam::CharsLost: value = newOverrun() ? 1 : 0; return QuandleError();
    case KZWrapperParam::BytesWaiting: return m_fd.control([&](int fd) { return ioctl(fd, FIONREAD, &value); });
    default: return internalError(InternalErr::InvalidFunction);
    }
}

QuandleError KZComWrapper::set(KZWrapperParam id, int value) {
    if (!isOpen())
        return internalError(InternalErr::NotOpen);
    switch (id) {
    case KZWrapperParam::ReadTotalTimeout: m_readTimeoutMs = value; return QuandleError();
    case KZWrapperParam::WriteTotalTimeout: m_writeTimeoutMs = value; return QuandleError();
    case KZWrapperParam::Break: return holdBreak();
    case KZWrapperParam::CharDelay: m_charDelayMs = value; return QuandleError();
    case KZWrapperParam::QueueSizes: return QuandleError();
    default: return internalError(InternalErr::InvalidFunction);
    }
}

QuandleError KZComWrapper::setLineSettings(const KZLineSettings& settings) {
    if (!isOpen())
        return internalError(InternalErr::NotOpen);
    const io::SerialLine line = lineOf(settings);
    // Checked before the device is touched, so refused settings leave the line as it was.
    if (int invalid = io::validateLine(line))
        return osError(invalid);
    return m_fd.control([&](int fd) { return io::applyLine(fd, line); });
}
