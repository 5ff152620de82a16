#include "platform/io/PipePath.h"

#include "platform/codepage/AsciiCase.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace io {

namespace {

constexpr std::string_view kMarker = "\\pipe\\";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return codepage::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// A folder of ours that nobody else may change: made when missing.
int ensurePrivateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) < 0 && errno != EEXIST)
        return errno;
    struct stat info {};
    if (lstat(folder.c_str(), &info) < 0)
        return errno;
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return EACCES;
    return 0;
}

}  // namespace

std::optional<std::string> localPipeName(std::string_view path) {
    if (startsWithNoCase(path, "\\\\.\\"))
        path.remove_prefix(3);
    if (!startsWithNoCase(path, kMarker))
        return std::nullopt;
    return std::string(path.substr(kMarker.size()));
}

std::string pipeFileName(std::string_view pipeName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (char raw : pipeName) {
        const char c = codepage::lowerAscii(raw);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            name += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            name += '%';
            name += kHex[byte >> 4];
            name += kHex[byte & 0xF];
        }
    }
    return name;
}

QuandleError pipeSocketPath(std::string_view pipeName, std::string& path) {
    path.clear();
    if (pipeName.empty())
        return osError(EINVAL);
    std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    while (runtime.size() > 1 && runtime.back() == '/')
        runtime.pop_back();
    const std::string base = !runtime.empty() ? runtime + "/quillmar" : "/tmp/quillmar-" + std::to_string(geteuid());
    const std::string folder = base + "/pipe";
    for (const std::string& step : {base, folder})
        if (int error = ensurePrivateFolder(step))
            return osError(error);
    std::string full = folder + "/" + pipeFileName(pipeName);
    if (full.size() >= sizeof(sockaddr_un{}.sun_path))
        return osError(ENAMETOOLONG);
    path = std::move(full);
    return QuandleError();
}

void removeStaleSocket(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid())
        unlink(path.c_str());
}

}  // namespace io
