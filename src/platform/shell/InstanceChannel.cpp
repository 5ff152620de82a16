/*
 * Passes open and activate requests between program starts of one user over a Unix-domain socket.
 * The sending side builds the address, connects, checks the peer's user and writes one
 * length-prefixed message, without waiting for a reply. The listening side prepares the folder,
 * replaces an old socket and binds; each accepted connection is then checked, read against a
 * deadline, parsed and closed. Both sides must be given the same socket path, and encodeRequest
 * and decodeRequest must change together because they share the wire layout.
 */
#include "platform/shell/InstanceChannel.h"
#include "platform/os/LittleEndian.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

namespace shell {

namespace {

// One field for the verb leaves room for 1024 paths.
constexpr uint32_t kMaxFields = 1025;
constexpr uint32_t kMaxField = 4096;
constexpr int kPeerTimeoutMs = 2000;

void putU32(std::string& out, uint32_t v) {
    char bytes[4];
    os::writeLE32(bytes, v);
    out.append(bytes, 4);
}

bool getU32(const std::string& in, size_t& pos, uint32_t& v) {
    if (pos + 4 > in.size())
        return false;
    v = os::readLE32(in.data() + pos);
    pos += 4;
    return true;
}

uint64_t fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool fillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path needs its terminating null inside sun_path, so one that exactly fills the array is
    // refused rather than cut short.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel reports the peer's credentials, so nothing the peer sends can alter this answer.
bool peerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

// Reads exactly n bytes within the deadline.
bool readExactly(int fd, char* data, size_t n, std::chrono::steady_clock::time_point deadline) {
    while (n > 0) {
        // The remaining time is computed anew each round, so a peer that sends one byte at a time
        // cannot stretch the total wait. Less than one millisecond left counts as expired, since
        // the cast truncates to zero.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return false;
        ssize_t got = ::read(fd, data, n);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        data += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has hung up into an error return; without it SIGPIPE
        // could end the program. A short send continues from done.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

std::string instanceSocketPath(const std::string& windowsDirectory) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? std::string(runtime) + "/quillmar"
                                             : "/tmp/quillmar-" + std::to_string(geteuid());
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(windowsDirectory)));
    return folder + "/instance-" + hash;
}

bool preparePrivateFolder(const std::string& socketPath) {
    const std::string folder = folderOf(socketPath);
    // An existing folder is not accepted as it is: the checks below run in both cases, and lstat
    // looks at a link itself instead of its target.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 0077) == 0;
}

std::string encodeRequest(const InstanceRequest& request) {
    std::string out;
    // The count includes the verb. Opening "/a" gives 4 bytes of count, 4 + 4 for "open" and 4 + 2
    // for the path, 18 in all.
    putU32(out, static_cast<uint32_t>(request.files.size() + 1));
    const std::string verb = request.kind == InstanceRequest::Kind::Open ? "open" : "activate";
    putU32(out, static_cast<uint32_t>(verb.size()));
    out += verb;
    for (const std::string& f : request.files) {
        putU32(out, static_cast<uint32_t>(f.size()));
        out += f;
    }
    return out;
}

std::optional<InstanceRequest> decodeRequest(const std::string& bytes) {
    size_t pos = 0;
    uint32_t count = 0;
    if (!getU32(bytes, pos, count) || count == 0 || count > kMaxFields)
        return std::nullopt;
    std::vector<std::string> fields;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t len = 0;
        // The length is tested before substr, which would otherwise silently return a shorter
        // field.
        if (!getU32(bytes, pos, len) || len > kMaxField || pos + len > bytes.size())
            return std::nullopt;
        fields.push_back(bytes.substr(pos, len));
        pos += len;
    }
    if (pos != bytes.size())
        return std::nullopt;
    InstanceRequest request;
    // A new request already has the kind Activate and no files, so it is returned unchanged.
    if (fields[0] == "activate" && fields.size() == 1)
        return request;
    if (fields[0] != "open" || fields.size() < 2)
        return std::nullopt;
    request.kind = InstanceRequest::Kind::Open;
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (f.empty() || f[0] != '/' || f.find('\0') != std::string::npos)
            return std::nullopt;
        request.files.push_back(f);
    }
    return request;
}

bool forwardToRunningInstance(const std::string& socketPath, const std::vector<std::string>& files) {
    sockaddr_un addr{};
    if (!fillAddress(socketPath, addr))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && peerIsSameUser(fd)) {
        InstanceRequest request;
        request.kind = files.empty() ? InstanceRequest::Kind::Activate : InstanceRequest::Kind::Open;
        request.files = files;
        std::string message = encodeRequest(request);
        std::string framed;
        // The outer length tells the reader how much to wait for before parsing; it does not count
        // its own 4 bytes.
        putU32(framed, static_cast<uint32_t>(message.size()));
        sent = writeAll(fd, framed + message);
    }
    ::close(fd);
    return sent;
}

InstanceListener::~InstanceListener() { close(); }

bool InstanceListener::listen(const std::string& socketPath) {
    close();
    sockaddr_un addr{};
    if (!fillAddress(socketPath, addr) || !preparePrivateFolder(socketPath))
        return false;
    struct stat st{};
    if (::lstat(socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid())
            return false;
        ::unlink(socketPath.c_str());
    }
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return false;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 8) != 0) {
        close();
        return false;
    }
    // Set only once bind and listen have succeeded, because close() unlinks whatever m_path names.
    m_path = socketPath;
    return true;
}

std::optional<InstanceRequest> InstanceListener::acceptOne() {
    if (m_fd < 0)
        return std::nullopt;
    int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0)
        return std::nullopt;
    std::optional<InstanceRequest> request;
    if (peerIsSameUser(peer)) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerTimeoutMs);
        char lengthBytes[4];
        if (readExactly(peer, lengthBytes, 4, deadline)) {
            std::string lengthText(lengthBytes, 4);
            size_t pos = 0;
            uint32_t length = 0;
            getU32(lengthText, pos, length);
            // The largest message within the limits is 1025 * (4096 + 4) + 4 = 4202504 bytes. The
            // test comes before the buffer is allocated, so a peer cannot claim more memory by
            // announcing a huge length.
            if (length <= kMaxFields * (kMaxField + 4) + 4) {
                std::string message(length, '\0');
                if (readExactly(peer, message.data(), length, deadline))
                    request = decodeRequest(message);
            }
        }
    }
    ::close(peer);
    return request;
}

// Repeated calls do nothing more, because both members are reset; the destructor and listen() rely
// on that.
void InstanceListener::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

}  // namespace shell
