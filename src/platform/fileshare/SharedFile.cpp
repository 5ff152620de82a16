#include "platform/fileshare/SharedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Log.h"

namespace fileshare {

namespace {

constexpr off_t kWriteAccess = off_t(1) << 62;
constexpr off_t kDenyWrite = kWriteAccess + 1;
constexpr off_t kGate = kWriteAccess + 2;

struct flock rangeLock(short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

bool setLock(int fd, short type, off_t start, off_t length, bool wait) {
    struct flock lock = rangeLock(type, start, length);
    int rc;
    do {
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// True when another description holds a lock on the byte at start.
bool heldByOther(int fd, off_t start) {
    struct flock lock = rangeLock(F_WRLCK, start, 1);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

bool locksUnsupported(int error) { return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP; }

int openFd(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void report(int* error, int value) {
    if (error)
        *error = value;
}

}  // namespace

SharedFile::SharedFile(int fd, std::string path, bool readOnly)
    : m_fd(fd), m_path(std::move(path)), m_readOnly(readOnly) {}

SharedFile::~SharedFile() { ::close(m_fd); }

std::unique_ptr<SharedFile> SharedFile::openDenyWrite(const std::string& path, bool create, int* error) {
    int fd = openFd(path, O_RDWR | (create ? O_CREAT : 0));
    if (fd < 0) {
        report(error, errno);
        return nullptr;
    }
    if (!setLock(fd, F_WRLCK, kGate, 1, true)) {
        int e = errno;
        if (locksUnsupported(e)) {
            os::logWarning("fileshare", "no open-file-description locks on " + path + "; opened without share modes");
            return std::unique_ptr<SharedFile>(new SharedFile(fd, path, false));
        }
        ::close(fd);
        report(error, e);
        return nullptr;
    }
    bool refused = heldByOther(fd, kWriteAccess) || heldByOther(fd, kDenyWrite);
    bool taken = !refused && setLock(fd, F_RDLCK, kWriteAccess, 2, false);
    int e = errno;
    setLock(fd, F_UNLCK, kGate, 1, false);
    if (!taken) {
        ::close(fd);
        report(error, refused ? EBUSY : e);
        return nullptr;
    }
    return std::unique_ptr<SharedFile>(new SharedFile(fd, path, false));
}

std::unique_ptr<SharedFile> SharedFile::openReadOnly(const std::string& path, int* error) {
    int fd = openFd(path, O_RDONLY);
    if (fd < 0) {
        report(error, errno);
        return nullptr;
    }
    return std::unique_ptr<SharedFile>(new SharedFile(fd, path, true));
}

bool SharedFile::refersTo(const std::string& path) const {
    struct stat mine {}, other {};
    if (::fstat(m_fd, &mine) != 0 || ::stat(path.c_str(), &other) != 0)
        return false;
    return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

bool SharedFile::readAll(std::string& bytes) const {
    bytes.clear();
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(m_fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(buffer, size_t(n));
        offset += n;
    }
}

bool SharedFile::replaceContents(std::string_view bytes) {
    if (m_readOnly)
        return false;
    // Other instances see the rewrite as one locked change of the contents.
    bool locked = setLock(m_fd, F_WRLCK, 0, kWriteAccess, true);
    if (!locked && !locksUnsupported(errno))
        return false;
    bool ok = ::ftruncate(m_fd, 0) == 0 && writeAll(m_fd, bytes) && ::fsync(m_fd) == 0;
    if (locked)
        setLock(m_fd, F_UNLCK, 0, kWriteAccess, false);
    return ok;
}

}  // namespace fileshare
