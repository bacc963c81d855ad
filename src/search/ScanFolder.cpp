#include "ScanFolder.h"

#include "DeletionRisk.h"
#include "FileAttributes.h"
#include "MountedVolumes.h"
#include "PathParts.h"
#include "TypeExtensions.h"
#include "UniqueFd.h"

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

// Names a folder's reader examines itself before it hands any to other workers, and the size
// of each batch handed off: big enough that the hand-over costs little beside the statx calls.
constexpr std::size_t kHandOffBatch = 4096;

// Status of the folder `below` the open root `rootFd` ("" for the root), a path of any length.
bool StatusBelow(int rootFd, std::string_view below, EntryStatus& st) {
    if (below.size() < PATH_MAX) {
        return StatusAt(rootFd, below.empty() ? "." : std::string(below).c_str(), st);
    }
    const std::size_t slash = below.rfind('/');
    const UniqueFd dir(
        OpenAtAnyLength(rootFd, below.substr(0, slash), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return dir && StatusAt(dir.get(), std::string(below.substr(slash + 1)).c_str(), st);
}
} // namespace

// A folder with subfolders still waiting to be read, for the loop check: the chain of parents
// is the path from the root. A node lives while anything below it waits.
struct FolderNode {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // False for a folder opened on its parent's mount without being examined: the loop check
    // reads it by its path in the rare case a mount root is met below it.
    bool known = false;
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

struct FolderScan::SplitFolder {
    explicit SplitFolder(FolderRead& r) : read(r) {}

    FolderRead& read; // the reading thread's: the folder, its reader, its path below the root
    // Guarded by m_mutex: batches queued or being examined elsewhere, and what they found
    // that belongs to the folder.
    int handedOff = 0;
    bool entryFailed = false;
    int entryError = 0;
    std::vector<PendingFolder> subfolders;
};

struct FolderScan::EntryBatch {
    SplitFolder* split = nullptr;
    std::string names; // each followed by its NUL, for statx
    std::vector<std::uint32_t> starts;
    std::vector<EntryKind> kinds;

    void add(std::string_view name, EntryKind kind) {
        starts.push_back(static_cast<std::uint32_t>(names.size()));
        names.append(name);
        names.push_back('\0');
        kinds.push_back(kind);
    }
    void clear() {
        names.clear();
        starts.clear();
        kinds.clear();
    }
    [[nodiscard]] std::size_t size() const { return kinds.size(); }
    [[nodiscard]] std::string_view name(std::size_t i) const {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : names.size() - 1;
        return std::string_view(names).substr(starts[i], end - starts[i]);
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
        m_knowRoot = root.selfStatus(m_rootStatus);
        if (m_knowRoot) {
            m_rootDevice = m_rootStatus.device;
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

FoundBatch FolderScan::takeFound(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    m_foundReady.wait_for(lock, timeout, [this] { return !m_found.empty() || m_running == 0; });
    FoundBatch batch;
    std::swap(batch, m_found);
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
    FoundBatch found;
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_workReady.wait(lock, [this] {
            return m_stop || !m_entryBatches.empty() || !m_pending.empty() || m_busy == 0;
        });
        --m_idle;
        if (m_stop) {
            break; // batches still queued go back to their readers
        }
        if (!m_entryBatches.empty()) {
            // A reader waits for these: they come before any folder.
            std::unique_ptr<EntryBatch> batch = std::move(m_entryBatches.front());
            m_entryBatches.erase(m_entryBatches.begin());
            lock.unlock();
            examineHandedOff(*batch, found);
            lock.lock();
            continue;
        }
        if (m_pending.empty()) {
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

FolderScan::OpenedFolder FolderScan::openFolder(const PendingFolder& folder) const {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    OpenedFolder opened;
    if (folder.parent == nullptr) {
        opened.fd = ::openat(m_rootFd, ".", kFlags); // the root, opened again for its own offset
        opened.self = m_rootStatus;
        opened.knowSelf = m_knowRoot;
        return opened;
    }
    if (folder.parent->fd >= 0) {
        const int parentFd = folder.parent->fd;
        const char* name = folder.path.c_str() + folder.path.find_last_of('/') + 1;
        bool checked = false;
        opened.fd = OpenOnSameMount(parentFd, name, kFlags, checked);
        if (checked && (opened.fd >= 0 || errno != EXDEV)) {
            opened.onParentMount = true; // nothing to examine: no statx for the common case
            return opened;
        }
        if (checked) {
            // A mount point, perhaps mounted since its parent was listed: the name now shows
            // the mounted root, which is judged before it is opened.
            if (!StatusAt(parentFd, name, opened.self)) {
                return opened;
            }
            opened.knowSelf = true;
            if (m_options.oneFileSystem && opened.self.device != m_rootDevice) {
                errno = 0; // left out, as if never listed
                return opened;
            }
            opened.fd = ::openat(parentFd, name, kFlags);
            return opened;
        }
    } else {
        const std::size_t skip = m_root == "/" ? 1 : m_root.size() + 1;
        opened.fd = OpenAtAnyLength(m_rootFd, std::string_view(folder.path).substr(skip), kFlags);
    }
    // Opened by a way that may cross a mount: the folder examines itself.
    if (opened.fd >= 0 && StatusAt(opened.fd, "", opened.self)) {
        opened.knowSelf = true;
    }
    return opened;
}

bool FolderScan::isOwnAncestor(const EntryStatus& self, const PendingFolder& folder) const {
    // Only a mount root can repeat an ancestor (Linux has no hard links to folders); where the
    // kernel does not say, every folder is checked.
    if (self.mountRootKnown && !self.mountRoot) {
        return false;
    }
    std::string_view below = belowRoot(folder.path);
    for (const FolderNode* up = folder.parent->node.get(); up != nullptr; up = up->parent.get()) {
        const std::size_t slash = below.rfind('/');
        below = slash == std::string_view::npos ? std::string_view() : below.substr(0, slash);
        std::uint64_t device = up->device;
        std::uint64_t inode = up->inode;
        if (!up->known) {
            // Read now by its path: mount roots are few, so this stays rare.
            EntryStatus st;
            if (!StatusBelow(m_rootFd, below, st)) {
                continue;
            }
            device = st.device;
            inode = st.inode;
        }
        if (inode == self.inode && device == self.device) {
            return true;
        }
    }
    return false;
}

void FolderScan::readFolder(const PendingFolder& folder, std::vector<PendingFolder>& subfolders,
                            FoundBatch& found) {
    const OpenedFolder opened = openFolder(folder);
    DirectoryReader reader(opened.fd);
    if (!reader.isOpen()) {
        if (IsUnreadableError(reader.error())) {
            markUnreadable(folder.path, reader.error());
        }
        return;
    }
    if (!opened.onParentMount && opened.knowSelf && folder.parent != nullptr &&
        isOwnAncestor(opened.self, folder)) {
        markLoop(folder.path);
        return;
    }
    m_foldersRead.fetch_add(1, std::memory_order_relaxed);
    const std::size_t firstSubfolder = subfolders.size();
    FolderRead read{folder, reader, belowRoot(folder.path)};
    readEntries(read, subfolders, found);
    if (IsUnreadableError(reader.error()) || read.entryFailed) {
        markUnreadable(folder.path,
                       IsUnreadableError(reader.error()) ? reader.error() : read.entryError);
    }
    if (subfolders.size() != firstSubfolder) {
        shareWithSubfolders(folder, reader, opened.knowSelf ? &opened.self : nullptr, subfolders,
                            firstSubfolder);
    }
}

void FolderScan::readEntries(FolderRead& read, std::vector<PendingFolder>& subfolders,
                             FoundBatch& found) {
    std::int64_t seen = 0;
    std::string_view name;
    EntryKind kind{};
    EntryStatus st;
    SplitFolder split{read};
    std::unique_ptr<EntryBatch> batch;
    while (!m_stop.load(std::memory_order_relaxed) && read.reader.next(name, kind)) {
        ++seen;
        if (static_cast<std::size_t>(seen) <= kHandOffBatch) {
            examineEntry(read, name, kind, st, subfolders, found);
            continue;
        }
        if (batch == nullptr) {
            batch = std::make_unique<EntryBatch>();
            batch->split = &split;
        }
        batch->add(name, kind);
        if (batch->size() == kHandOffBatch && !handOff(batch)) {
            examineBatch(read, *batch, subfolders, found);
            batch->clear();
        }
    }
    m_entriesSeen.fetch_add(seen, std::memory_order_relaxed);
    if (batch != nullptr) {
        examineBatch(read, *batch, subfolders, found);
    }
    finishSplit(split, subfolders, found);
}

void FolderScan::examineEntry(FolderRead& read, std::string_view name, EntryKind kind,
                              EntryStatus& st, std::vector<PendingFolder>& subfolders,
                              FoundBatch& found) {
    bool statusRead = false;
    if (kind == EntryKind::Unknown) {
        if (!read.reader.status(name.data(), st)) {
            entryStatusFailed(read);
            return;
        }
        kind = st.kind;
        statusRead = true;
    }
    // Links, devices, sockets and fifos hold no content of their own.
    if (kind == EntryKind::Directory) {
        addSubfolder(read, name, st, statusRead, subfolders);
    } else if (kind == EntryKind::File) {
        addFileRecord(read, name, st, statusRead, found);
        if (found.size() >= kBatch) {
            flushFound(found);
        }
    }
}

void FolderScan::examineBatch(FolderRead& read, const EntryBatch& batch,
                              std::vector<PendingFolder>& subfolders, FoundBatch& found) {
    EntryStatus st;
    for (std::size_t i = 0; i < batch.size() && !m_stop.load(std::memory_order_relaxed); ++i) {
        examineEntry(read, batch.name(i), batch.kinds[i], st, subfolders, found);
    }
}

bool FolderScan::handOff(std::unique_ptr<EntryBatch>& batch) {
    std::lock_guard lock(m_mutex);
    if (m_entryBatches.size() >= static_cast<std::size_t>(m_idle)) {
        return false;
    }
    ++batch->split->handedOff;
    m_entryBatches.push_back(std::move(batch));
    m_workReady.notify_one();
    return true;
}

void FolderScan::examineHandedOff(EntryBatch& batch, FoundBatch& found) {
    SplitFolder& split = *batch.split;
    // The reader's descriptor stays open until this batch is done: its reader waits for it.
    FolderRead read{split.read.folder, split.read.reader, split.read.below};
    std::vector<PendingFolder> subfolders;
    examineBatch(read, batch, subfolders, found);
    flushFound(found);
    std::lock_guard lock(m_mutex);
    if (read.entryFailed) {
        split.entryFailed = true;
        split.entryError = read.entryError;
    }
    std::move(subfolders.begin(), subfolders.end(), std::back_inserter(split.subfolders));
    if (--split.handedOff == 0) {
        m_batchDone.notify_all();
    }
}

void FolderScan::finishSplit(SplitFolder& split, std::vector<PendingFolder>& subfolders,
                             FoundBatch& found) {
    std::vector<std::unique_ptr<EntryBatch>> untaken;
    std::unique_lock lock(m_mutex);
    const auto own = std::stable_partition(
        m_entryBatches.begin(), m_entryBatches.end(),
        [&](const std::unique_ptr<EntryBatch>& b) { return b->split != &split; });
    std::move(own, m_entryBatches.end(), std::back_inserter(untaken));
    m_entryBatches.erase(own, m_entryBatches.end());
    split.handedOff -= static_cast<int>(untaken.size());
    lock.unlock();
    for (const auto& batch : untaken) {
        examineBatch(split.read, *batch, subfolders, found); // nothing after stop()
    }
    lock.lock();
    m_batchDone.wait(lock, [&] { return split.handedOff == 0; });
    if (split.entryFailed) {
        split.read.entryFailed = true;
        split.read.entryError = split.entryError;
    }
    std::move(split.subfolders.begin(), split.subfolders.end(), std::back_inserter(subfolders));
}

void FolderScan::addSubfolder(const FolderRead& read, std::string_view name, EntryStatus& st,
                              bool statusRead, std::vector<PendingFolder>& subfolders) const {
    if (!m_options.searchInSubfolders ||
        !entersFolder(read.reader, read.below, name, st, statusRead)) {
        return;
    }
    std::string path = JoinPath(read.folder.path, name);
    if (m_skippedMounts.empty() || !m_skippedMounts.contains(path)) {
        subfolders.push_back({std::move(path), nullptr});
    }
}

void FolderScan::addFileRecord(FolderRead& read, std::string_view name, EntryStatus& st,
                               bool statusRead, FoundBatch& found) {
    if (!statusRead && !read.reader.status(name.data(), st)) {
        entryStatusFailed(read);
        return;
    }
    if (st.kind != EntryKind::File || st.size < m_options.minSizeBytes) {
        return;
    }
    if (!m_excludes.empty() && m_excludes.excludes(read.below, name, false)) {
        return;
    }
    const TDateTime created = LocalTime(CreationStamp(st));
    const TDateTime accessed = LocalTime(st.access);
    const TDateTime modified = LocalTime(st.modification);
    if (m_options.dateFilters.anyOn() &&
        !PassesDateFilters(created, modified, accessed, m_options.dateFilters, m_now)) {
        return;
    }
    found.beginFolder(read.folder.path);
    found.add(
        recordFields(read.folder.path, read.reader.fd(), name, st, created, accessed, modified),
        name);
}

void FolderScan::entryStatusFailed(FolderRead& read) {
    const int error = errno;
    if (error != ENOENT) { // gone since the folder was listed: nothing to count
        m_unreadableEntries.fetch_add(1, std::memory_order_relaxed);
        read.entryFailed = true;
        read.entryError = error;
    }
}

void FolderScan::shareWithSubfolders(const PendingFolder& folder, DirectoryReader& reader,
                                     const EntryStatus* self,
                                     std::vector<PendingFolder>& subfolders,
                                     std::size_t firstSubfolder) {
    auto node = std::make_shared<FolderNode>();
    node->device = self != nullptr ? self->device : 0;
    node->inode = self != nullptr ? self->inode : 0;
    node->known = self != nullptr;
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

FoundRow FolderScan::recordFields(const std::string& folder, int folderFd, std::string_view name,
                                  const EntryStatus& st, TDateTime created, TDateTime accessed,
                                  TDateTime modified) const {
    const std::string ext = LowerAscii(ExtensionOf(name));
    FoundRow r;
    if (m_options.analyze) {
        // Attributes through the open folder: a path too long for the system is no reason to
        // call a file's attributes unreadable.
        r.riskScore =
            DeletionRiskScoreOf(resolvedPath(JoinPath(folder, name)),
                                ReadFileAttributesAt(folderFd, name.data(), st), m_swapFiles);
    }
    r.iconIndex = m_options.findExtensionIcon ? m_options.findExtensionIcon(ext) : NoIcon;
    // Executables without an icon of their own get the generic program icon.
    if (r.iconIndex == NoIcon && ext == ".exe") {
        r.iconIndex = NoIconExe;
    }
    r.typeClass = TypeClassOf(ext);
    r.size = st.size;
    r.sizeOnDisk = st.allocated;
    r.created = created;
    r.accessed = accessed;
    r.modified = modified;
    r.device = st.device;
    r.inode = st.inode;
    r.modifiedSeconds = st.modification.seconds;
    r.modifiedNanoseconds = st.modification.nanoseconds;
    return r;
}

std::string FolderScan::resolvedPath(const std::string& path) const {
    // Below the root the walk follows no link, so only the root needs resolving.
    if (m_realRoot.empty() || m_realRoot == m_root) {
        return path;
    }
    const std::string_view below = std::string_view(path).substr(m_root == "/" ? 0 : m_root.size());
    return m_realRoot == "/" ? std::string(below) : m_realRoot + std::string(below);
}

void FolderScan::flushFound(FoundBatch& found) {
    if (found.empty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_found.append(std::move(found));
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
