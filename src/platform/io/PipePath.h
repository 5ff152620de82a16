#pragma once
// Where the local named pipes live: an AF_UNIX socket per pipe in a private
// folder, $XDG_RUNTIME_DIR/quillmar/pipe/, else /tmp/quillmar-<uid>/pipe/.
// Pipe names come from users and device files, so each one maps to exactly one
// file in that folder: lower-cased, with every byte outside [a-z0-9_-]
// percent-encoded ("a.b" -> "a%2Eb", "..\x" -> "%2E%2E%5Cx"). No name reaches
// another folder, a hidden file or a truncated path.

#include "base/QuandleError.h"

#include <optional>
#include <string>
#include <string_view>

namespace io {

// The pipe name of a local pipe path, "\\.\pipe\x" or "\pipe\x" (the marker in
// any case); none for a remote path "\\server\pipe\x" and for anything else.
std::optional<std::string> localPipeName(std::string_view path);

// The file name of a pipe name in the pipe folder.
std::string pipeFileName(std::string_view pipeName);

// The socket path of a pipe name. Makes the folder (0700) when it is missing;
// ("os", EACCES) when a folder on the way is not a directory of ours closed to
// others, EINVAL for an empty name, ENAMETOOLONG when the path does not fit an
// AF_UNIX address.
QuandleError pipeSocketPath(std::string_view pipeName, std::string& path);

// Removes what a server left at the path, but only a socket of ours; anything
// else stays for the bind to refuse.
void removeStaleSocket(const std::string& path);

}  // namespace io
