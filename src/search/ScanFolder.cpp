#include "ScanFolder.h"

#include "DeletionRisk.h"
#include "FileAttributes.h"
#include "MountedVolumes.h"
#include "PathParts.h"
#include "TypeExtensions.h"
#include "Utf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace {
// Found files travel to the owner in batches of at most this many, or at the end of a folder.
constexpr std::size_t kBatch = 64;

std::string NormalizedRoot(std::string root) {
    if (root.empty()) {
        return "/";
    }
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

TDateTime LocalTime(const Timestamp& t) {
    return UnixToLocalDateTime(t.seconds, t.nanoseconds);
}

bool IsUnreadableError(int error) {
    return error != 0 && error != ENOENT && error != ENOTDIR;
}

// Folder descriptors held open for the children of a folder at most; beyond this, a folder is
// opened below the root by its path (in pieces when long), so any depth stays within the
// process's descriptor limit.
constexpr int kMaxHeldFolderFds = 64;

// One character from `s` at `at` (a UTF-8 sequence, or a lone byte where the text is not
// UTF-8), and `at` moved past it.
std::uint32_t TakeChar(std::string_view s, std::size_t& at) {
    const std::string_view rest = s.substr(at);
    const std::size_t length = Utf8SequenceLength(rest);
    if (length == 0) {
        ++at;
        return static_cast<unsigned char>(rest.front());
    }
    at += length;
    return DecodeUtf8Sequence(rest, length);
}

// The class `[...]` that starts at `p` in `pattern`: false when it is not closed (the "[" is
// then a literal); else `end` is past its "]" and `matched` tells whether `c` is in it.
bool MatchClass(std::string_view pattern, std::size_t p, std::uint32_t c, std::size_t& end,
                bool& matched) {
    std::size_t at = p + 1;
    const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
    if (negated) {
        ++at;
    }
    bool in = false;
    bool first = true;
    while (at < pattern.size() && (first || pattern[at] != ']')) {
        first = false;
        if (pattern[at] == '\\' && at + 1 < pattern.size()) {
            ++at;
        }
        const std::uint32_t low = TakeChar(pattern, at);
        std::uint32_t high = low;
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            ++at;
            if (pattern[at] == '\\' && at + 1 < pattern.size()) {
                ++at;
            }
            high = TakeChar(pattern, at);
        }
        in = in || (low <= c && c <= high);
    }
    if (at >= pattern.size()) {
        return false;
    }
    end = at + 1;
    matched = in != negated;
    return true;
}

// One path segment (no "/") against one glob segment. Backtracks only to the last "*", which
// is enough where "*" cannot cross a separator: linear in practice, and allocates nothing.
bool MatchSegment(std::string_view pattern, std::string_view text) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starP = kNone;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            if (pattern[p] == '*') {
                while (p < pattern.size() && pattern[p] == '*') {
                    ++p;
                }
                starP = p;
                starT = t;
                continue;
            }
            std::size_t nextT = t;
            const std::uint32_t c = TakeChar(text, nextT);
            std::size_t nextP = p;
            bool ok = false;
            if (pattern[p] == '?') {
                ok = true;
                nextP = p + 1;
            } else if (pattern[p] != '[' || !MatchClass(pattern, p, c, nextP, ok)) {
                if (pattern[p] == '\\' && p + 1 < pattern.size()) {
                    ++nextP;
                }
                ok = TakeChar(pattern, nextP) == c;
            }
            if (ok) {
                p = nextP;
                t = nextT;
                continue;
            }
        }
        if (starP == kNone) {
            return false;
        }
        (void)TakeChar(text, starT); // the last "*" takes one character more
        p = starP;
        t = starT;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The path `folder` + "/" + `name` a segment at a time, without joining them.
struct PathCursor {
    std::string_view folder;
    std::string_view name;
    bool nameLeft = true;

    bool next(std::string_view& segment) {
        if (!folder.empty()) {
            const std::size_t slash = folder.find('/');
            segment = folder.substr(0, slash);
            folder =
                slash == std::string_view::npos ? std::string_view() : folder.substr(slash + 1);
            return true;
        }
        if (nameLeft) {
            nameLeft = false;
            segment = name;
            return true;
        }
        return false;
    }
};

bool MatchPath(const std::vector<std::string>& segments, std::size_t at, PathCursor path) {
    if (at == segments.size()) {
        std::string_view rest;
        return !path.next(rest);
    }
    if (segments[at] == "**") {
        if (at + 1 == segments.size()) {
            return true;
        }
        // Any number of folders, tried from none up; a loop, not a recursion, for deep paths.
        std::string_view skipped;
        do {
            if (MatchPath(segments, at + 1, path)) {
                return true;
            }
        } while (path.next(skipped));
        return false;
    }
    std::string_view segment;
    return path.next(segment) && MatchSegment(segments[at], segment) &&
           MatchPath(segments, at + 1, path);
}

// `{a,b}` alternatives spelt out ("x{a,b}y" gives "xay" and "xby"), nested ones too; a "{"
// without its "}" stays as it is. At most kMaxAlternatives results, against patterns that
// would multiply without end.
constexpr std::size_t kMaxAlternatives = 1024;

void ExpandBraces(const std::string& pattern, std::vector<std::string>& out) {
    std::size_t open = std::string::npos;
    std::size_t close = std::string::npos;
    std::vector<std::size_t> commas;
    int depth = 0;
    for (std::size_t i = 0; i < pattern.size() && close == std::string::npos; ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            if (depth++ == 0) {
                open = i;
                commas.clear();
            }
        } else if (c == '}' && depth > 0) {
            if (--depth == 0) {
                close = i;
            }
        } else if (c == ',' && depth == 1) {
            commas.push_back(i);
        }
    }
    if (close == std::string::npos) {
        if (out.size() < kMaxAlternatives) {
            out.push_back(pattern);
        }
        return;
    }
    const std::string head = pattern.substr(0, open);
    const std::string tail = pattern.substr(close + 1);
    std::size_t from = open + 1;
    commas.push_back(close);
    for (std::size_t comma : commas) {
        ExpandBraces(head + pattern.substr(from, comma - from) + tail, out);
        from = comma + 1;
    }
}
} // namespace

ExcludeRules::ExcludeRules(const std::vector<std::string>& patterns) {
    for (const std::string& text : patterns) {
        std::string_view pattern = text;
        Rule rule;
        if (pattern.size() > 1 && pattern.back() == '/') {
            rule.foldersOnly = true;
            pattern.remove_suffix(1);
        }
        // A "/" anywhere but at the end ties the pattern to the root; a leading one does
        // nothing else.
        rule.pathRule = pattern.find('/') != std::string_view::npos;
        if (!pattern.empty() && pattern.front() == '/') {
            pattern.remove_prefix(1);
        }
        if (pattern.empty()) {
            continue;
        }
        std::vector<std::string> alternatives;
        ExpandBraces(std::string(pattern), alternatives);
        for (const std::string& alternative : alternatives) {
            Rule r = rule;
            if (!r.pathRule) {
                r.segments.push_back(alternative);
            } else {
                std::string_view rest = alternative;
                while (!rest.empty()) {
                    const std::size_t slash = rest.find('/');
                    if (slash != 0) {
                        r.segments.emplace_back(rest.substr(0, slash));
                    }
                    rest = slash == std::string_view::npos ? std::string_view()
                                                           : rest.substr(slash + 1);
                }
                // "a/**" is what is inside a, not a itself.
                if (r.segments.size() > 1 && r.segments.back() == "**") {
                    r.segments.emplace_back("*");
                }
            }
            if (!r.segments.empty()) {
                m_rules.push_back(std::move(r));
            }
        }
    }
}

bool ExcludeRules::excludes(std::string_view folderBelowRoot, std::string_view name,
                            bool isFolder) const {
    for (const Rule& rule : m_rules) {
        if (rule.foldersOnly && !isFolder) {
            continue;
        }
        if (rule.pathRule ? MatchPath(rule.segments, 0, PathCursor{folderBelowRoot, name})
                          : MatchSegment(rule.segments.front(), name)) {
            return true;
        }
    }
    return false;
}

std::string GlobEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ']' || c == '{' || c == '}') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::vector<std::string> ExcludesForRoot(const std::vector<std::string>& entries,
                                         const std::string& root) {
    std::vector<std::string> bases{NormalizedRoot(root)};
    if (auto real = RealPath(bases.front())) {
        bases.push_back(std::move(*real));
    }
    for (std::size_t i = 0, n = bases.size(); i < n; ++i) {
        bases.push_back(GlobEscaped(bases[i])); // a picked folder's path is stored escaped
    }
    std::vector<std::string> patterns;
    for (const std::string& entry : entries) {
        if (entry.empty() || entry.front() != '/') {
            if (!entry.empty()) {
                patterns.push_back(entry);
            }
            continue;
        }
        const bool foldersOnly = entry.size() > 1 && entry.back() == '/';
        const std::string folder = NormalizedRoot(entry);
        for (const std::string& base : bases) {
            std::string below;
            if (base == "/") {
                below = folder.substr(1);
            } else if (folder.size() > base.size() && folder.starts_with(base) &&
                       folder[base.size()] == '/') {
                below = folder.substr(base.size() + 1);
            }
            if (!below.empty()) {
                patterns.push_back("/" + below + (foldersOnly ? "/" : ""));
                break;
            }
        }
    }
    return patterns;
}

// A folder with subfolders still waiting to be read, for the loop check: the chain of parents
// is the path from the root. A node lives while anything below it waits.
struct FolderNode {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::shared_ptr<FolderNode> parent;

    FolderNode() = default;
    FolderNode(const FolderNode&) = delete;
    FolderNode& operator=(const FolderNode&) = delete;
    ~FolderNode() {
        // Let go of the ancestors one at a time: a chain thousands of folders deep must not
        // unwind through as many nested destructors.
        std::shared_ptr<FolderNode> up = std::move(parent);
        while (up && up.use_count() == 1) {
            std::shared_ptr<FolderNode> next = std::move(up->parent);
            up = std::move(next);
        }
    }
};

// A read folder as its waiting subfolders see it: its place in the chain of folders, and its
// open descriptor while one is held, which each of them opens relative to. It goes (and the
// descriptor closes) once the last of them has been read; the node stays while anything
// below it waits.
struct ParentFolder {
    std::shared_ptr<FolderNode> node;
    int fd = -1;
    std::atomic<int>* heldFds = nullptr;

    ParentFolder() = default;
    ParentFolder(const ParentFolder&) = delete;
    ParentFolder& operator=(const ParentFolder&) = delete;
    ~ParentFolder() {
        if (fd >= 0) {
            ::close(fd);
            heldFds->fetch_sub(1, std::memory_order_relaxed);
        }
    }
};

int DefaultScanJobs() {
    // Enough requests in flight to keep a cold disk busy; on a warm cache the extra threads
    // cost little because nearly all the time is spent in system calls.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp(cores * 4, 4u, 16u));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path.append(name);
    return path;
}

std::vector<std::string> MountsBelowRoot(const std::string& root, const std::string& realRoot,
                                         const std::vector<std::string>& mountPoints) {
    std::vector<std::string> below;
    for (const std::string& mp : mountPoints) {
        if (realRoot == "/" && mp.size() > 1 && mp[0] == '/') {
            below.push_back(JoinPath(root, mp.substr(1)));
        } else if (mp.size() > realRoot.size() && mp.starts_with(realRoot) &&
                   mp[realRoot.size()] == '/') {
            below.push_back(JoinPath(root, mp.substr(realRoot.size() + 1)));
        }
    }
    return below;
}

FolderScan::FolderScan(ScanOptions options)
    : m_options(std::move(options)), m_root(NormalizedRoot(m_options.root)),
      m_excludes(m_options.excludes) {
    if (!m_options.now) {
        m_options.now = NowLocal;
    }
}

FolderScan::~FolderScan() {
    stop();
    wait();
    if (m_rootFd >= 0) {
        ::close(m_rootFd);
    }
}

bool FolderScan::start() {
    {
        DirectoryReader root(m_root, true);
        if (!root.isOpen()) {
            m_rootError = root.error();
            return false;
        }
        EntryStatus self;
        if (root.selfStatus(self)) {
            m_rootDevice = self.device;
        } else {
            m_options.oneFileSystem = false; // no device to compare with: nothing is left out
        }
        m_rootFd = root.release();
    }
    if (auto real = RealPath(m_root)) {
        m_realRoot = std::move(*real);
    }
    // Pseudo file systems mounted below the root, as paths of this walk.
    if (m_options.searchInSubfolders && !m_realRoot.empty()) {
        const auto mounts =
            m_options.pseudoMountPoints ? m_options.pseudoMountPoints() : PseudoMountPoints();
        for (std::string& path : MountsBelowRoot(m_root, m_realRoot, mounts)) {
            m_skippedMounts.insert(std::move(path));
        }
    }
    if (m_options.analyze) {
        m_swapFiles = ActiveSwapFiles();
    }
    // One "now" for the whole walk: files are judged by the same day however long it takes.
    m_now = m_options.now();
    const int jobs = m_options.jobs > 0 ? m_options.jobs : DefaultScanJobs();
    std::lock_guard lock(m_mutex);
    m_pending.push_back({m_root, nullptr});
    // Each worker is counted only once it exists, so that a thread the system refuses never
    // leaves the walk waiting for a worker that will not end it.
    for (int i = 0; i < jobs; ++i) {
        try {
            std::thread t = m_options.makeThread ? m_options.makeThread([this] { worker(); })
                                                 : std::thread([this] { worker(); });
            m_threads.push_back(std::move(t));
            ++m_running;
        } catch (const std::system_error& e) {
            if (m_running > 0) {
                break; // the workers made walk the whole tree between them
            }
            m_pending.clear();
            m_rootError = e.code().value() != 0 ? e.code().value() : EAGAIN;
            return false;
        }
    }
    return true;
}

void FolderScan::stop() {
    m_stop.store(true, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    m_workReady.notify_all();
}

bool FolderScan::isFinished() const {
    std::lock_guard lock(m_mutex);
    return m_running == 0;
}

void FolderScan::wait() {
    for (std::thread& t : m_threads) {
        if (t.joinable()) {
            t.join();
        }
    }
}

std::vector<FileInfo> FolderScan::takeFound(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_foundReady.wait_for(lock, timeout, [this] { return !m_found.empty() || m_running == 0; });
    std::vector<FileInfo> batch;
    batch.swap(m_found);
    return batch;
}

std::vector<std::string> FolderScan::unreadableFolders() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    paths.reserve(m_unreadable.size());
    for (const UnreadableFolder& u : m_unreadable) {
        paths.push_back(u.path);
    }
    return paths;
}

std::vector<UnreadableFolder> FolderScan::unreadableFoldersWithReasons() const {
    std::lock_guard lock(m_mutex);
    return m_unreadable;
}

std::int64_t FolderScan::unreadableCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(m_unreadable.size());
}

std::int64_t FolderScan::unreadableEntryCount() const {
    return m_unreadableEntries.load(std::memory_order_relaxed);
}

std::vector<std::string> FolderScan::loopFolders() const {
    std::lock_guard lock(m_mutex);
    return m_loops;
}

ScanProgress FolderScan::progress() const {
    std::lock_guard lock(m_mutex);
    return {m_entriesSeen.load(std::memory_order_relaxed),
            m_foldersRead.load(std::memory_order_relaxed), m_currentFolder};
}

void FolderScan::worker() {
    // Walkers yield to the thread that owns the scan (a window must stay responsive); with
    // nothing else to run they take the cores all the same.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    std::vector<PendingFolder> subfolders;
    std::vector<FileInfo> found;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workReady.wait(lock, [this] { return m_stop || !m_pending.empty() || m_busy == 0; });
        if (m_stop || m_pending.empty()) {
            break;
        }
        PendingFolder folder = std::move(m_pending.back());
        m_pending.pop_back();
        m_currentFolder = folder.path;
        ++m_busy;
        lock.unlock();

        if (m_options.beforeFolder) {
            m_options.beforeFolder(folder.path);
        }
        readFolder(folder, subfolders, found);
        flushFound(found);
        folder.parent.reset(); // outside the lock: it may close a descriptor

        lock.lock();
        --m_busy;
        // Pushed in reverse so that the first subfolder is read next.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
            m_pending.push_back(std::move(*it));
        }
        subfolders.clear();
        if (!m_pending.empty() || m_busy == 0) {
            m_workReady.notify_all();
        }
    }
    if (--m_running == 0) {
        m_currentFolder.clear();
        m_foundReady.notify_all();
        m_workReady.notify_all();
        lock.unlock();
        if (m_options.finished) {
            m_options.finished();
        }
        return;
    }
    m_workReady.notify_all();
}

int FolderScan::openFolder(const PendingFolder& folder) const {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    if (folder.parent == nullptr) {
        return ::openat(m_rootFd, ".", kFlags); // the root, opened again for its own offset
    }
    if (folder.parent->fd >= 0) {
        const auto slash = folder.path.find_last_of('/');
        return ::openat(folder.parent->fd, folder.path.c_str() + slash + 1, kFlags);
    }
    const std::size_t skip = m_root == "/" ? 1 : m_root.size() + 1;
    return OpenAtAnyLength(m_rootFd, std::string_view(folder.path).substr(skip), kFlags);
}

bool FolderScan::isOwnAncestor(const EntryStatus& self, const FolderNode* parent) const {
    // Only a mount root can repeat an ancestor (Linux has no hard links to folders); where the
    // kernel does not say, every folder is checked.
    if (self.mountRootKnown && !self.mountRoot) {
        return false;
    }
    for (const FolderNode* up = parent; up != nullptr; up = up->parent.get()) {
        if (up->inode == self.inode && up->device == self.device) {
            return true;
        }
    }
    return false;
}

void FolderScan::readFolder(const PendingFolder& folder, std::vector<PendingFolder>& subfolders,
                            std::vector<FileInfo>& found) {
    const int fd = openFolder(folder);
    DirectoryReader reader(fd);
    if (!reader.isOpen()) {
        if (IsUnreadableError(reader.error())) {
            markUnreadable(folder.path, reader.error());
        }
        return;
    }
    EntryStatus self;
    const bool knowSelf = reader.selfStatus(self);
    if (knowSelf && folder.parent != nullptr && isOwnAncestor(self, folder.parent->node.get())) {
        markLoop(folder.path);
        return;
    }
    m_foldersRead.fetch_add(1, std::memory_order_relaxed);
    const std::size_t firstSubfolder = subfolders.size();
    std::int64_t seen = 0;
    bool entryFailed = false;
    int entryError = 0;
    std::string_view name;
    EntryKind kind{};
    EntryStatus st;
    const std::string_view below = belowRoot(folder.path);
    const auto statusFailed = [&] {
        if (errno != ENOENT) { // gone since the folder was listed: nothing to count
            m_unreadableEntries.fetch_add(1, std::memory_order_relaxed);
            entryFailed = true;
            entryError = errno;
        }
    };
    while (!m_stop.load(std::memory_order_relaxed) && reader.next(name, kind)) {
        ++seen;
        bool statusRead = false;
        if (kind == EntryKind::Unknown) {
            if (!reader.status(name.data(), st)) {
                statusFailed();
                continue;
            }
            kind = st.kind;
            statusRead = true;
        }
        if (kind == EntryKind::Directory) {
            if (m_options.searchInSubfolders && entersFolder(reader, below, name, st, statusRead)) {
                std::string path = JoinPath(folder.path, name);
                if (m_skippedMounts.empty() || !m_skippedMounts.contains(path)) {
                    subfolders.push_back({std::move(path), nullptr});
                }
            }
            continue;
        }
        if (kind != EntryKind::File) {
            continue; // links, devices, sockets and fifos hold no content of their own
        }
        if (!statusRead && !reader.status(name.data(), st)) {
            statusFailed();
            continue;
        }
        if (st.kind != EntryKind::File || st.size < m_options.minSizeBytes) {
            continue;
        }
        if (!m_excludes.empty() && m_excludes.excludes(below, name, false)) {
            continue;
        }
        const TDateTime created = LocalTime(CreationStamp(st));
        const TDateTime accessed = LocalTime(st.access);
        const TDateTime modified = LocalTime(st.modification);
        if (m_options.dateFilters.anyOn() &&
            !PassesDateFilters(created, modified, accessed, m_options.dateFilters, m_now)) {
            continue;
        }
        found.push_back(
            makeRecord(folder.path, reader.fd(), name, st, created, accessed, modified));
        if (found.size() >= kBatch) {
            flushFound(found);
        }
    }
    if (IsUnreadableError(reader.error()) || entryFailed) {
        markUnreadable(folder.path,
                       IsUnreadableError(reader.error()) ? reader.error() : entryError);
    }
    m_entriesSeen.fetch_add(seen, std::memory_order_relaxed);
    if (subfolders.size() == firstSubfolder) {
        return;
    }
    auto node = std::make_shared<FolderNode>();
    node->device = knowSelf ? self.device : 0;
    node->inode = knowSelf ? self.inode : 0;
    node->parent = folder.parent != nullptr ? folder.parent->node : nullptr;
    auto parent = std::make_shared<ParentFolder>();
    parent->node = std::move(node);
    if (m_heldFolderFds.fetch_add(1, std::memory_order_relaxed) < kMaxHeldFolderFds) {
        parent->fd = reader.release();
        parent->heldFds = &m_heldFolderFds;
    } else {
        m_heldFolderFds.fetch_sub(1, std::memory_order_relaxed);
    }
    for (std::size_t i = firstSubfolder; i < subfolders.size(); ++i) {
        subfolders[i].parent = parent;
    }
}

std::string_view FolderScan::belowRoot(std::string_view path) const {
    const std::size_t skip = m_root == "/" ? 1 : m_root.size() + 1;
    return path.size() > skip ? path.substr(skip) : std::string_view();
}

bool FolderScan::entersFolder(const DirectoryReader& reader, std::string_view below,
                              std::string_view name, EntryStatus& st, bool statusRead) const {
    if (!m_excludes.empty() && m_excludes.excludes(below, name, true)) {
        return false;
    }
    if (!m_options.oneFileSystem) {
        return true;
    }
    // Asked before the folder is opened: the root of another file system is not even opened
    // (no automount is set off, a dead network share does not hold the walk).
    if (!statusRead && !reader.status(name.data(), st)) {
        return errno != ENOENT; // opening it tells what is wrong, and counts it
    }
    return st.device == m_rootDevice;
}

FileInfo FolderScan::makeRecord(const std::string& folder, int folderFd, std::string_view name,
                                const EntryStatus& st, TDateTime created, TDateTime accessed,
                                TDateTime modified) const {
    std::string fullPath = JoinPath(folder, name);
    const std::string ext = LowerAscii(ExtensionOf(name));
    std::uint8_t risk = NotAnalysed;
    if (m_options.analyze) {
        // Attributes through the open folder: a path too long for the system is no reason to
        // call a file's attributes unreadable.
        risk = DeletionRiskScoreOf(resolvedPath(fullPath),
                                   ReadFileAttributesAt(folderFd, name.data(), st), m_swapFiles);
    }
    const std::int32_t icon =
        m_options.findExtensionIcon ? m_options.findExtensionIcon(ext) : NoIcon;
    FileInfo record(std::move(fullPath), std::string(name), st.size, TypeClassOf(ext), icon, risk,
                    created, accessed, modified);
    record.Device = st.device;
    record.Inode = st.inode;
    record.ModifiedSeconds = st.modification.seconds;
    record.ModifiedNanoseconds = st.modification.nanoseconds;
    record.SizeOnDisk = st.allocated;
    return record;
}

std::string FolderScan::resolvedPath(const std::string& path) const {
    // Below the root the walk follows no link, so only the root needs resolving.
    if (m_realRoot.empty() || m_realRoot == m_root) {
        return path;
    }
    const std::string_view below = std::string_view(path).substr(m_root == "/" ? 0 : m_root.size());
    return m_realRoot == "/" ? std::string(below) : m_realRoot + std::string(below);
}

void FolderScan::flushFound(std::vector<FileInfo>& found) {
    if (found.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_found.empty()) {
        m_found.swap(found);
    } else {
        std::move(found.begin(), found.end(), std::back_inserter(m_found));
        found.clear();
    }
    m_foundReady.notify_all();
}

void FolderScan::markUnreadable(const std::string& folder, int error) {
    std::lock_guard lock(m_mutex);
    m_unreadable.push_back({folder, error});
}

void FolderScan::markLoop(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_loops.push_back(folder);
}
