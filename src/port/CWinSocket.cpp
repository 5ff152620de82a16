/*
 * Reads a device name into an address and port at construction, then moves bytes over the
 * connected socket. A bad name or failed resolution does not throw: it leaves a wrapper marked as
 * not existing, which beginOpen later turns away. Opening starts with beginOpen, which creates the
 * socket and clears m_open; raising that flag is left to the derived wrapper, and read and write
 * refuse until it is set. Results of descriptor calls pass through socketResult, so callers see
 * one set of error terms.
 */
#include "port/CWinSocket.h"

#include "base/Catalogues.h"
#include "base/StringHelpers.h"
#include "base/ThreadManager.h"
#include "platform/io/SocketErrors.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// Atomic because wrappers may be created and destroyed on different threads.
std::atomic<int> g_liveSockets{0};

// Returns a view into the caller's characters, so it must not outlive them. Blank text is answered
// early because substr would throw on a start of npos.
std::string_view trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Maps getaddrinfo statuses; one without a number of its own becomes CannotFind.
QuandleError resolutionError(int status) {
    switch (status) {
    case EAI_NONAME: return tcpIpError(TcpIpErr::HostNotFound);
    case EAI_AGAIN: return tcpIpError(TcpIpErr::TryLater);
    case EAI_FAIL: return tcpIpError(TcpIpErr::Unrecoverable);
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return tcpIpError(TcpIpErr::NoAddress);
    default: return winSocketError(WinSocketErr::CannotFind);
    }
}

}  // namespace

const QuandleError& winSocketError(WinSocketErr code) {
    // Allocated once and never deleted, so errors can still be looked up while other statics are
    // destroyed at exit.
    static const auto* catalogue = new ErrorCatalogue(
        "CWinSocket", {{0, "no error"},
                       {1, "CWinSocket :: Library not yet initialised"},
                       {2, "CWinSocket (read)::Pointer to buffer is NULL"},
                       {3, "CWinSocket (read)::Socket is not open"},
                       {4, "CWinSocket (write)::Pointer to buffer is NULL"},
                       {5, "CWinSocket (write)::Socket is not open"},
                       {6, "CWinSocket (open)::HostName doesn't exist"},
                       {7, "CWinSocket (gethostbyname,byaddr)::can't find"},
                       {8, "CWinSocket (parseDeviceName)::input must be of form <addr>[<portNo>]"},
                       {9, "CWinSocket (get) :: no get function available"},
                       {10, "CWinSocket (set) :: no set function available"}});
    return catalogue->byCode(static_cast<int32_t>(code));
}

const QuandleError& tcpIpError(TcpIpErr code) {
    static const auto* catalogue = new ErrorCatalogue(
        "TCP/IP Library", {{102, "CWinSocket (read):: Read Error. Char read > buffer"},
                           {103, "CWinSocket (write)::Write Error. Not all Data written"},
                           {104, "CWinSocket (gethostname)::couldn't get local hostname"},
                           {105, "Host not Found"},
                           {106, "Try later again"},
                           {107, "unrecoverable error"},
                           {109, "addr is valid, but no internet addr at name server"},
                           {999, "stop connect"}});
    return catalogue->byCode(static_cast<int32_t>(code));
}

// The base is built first because parsing reads the name back through deviceName().
CWinSocket::CWinSocket(const std::string& deviceName, const Resolver& resolve) : KZFdWrapper(deviceName) {
    ++g_liveSockets;
    parseDeviceName(resolve);
}

CWinSocket::~CWinSocket() {
    --g_liveSockets;
}

int CWinSocket::liveCount() {
    return g_liveSockets;
}

// Undoes what parsing may already have stored, since the address text is set before resolution and
// the port check can fail.
void CWinSocket::refuse(const QuandleError& error) {
    m_addressText.clear();
    m_port = kFallbackPort;
    m_exists = false;
    setLastError(error);
}

// For "schost[4000]" the second letter picks a client, rest is "host[4000]", and the bracket at
// index 4 splits it into "host" and "4000". The first letter is not checked, and a second letter
// other than s or S means a client.
void CWinSocket::parseDeviceName(const Resolver& resolve) {
    const std::string& name = deviceName();
    const bool server = name.size() > 1 && (name[1] == 's' || name[1] == 'S');
    const std::string_view rest = name.size() > 2 ? std::string_view(name).substr(2) : std::string_view();
    const size_t open = rest.find('[');
    if (rest.empty() || open == std::string_view::npos)
        return refuse(winSocketError(WinSocketErr::BadDeviceName));
    // Text before a server's bracket is ignored. Its m_address stays zero, which is INADDR_ANY, so
    // a bind accepts connections on all local interfaces.
    const std::string_view address = server ? std::string_view() : trimBlanks(rest.substr(0, open));
    const std::string_view bracketed = rest.substr(open + 1);
    const size_t close = bracketed.find(']');
    if (close == std::string_view::npos)
        return refuse(winSocketError(WinSocketErr::BadDeviceName));
    const std::string_view portText = bracketed.substr(0, close);
    if ((!server && address.empty()) || portText.empty())
        return refuse(winSocketError(WinSocketErr::BadDeviceName));

    m_addressText = address;
    if (!server) {
        // Dotted decimal is tried first, so a numeric address needs no name lookup. inet_addr
        // needs the terminated string in m_addressText, not the view.
        m_address.s_addr = inet_addr(m_addressText.c_str());
        if (m_address.s_addr == INADDR_NONE) {
            // The port's supervisor resolves; its stop must not wait for a silent name server.
            auto stopped = [] { return OSThreadManager::instance().callingThreadStopRequested(); };
            if (int status = resolve(m_addressText, stopped, m_address))
                return refuse(resolutionError(status));
        }
    }
    // A port outside 1-65535 is refused, not wrapped into 16 bits.
    const int64_t port = leadingNumber(portText);
    // Without this check 70000 would be stored as 4464.
    if (port < 1 || port > 65535)
        return refuse(winSocketError(WinSocketErr::BadDeviceName));
    m_port = static_cast<uint16_t>(port);
    // Set last, so a wrapper exists only when every part of its name was accepted.
    m_exists = true;
}

sockaddr_in CWinSocket::socketAddress() const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    // Copied without conversion, as the address is already in network byte order; the port is kept
    // in host order and needs htons.
    address.sin_addr = m_address;
    return address;
}

// Cancels are translated first so that they are not taken for system errors. A broken pipe keeps
// its identity for callers that compare against it, and errors from other modules pass unchanged;
// what remains carries an errno value for io::socketError.
QuandleError CWinSocket::socketResult(const QuandleError& result) {
    const QuandleError mapped = cancelAsTimeout(result);
    if (!mapped.failed() || mapped.module() != "os" || mapped == brokenPipeError())
        return mapped;
    return io::socketError(mapped.code());
}

QuandleError CWinSocket::beginOpen(io::Fd& fd) {
    // Cleared before any check, so a failed attempt leaves the wrapper not open.
    m_open = false;
    if (!exists())
        return winSocketError(WinSocketErr::NoSuchHost);
    // Non-blocking, so a call on the socket returns instead of hanging; close-on-exec keeps it out
    // of programs the process starts.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return io::socketError(errno);
    return socketResult(fd.attach(s));
}

// length is the buffer's capacity on entry and the byte count on return. It is zeroed first so
// that the early returns report nothing read.
QuandleError CWinSocket::read(char* buffer, int& length) {
    const int wanted = length;
    length = 0;
    if (!buffer)
        return winSocketError(WinSocketErr::ReadNullBuffer);
    if (!isOpen())
        return winSocketError(WinSocketErr::ReadNotOpen);
    // A zero-byte read on a stream returns 0, just as a closed peer does, so it succeeds here
    // without touching the socket.
    if (wanted <= 0)
        return QuandleError();
    length = wanted;
    return socketResult(readFd(buffer, length));
}

// length carries the number of bytes to send into writeFd, so only the refusals zero it. The
// buffer is checked first: null on a closed socket reports WriteNullBuffer.
QuandleError CWinSocket::write(const char* buffer, int& length) {
    if (!buffer) {
        length = 0;
        return winSocketError(WinSocketErr::WriteNullBuffer);
    }
    if (!isOpen()) {
        length = 0;
        return winSocketError(WinSocketErr::WriteNotOpen);
    }
    return socketResult(writeFd(buffer, length));
}

// No property is readable, whatever the id; value is zeroed so the caller never uses an unset
// number.
QuandleError CWinSocket::get(KZWrapperParam, int& value) {
    value = 0;
    return winSocketError(WinSocketErr::NoGet);
}

QuandleError CWinSocket::set(KZWrapperParam, int) {
    return winSocketError(WinSocketErr::NoSet);
}
