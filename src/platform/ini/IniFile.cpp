#include "platform/ini/IniFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "platform/codepage/AsciiCase.h"
#include "platform/os/Directories.h"
#include "platform/os/Log.h"

namespace ini {

namespace {

using codepage::equalsNoCase;

// ---- The parsed file -------------------------------------------------------

enum class Kind { Other, Header, Key };

struct Line {
    std::string text;  // without its line break
    // The bytes after the text: "\r\n" or "\n"; on the last line also a lone
    // "\r" or nothing. Kept as found, so a rewrite changes only what it must.
    std::string eol;
    Kind kind = Kind::Other;
    std::string name;     // section name of a header, key name of a key line
    size_t valuePos = 0;  // first byte after '=' of a key line
};

struct Doc {
    bool bom = false;  // kept, never added
    std::vector<Line> lines;
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

Line makeLine(std::string text, std::string eol) {
    Line line;
    line.eol = std::move(eol);
    size_t first = 0;
    while (first < text.size() && isBlankOrTab(text[first]))
        ++first;
    if (first < text.size() && text[first] == '[') {
        size_t close = text.find(']', first + 1);
        std::string_view inner = std::string_view(text).substr(
            first + 1, close == std::string::npos ? std::string::npos : close - first - 1);
        line.kind = Kind::Header;
        line.name = std::string(trimBlanksAndTabs(inner));
    } else if (first < text.size() && text[first] != ';') {
        size_t eq = text.find('=');
        if (eq != std::string::npos) {
            line.kind = Kind::Key;
            line.name = std::string(trimBlanksAndTabs(std::string_view(text).substr(0, eq)));
            line.valuePos = eq + 1;
        }
    }
    line.text = std::move(text);
    return line;
}

Doc parse(std::string_view content) {
    Doc doc;
    if (content.substr(0, kBom.size()) == kBom) {
        content.remove_prefix(kBom.size());
        doc.bom = true;
    }
    size_t pos = 0;
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        size_t end = nl == std::string_view::npos ? content.size() : nl;
        std::string_view raw = content.substr(pos, end - pos);
        size_t textSize = !raw.empty() && raw.back() == '\r' ? raw.size() - 1 : raw.size();
        size_t next = nl == std::string_view::npos ? content.size() : nl + 1;
        doc.lines.push_back(makeLine(std::string(raw.substr(0, textSize)),
                                     std::string(content.substr(pos + textSize, next - pos - textSize))));
        pos = next;
    }
    return doc;
}

std::string serialize(const Doc& doc) {
    std::string out(doc.bom ? kBom : std::string_view());
    for (const Line& line : doc.lines)
        out.append(line.text).append(line.eol);
    return out;
}

// The break of lines we add: that of the file's first broken line; CR LF for a
// file without one, as for a new file.
std::string lineBreakOf(const Doc& doc) {
    for (const Line& line : doc.lines)
        if (!line.eol.empty() && line.eol.back() == '\n')
            return line.eol;
    return "\r\n";
}

struct SectionRange {
    size_t header;
    size_t end;  // one past its last line
};

std::optional<SectionRange> findSection(const Doc& doc, std::string_view section) {
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        if (doc.lines[i].kind != Kind::Header || !namesMatch(doc.lines[i].name, section))
            continue;
        size_t end = i + 1;
        while (end < doc.lines.size() && doc.lines[end].kind != Kind::Header)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const Doc& doc, const SectionRange& range, std::string_view key) {
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (doc.lines[i].kind == Kind::Key && namesMatch(doc.lines[i].name, key))
            return i;
    return std::nullopt;
}

std::string cleanValue(std::string_view raw, size_t limit) {
    std::string_view v = trimBlanksAndTabs(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > limit)
        v = v.substr(0, limit);
    return std::string(v);
}

// ---- Changes ---------------------------------------------------------------

struct Op {
    enum class Type { Write, DeleteKey, DeleteSection, DeletePrefix } type;
    std::string section;
    std::string key;
    std::string value;
};

void insertLine(Doc& doc, size_t at, std::string text) {
    std::string eol = lineBreakOf(doc);
    if (at == doc.lines.size() && !doc.lines.empty()) {
        // The old last line gets its break; a lone CR becomes CR LF.
        std::string& last = doc.lines.back().eol;
        if (last.empty())
            last = eol;
        else if (last == "\r")
            last += '\n';
    }
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), makeLine(std::move(text), std::move(eol)));
}

void eraseSections(Doc& doc, const std::function<bool(const std::string&)>& match) {
    std::vector<Line> kept;
    bool dropping = false;
    for (auto& line : doc.lines) {
        if (line.kind == Kind::Header)
            dropping = match(line.name);
        if (!dropping)
            kept.push_back(std::move(line));
    }
    doc.lines = std::move(kept);
}

void apply(Doc& doc, const Op& op) {
    switch (op.type) {
    case Op::Type::Write: {
        auto range = findSection(doc, op.section);
        if (!range) {
            insertLine(doc, doc.lines.size(), "[" + op.section + "]");
            insertLine(doc, doc.lines.size(), op.key + "=" + op.value);
            return;
        }
        if (auto at = findKey(doc, *range, op.key)) {
            Line& line = doc.lines[*at];
            line = makeLine(line.text.substr(0, line.valuePos) + op.value, std::move(line.eol));
            return;
        }
        size_t after = range->header;
        for (size_t i = range->header + 1; i < range->end; ++i)
            if (doc.lines[i].kind == Kind::Key)
                after = i;
        insertLine(doc, after + 1, op.key + "=" + op.value);
        return;
    }
    case Op::Type::DeleteKey: {
        auto range = findSection(doc, op.section);
        if (!range)
            return;
        for (size_t i = range->end; i-- > range->header + 1;)
            if (doc.lines[i].kind == Kind::Key && namesMatch(doc.lines[i].name, op.key))
                doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
    case Op::Type::DeleteSection:
        eraseSections(doc, [&](const std::string& name) { return namesMatch(name, op.section); });
        return;
    case Op::Type::DeletePrefix:
        eraseSections(doc, [&](const std::string& name) {
            return name.size() >= op.section.size() && equalsNoCase(std::string_view(name).substr(0, op.section.size()), op.section);
        });
        return;
    }
}

// ---- Disk, cache and pending batches ----------------------------------------

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static Identity of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const Identity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct CacheEntry {
    Identity id;
    std::shared_ptr<const Doc> doc;
};

// A leaf lock: nothing is called while it is held.
std::mutex& cacheMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::unordered_map<std::string, CacheEntry>& cache() {
    static auto* c = new std::unordered_map<std::string, CacheEntry>;
    return *c;
}

const std::shared_ptr<const Doc>& emptyDoc() {
    static const auto* d = new std::shared_ptr<const Doc>(std::make_shared<Doc>());
    return *d;
}

bool readAll(int fd, std::string& out) {
    out.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void remember(const std::string& path, const Identity& id, std::shared_ptr<const Doc> doc) {
    std::lock_guard lock(cacheMutex());
    cache()[path] = CacheEntry{id, std::move(doc)};
}

void forget(const std::string& path) {
    std::lock_guard lock(cacheMutex());
    cache().erase(path);
}

// The file as it is on disk now; a missing or unreadable file reads as empty.
std::shared_ptr<const Doc> loadDisk(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return emptyDoc();
    {
        std::lock_guard lock(cacheMutex());
        auto it = cache().find(path);
        if (it != cache().end() && it->second.id == Identity::of(st))
            return it->second.doc;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return emptyDoc();
    std::string content;
    struct stat fst{};
    bool ok = ::fstat(fd, &fst) == 0 && readAll(fd, content);
    ::close(fd);
    if (!ok)
        return emptyDoc();
    auto doc = std::make_shared<const Doc>(parse(content));
    // Keyed by what was actually read; files are replaced by rename, never rewritten in place.
    remember(path, Identity::of(fst), doc);
    return doc;
}

struct Pending {
    std::vector<Op> ops;
    // What this thread's reads see: the disk's document with the ops applied,
    // worked out again only when the disk's document or the ops change.
    std::shared_ptr<const Doc> base;
    std::shared_ptr<const Doc> view;
    size_t applied = 0;
};

std::map<std::string, Pending>& pendingBatches() {
    thread_local std::map<std::string, Pending> batches;
    return batches;
}

std::shared_ptr<const Doc> current(const std::string& path) {
    auto doc = loadDisk(path);
    auto& batches = pendingBatches();
    auto it = batches.find(path);
    if (it == batches.end() || it->second.ops.empty())
        return doc;
    Pending& pending = it->second;
    if (pending.base != doc) {
        pending.base = doc;
        pending.view = doc;
        pending.applied = 0;
    }
    if (pending.applied < pending.ops.size()) {
        // Changed in place only while no reader holds it; the disk's document
        // is shared with the cache and other threads, and never changed.
        std::shared_ptr<Doc> target = pending.view == pending.base || pending.view.use_count() > 1
                                          ? std::make_shared<Doc>(*pending.view)
                                          : std::const_pointer_cast<Doc>(pending.view);
        for (; pending.applied < pending.ops.size(); ++pending.applied)
            apply(*target, pending.ops[pending.applied]);
        pending.view = std::move(target);
    }
    return pending.view;
}

std::mutex& failureMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
WriteFailureHandler& failureHandler() {
    static auto* h = new WriteFailureHandler;
    return *h;
}

bool failWrite(const std::string& path, const char* what) {
    const int error = errno;
    os::logWarning("ini", std::string("cannot write ") + path + ": " + what + " (errno " + std::to_string(error) + ")");
    WriteFailureHandler handler;
    {
        std::lock_guard lock(failureMutex());
        handler = failureHandler();
    }
    if (handler)
        handler(path, error);
    return false;
}

// Writers of this program hold a file's lock for one read-modify-write; a lock
// held longer belongs to another program, and the write fails rather than
// freezing the window that made it.
constexpr auto kLockPatience = std::chrono::seconds(2);

bool lockForWrite(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool onlyDeletes(const std::vector<Op>& ops) {
    for (const Op& op : ops)
        if (op.type == Op::Type::Write)
            return false;
    return true;
}

bool commitOps(const std::string& givenPath, const std::vector<Op>& ops) {
    if (ops.empty())
        return true;
    // Writes through a symbolic link to the file it names, as the platform's profile functions do.
    const std::string path = os::linkTarget(givenPath);
    const std::string dir = os::folderOf(path);
    for (;;) {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (onlyDeletes(ops))
                return true;
            if (!os::makeDirectories(dir))
                return failWrite(path, "no directory");
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        }
        if (fd < 0)
            return failWrite(path, "open");
        if (!lockForWrite(fd)) {
            ::close(fd);
            return failWrite(path, "lock");
        }
        struct stat locked{}, named{};
        if (::fstat(fd, &locked) != 0) {
            ::close(fd);
            return failWrite(path, "stat");
        }
        if (::stat(path.c_str(), &named) != 0 || named.st_dev != locked.st_dev || named.st_ino != locked.st_ino) {
            ::close(fd);  // replaced while we waited for the lock: take the new file
            continue;
        }
        std::string content;
        if (!readAll(fd, content)) {
            ::close(fd);
            return failWrite(path, "read");
        }
        auto doc = std::make_shared<Doc>(parse(content));
        for (const Op& op : ops)
            apply(*doc, op);
        std::string updated = serialize(*doc);
        if (updated == content) {
            // Nothing changes: the file stays as it is, and so does every reader's view of it.
            ::close(fd);
            return true;
        }

        std::string tmp = dir + "/.ini-XXXXXX";
        int tfd = ::mkostemp(tmp.data(), O_CLOEXEC);
        if (tfd < 0) {
            ::close(fd);
            return failWrite(path, "temporary file");
        }
        const bool ok = writeAll(tfd, updated) && ::fsync(tfd) == 0 && ::fchmod(tfd, locked.st_mode & 07777) == 0;
        if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
            ::close(tfd);
            ::unlink(tmp.c_str());
            ::close(fd);
            return failWrite(path, "replace");
        }
        // Taken after the rename, which changes the inode's ctime, so the next
        // read finds the cache entry valid.
        struct stat written{};
        const bool known = ::fstat(tfd, &written) == 0;
        ::close(tfd);
        os::syncFolder(dir);
        forget(givenPath);
        if (known)
            remember(path, Identity::of(written), std::move(doc));
        ::close(fd);
        return true;
    }
}

bool submit(const std::string& path, Op op) {
    auto& batches = pendingBatches();
    auto it = batches.find(path);
    if (it != batches.end()) {
        it->second.ops.push_back(std::move(op));
        return true;
    }
    return commitOps(path, {std::move(op)});
}

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

bool namesMatch(std::string_view a, std::string_view b) {
    return equalsNoCase(trimBlanksAndTabs(a), trimBlanksAndTabs(b));
}

std::string_view trimBlanksAndTabs(std::string_view text) {
    while (!text.empty() && isBlankOrTab(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankOrTab(text.back()))
        text.remove_suffix(1);
    return text;
}

File::File(std::string path) : m_path(std::move(path)) {}

std::optional<std::string> File::read(std::string_view section, std::string_view key, size_t limit) const {
    auto doc = current(m_path);
    auto range = findSection(*doc, section);
    if (!range)
        return std::nullopt;
    auto at = findKey(*doc, *range, key);
    if (!at)
        return std::nullopt;
    const Line& line = doc->lines[*at];
    return cleanValue(std::string_view(line.text).substr(line.valuePos), limit);
}

std::string File::readOr(std::string_view section, std::string_view key, const std::string& fallback,
                         size_t limit) const {
    auto value = read(section, key, limit);
    return value ? *value : fallback;
}

bool File::hasSection(std::string_view section) const { return findSection(*current(m_path), section).has_value(); }

std::vector<std::string> File::sectionNames() const {
    std::vector<std::string> names;
    // Held here: the document may be a batch's copy or a cache entry another write replaces.
    const auto doc = current(m_path);
    for (const Line& line : doc->lines)
        if (line.kind == Kind::Header)
            names.push_back(line.name);
    return names;
}

std::vector<std::string> File::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    auto doc = current(m_path);
    if (auto range = findSection(*doc, section))
        for (size_t i = range->header + 1; i < range->end; ++i)
            if (doc->lines[i].kind == Kind::Key)
                names.push_back(doc->lines[i].name);
    return names;
}

bool File::write(std::string_view section, std::string_view key, std::string_view value) {
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value)) {
        os::logWarning("ini", "refused a value holding a line break or NUL for " + m_path);
        return false;
    }
    // A name the line could not be read back by: the key's line would be a
    // header or a comment, or the header would end early.
    const std::string_view trimmedKey = trimBlanksAndTabs(key);
    if (section.empty() || key.empty() || key.find('=') != std::string_view::npos ||
        (!trimmedKey.empty() && (trimmedKey.front() == '[' || trimmedKey.front() == ';')) ||
        section.find(']') != std::string_view::npos)
        return false;
    return submit(m_path, Op{Op::Type::Write, std::string(section), std::string(key), std::string(value)});
}

bool File::deleteKey(std::string_view section, std::string_view key) {
    if (section.empty() || key.empty())
        return false;
    return submit(m_path, Op{Op::Type::DeleteKey, std::string(section), std::string(key), {}});
}

bool File::deleteSection(std::string_view section) {
    if (section.empty())
        return false;
    return submit(m_path, Op{Op::Type::DeleteSection, std::string(section), {}, {}});
}

bool File::deleteSectionsWithPrefix(std::string_view prefix) {
    if (prefix.empty())
        return false;
    return submit(m_path, Op{Op::Type::DeletePrefix, std::string(prefix), {}, {}});
}

Batch::Batch(const std::string& path) : m_path(path) {
    auto& batches = pendingBatches();
    m_outer = batches.find(path) == batches.end();
    if (m_outer)
        batches.emplace(path, Pending{});
}

WriteFailureHandler setWriteFailureHandler(WriteFailureHandler handler) {
    std::lock_guard lock(failureMutex());
    return std::exchange(failureHandler(), std::move(handler));
}

Batch::~Batch() { commit(); }

bool Batch::commit() {
    if (m_done || !m_outer)
        return true;
    m_done = true;
    auto& batches = pendingBatches();
    auto node = batches.extract(m_path);
    return commitOps(m_path, node.mapped().ops);
}

}  // namespace ini
