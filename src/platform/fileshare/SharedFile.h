#pragma once
// Share modes as the documents expect them, emulated with open-file-description
// locks: a file held for writing by one document (or program instance) opens
// read-only everywhere else. The locks sit on byte ranges far past any file's
// end, so they never touch the contents:
//   W  (2^62)      held by every description opened with write access;
//   D  (2^62 + 1)  held by every description that denies write to others.
// No call waits for another process: a lock held elsewhere refuses at once.
// Another program's lock on the file (fcntl, lockf or flock, shared or
// exclusive) counts as holding it; a program that opens a file without
// locking it is not detected.

#include <memory>
#include <string>
#include <string_view>

namespace fileshare {

class SharedFile {
public:
    ~SharedFile();
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Read and write access, denying write access to others. Fails (null, errno
    // in *error) when the file cannot be opened for writing, or with EBUSY when
    // another description has it open for writing or another program holds a
    // lock on it. With create, a missing file is made;
    // an existing one keeps its bytes until the holder writes. A directory is
    // refused with EISDIR.
    static std::unique_ptr<SharedFile> openDenyWrite(const std::string& path, bool create, int* error = nullptr);
    // Read access only, denying nothing; takes no locks. A directory is refused with EISDIR.
    static std::unique_ptr<SharedFile> openReadOnly(const std::string& path, int* error = nullptr);

    const std::string& path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }

    // True when the path names this very file (same device and inode), however spelled.
    bool refersTo(const std::string& path) const;

    // The whole file from its start.
    bool readAll(std::string& bytes) const;
    // Replaces the whole contents so that a crash at any moment leaves the old
    // file or the new one, never a part: the bytes go to a temporary file in
    // the same folder with this file's mode, which is synced, share-locked and
    // renamed over the file (through a symbolic link, over its target); the
    // folder is synced and this object holds the new file from then on. Only
    // where the folder refuses the temporary file is the file rewritten in
    // place, under a write lock over its contents (EBUSY where another
    // program holds a lock there). On failure (errno in *error) the file is
    // as it was, but for a failing disk in the in-place case.
    bool replaceContents(std::string_view bytes, int* error = nullptr);

    // A log written line by line: emptying (a regular file only; a device
    // keeps its state), and bytes handed to the system at the end of the
    // file, so they survive a crash of the program.
    bool truncate(int* error = nullptr);
    bool append(std::string_view bytes, int* error = nullptr);
    // Closes the file now and reports what the system reports; the object
    // then holds nothing.
    bool close(int* error = nullptr);

private:
    SharedFile(int fd, std::string path, bool readOnly);

    bool replaceInPlace(std::string_view bytes);

    int m_fd;
    std::string m_path;
    bool m_readOnly;
    bool m_atEnd = false;  // the file position stands at the end for append
};

}  // namespace fileshare
