#include "platform/fileshare/SharedFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/os/Directories.h"
#include "platform/os/Log.h"

namespace fileshare {

namespace {

constexpr off_t kWriteAccess = off_t(1) << 62;
constexpr off_t kShareLocks = 2;  // W and D
constexpr off_t kToTheEnd = 0;    // a lock's length that reaches past any offset

// Never waits: a lock held elsewhere fails at once with EAGAIN or EACCES.
bool setLock(int fd, short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    int rc;
    do {
        rc = fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool heldElsewhere(int error) { return error == EAGAIN || error == EACCES || error == EWOULDBLOCK; }

bool locksUnsupported(int error) { return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP; }

int openFd(const std::string& path, int flags) {
    int fd;
    // Without waiting for a peer of a FIFO or the carrier of a device.
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st {};
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 || ::fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    // A directory opens for reading, but it is no document.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// Another program's flock on the file, shared or exclusive.
bool flockedElsewhere(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return heldElsewhere(errno);
    ::flock(fd, LOCK_UN);
    return false;
}

// Takes the read locks on W and D in one step: the whole file is write-locked
// first, which fails while anyone else holds any lock on it (another
// instance's W and D, another program's lock on its contents or the whole
// file), and then only W and D stay locked, for reading. Answers 0 or the
// error; EBUSY where the file is held elsewhere.
int takeShareLocks(int fd) {
    if (flockedElsewhere(fd))
        return EBUSY;
    if (!setLock(fd, F_WRLCK, 0, kToTheEnd))
        return heldElsewhere(errno) ? EBUSY : errno;
    // Narrowing a lock of our own never conflicts; it can only lack memory.
    if (setLock(fd, F_RDLCK, kWriteAccess, kShareLocks) && setLock(fd, F_UNLCK, 0, kWriteAccess) &&
        setLock(fd, F_UNLCK, kWriteAccess + kShareLocks, kToTheEnd))
        return 0;
    int e = errno;
    setLock(fd, F_UNLCK, 0, kToTheEnd);
    return e;
}

// The folder's permissions, not the disk, keep a new file out of it.
bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM; }

// Writes from offset 0 with explicit offsets, so the file position stays where it was. A short
// write is continued: of 10 bytes, if 6 are taken, the next call puts 4 at offset 6.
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

// The error goes to *error and stays in errno for callers that read it there.
void report(int* error, int value) {
    if (error)
        *error = value;
    errno = value;
}

}  // namespace

// Takes ownership of the descriptor, which the destructor closes.
SharedFile::SharedFile(int fd, std::string path, bool readOnly)
    : m_fd(fd), m_path(std::move(path)), m_readOnly(readOnly) {}

SharedFile::~SharedFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<SharedFile> SharedFile::openDenyWrite(const std::string& path, bool create, int* error) {
    int fd = openFd(path, O_RDWR | (create ? O_CREAT : 0));
    if (fd < 0) {
        report(error, errno);
        return nullptr;
    }
    if (int e = takeShareLocks(fd); e != 0) {
        if (locksUnsupported(e)) {
            os::logWarning("fileshare", "no open-file-description locks on " + path + "; opened without share modes");
            return std::unique_ptr<SharedFile>(new SharedFile(fd, path, false));
        }
        ::close(fd);
        report(error, e);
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

// stat follows symbolic links, so a link to the held file counts as the same file. A name that
// cannot be examined gives false.
bool SharedFile::refersTo(const std::string& path) const {
    struct stat mine {}, other {};
    if (::fstat(m_fd, &mine) != 0 || ::stat(path.c_str(), &other) != 0)
        return false;
    return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

bool SharedFile::readAll(std::string& bytes) const {
    bytes.clear();
    struct stat st {};
    // The size is a first guess, and the extra byte leaves room to see the end without growing.
    // For 5 bytes the buffer is 6: one read gives 5, the next gives 0, and the string is cut to 5.
    // A size reported as 0 starts at 1 byte and doubles. Since pread leaves the file position
    // alone, append is not disturbed.
    size_t expected = ::fstat(m_fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
    // Straight into the string; the file may still grow or shrink meanwhile.
    bytes.resize(expected + 1);
    size_t done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t n = ::pread(m_fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    bytes.resize(done);
    return true;
}

bool SharedFile::replaceContents(std::string_view bytes, int* error) {
    if (m_readOnly) {
        report(error, EBADF);
        return false;
    }
    struct stat held {};
    if (::fstat(m_fd, &held) != 0) {
        report(error, errno);
        return false;
    }
    const std::string target = os::linkTarget(m_path);
    const std::string folder = os::folderOf(target);
    std::string temporary = folder + "/.qm-save-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        if (folderRefusesNewFiles(e) && replaceInPlace(bytes))
            return true;
        report(error, folderRefusesNewFiles(e) ? errno : e);
        return false;
    }
    // The new file is held (and so denied to other writers) before anyone can
    // find it under the document's name.
    bool locked = setLock(fd, F_RDLCK, kWriteAccess, kShareLocks) || locksUnsupported(errno);
    if (::fchown(fd, held.st_uid, held.st_gid) != 0)
        (void)!::fchown(fd, uid_t(-1), held.st_gid);
    bool ok = locked && ::fchmod(fd, held.st_mode & 07777) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0 &&
              ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        int e = errno;
        ::unlink(temporary.c_str());
        ::close(fd);
        report(error, e);
        return false;
    }
    if (!os::syncFolder(folder))
        os::logWarning("fileshare", "cannot sync the folder " + folder);
    ::close(m_fd);
    m_fd = fd;
    m_atEnd = false;
    return true;
}

bool SharedFile::truncate(int* error) {
    struct stat st {};
    if (m_fd < 0 || m_readOnly || ::fstat(m_fd, &st) != 0) {
        report(error, m_fd < 0 || m_readOnly ? EBADF : errno);
        return false;
    }
    // Devices reject ftruncate, so they are passed over and count as success.
    if (S_ISREG(st.st_mode) && ::ftruncate(m_fd, 0) != 0) {
        report(error, errno);
        return false;
    }
    // ftruncate does not move the file position. If it stood at 100, a following write of 10 bytes
    // would give a file of 110 bytes beginning with 100 zeros.
    m_atEnd = false;
    return true;
}

bool SharedFile::append(std::string_view bytes, int* error) {
    if (m_fd < 0 || m_readOnly) {
        report(error, EBADF);
        return false;
    }
    // Only this description writes the file, so its end stays where the last write left it.
    if (!m_atEnd) {
        if (::lseek(m_fd, 0, SEEK_END) < 0) {
            report(error, errno);
            return false;
        }
        m_atEnd = true;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // Plain write advances the position, which keeps m_atEnd true. After an error part of the
        // bytes may already be in the file.
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            report(error, errno);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool SharedFile::close(int* error) {
    if (m_fd < 0)
        return true;
    // The member is cleared before the result is known, so neither the destructor nor a second
    // call closes the number again. EINTR is not a failure, as Linux has released the descriptor
    // by then.
    int rc = ::close(std::exchange(m_fd, -1));
    if (rc != 0 && errno != EINTR) {
        report(error, errno);
        return false;
    }
    return true;
}

bool SharedFile::replaceInPlace(std::string_view bytes) {
    // Other instances see the rewrite as one locked change of the contents.
    bool locked = setLock(m_fd, F_WRLCK, 0, kWriteAccess);
    if (!locked && heldElsewhere(errno))
        errno = EBUSY;
    if (!locked && !locksUnsupported(errno))
        return false;
    // The space is taken before the old contents are touched, so a full disk
    // leaves them as they were (where the file system can reserve it).
    int reserved = bytes.empty() ? 0 : ::posix_fallocate(m_fd, 0, off_t(bytes.size()));
    bool ok = reserved == 0 || reserved == EOPNOTSUPP || reserved == EINVAL;
    if (!ok)
        errno = reserved;
    ok = ok && writeAll(m_fd, bytes) && ::ftruncate(m_fd, off_t(bytes.size())) == 0 && ::fsync(m_fd) == 0;
    int e = errno;
    if (locked)
        setLock(m_fd, F_UNLCK, 0, kWriteAccess);
    errno = e;
    return ok;
}

}  // namespace fileshare
