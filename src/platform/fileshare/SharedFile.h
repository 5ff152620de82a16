#pragma once
// Share modes as the documents expect them, emulated with open-file-description
// locks: a file held for writing by one document (or program instance) opens
// read-only everywhere else. The locks sit on byte ranges far past any file's
// end, so they never touch the contents:
//   W  (2^62)      held by every description opened with write access;
//   D  (2^62 + 1)  held by every description that denies write to others;
//   G  (2^62 + 2)  a gate, write-locked around each probe-and-take.
// Files held by programs that do not take these locks are not detected.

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
    // in *error) when the file cannot be opened for writing or another
    // description has it open for writing. With create, a missing file is made;
    // an existing one keeps its bytes until the holder writes.
    static std::unique_ptr<SharedFile> openDenyWrite(const std::string& path, bool create, int* error = nullptr);
    // Read access only, denying nothing; takes no locks.
    static std::unique_ptr<SharedFile> openReadOnly(const std::string& path, int* error = nullptr);

    const std::string& path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }

    // True when the path names this very file (same device and inode), however spelled.
    bool refersTo(const std::string& path) const;

    // The whole file from its start.
    bool readAll(std::string& bytes) const;
    // Replaces the whole contents: under a write lock over the contents the file
    // is truncated, written and synced. The caller prepares the bytes first, so
    // nothing can fail between the truncation and the write but the disk itself.
    bool replaceContents(std::string_view bytes);

private:
    SharedFile(int fd, std::string path, bool readOnly);

    int m_fd;
    std::string m_path;
    bool m_readOnly;
};

}  // namespace fileshare
