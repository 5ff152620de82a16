#pragma once
// "Open in the running program": the first program started for a Windows
// directory listens on a Unix-domain socket in a private folder; a later start
// hands its files over and ends. Only peers of the same user are served, and
// only the requests "open" (with absolute paths) and "activate".

#include <optional>
#include <string>
#include <vector>

namespace shell {

struct InstanceRequest {
    enum class Kind { Open, Activate } kind = Kind::Activate;
    std::vector<std::string> files;
};

// The socket path for a Windows directory: $XDG_RUNTIME_DIR/quillmar/instance-<h>,
// else /tmp/quillmar-<uid>/instance-<h>, h a hash of the directory's path.
std::string instanceSocketPath(const std::string& windowsDirectory);

// Creates the folder of a socket path with mode 0700, or checks that an existing
// one is a folder of ours (not a link) and not open to others.
bool preparePrivateFolder(const std::string& socketPath);

// Sends the files to a running program ("activate" when there are none). True
// when a program of the same user took them; false when none runs.
bool forwardToRunningInstance(const std::string& socketPath, const std::vector<std::string>& files);

// The listening side. Its descriptor is watched by the GUI's event loop; each
// readiness is one accept.
class InstanceListener {
public:
    InstanceListener() = default;
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Removes a stale socket (only a socket we own) and listens.
    bool listen(const std::string& socketPath);
    int fd() const { return m_fd; }
    // Accepts one connection and reads its request; none for a peer of another
    // user, a malformed or unknown request, or a peer that does not finish in time.
    std::optional<InstanceRequest> acceptOne();
    void close();

private:
    int m_fd = -1;
    std::string m_path;
};

// The wire form of a request (u32 field count, then per field u32 length and
// bytes, little-endian; field 0 the verb) and its parser, which refuses
// anything but "open" with paths and "activate" without.
std::string encodeRequest(const InstanceRequest& request);
std::optional<InstanceRequest> decodeRequest(const std::string& bytes);

}  // namespace shell
