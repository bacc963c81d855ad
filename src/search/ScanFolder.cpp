#include "ScanFolder.h"

#include "DeletionRisk.h"
#include "FileAttributes.h"
#include "MountedVolumes.h"
#include "TypeExtensions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/resource.h>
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

TDateTime LocalTime(const Timestamp& t) { return UnixToLocalDateTime(t.seconds, t.nanoseconds); }

bool IsUnreadableError(int error) { return error != 0 && error != ENOENT && error != ENOTDIR; }
} // namespace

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
    : m_options(std::move(options)), m_root(NormalizedRoot(m_options.root)) {
    if (!m_options.now) {
        m_options.now = NowLocal;
    }
}

FolderScan::~FolderScan() {
    stop();
    wait();
}

bool FolderScan::start() {
    {
        DirectoryReader probe(m_root, true);
        if (!probe.isOpen()) {
            m_rootError = probe.error();
            return false;
        }
    }
    // Pseudo file systems mounted below the root, as paths of this walk.
    char real[PATH_MAX];
    if (m_options.searchInSubfolders && realpath(m_root.c_str(), real) != nullptr) {
        const auto mounts = m_options.pseudoMountPoints ? m_options.pseudoMountPoints() : PseudoMountPoints();
        for (std::string& path : MountsBelowRoot(m_root, real, mounts)) {
            m_skippedMounts.insert(std::move(path));
        }
    }
    if (m_options.analyze) {
        m_swapFiles = ActiveSwapFiles();
    }
    const int jobs = m_options.jobs > 0 ? m_options.jobs : DefaultScanJobs();
    std::lock_guard lock(m_mutex);
    m_pending.push_back(m_root);
    m_running = jobs;
    for (int i = 0; i < jobs; ++i) {
        m_threads.emplace_back([this] { worker(); });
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
    return m_unreadable;
}

std::int64_t FolderScan::unreadableCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(m_unreadable.size());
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
    std::vector<std::string> subfolders;
    std::vector<FileInfo> found;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_workReady.wait(lock, [this] { return m_stop || !m_pending.empty() || m_busy == 0; });
        if (m_stop || m_pending.empty()) {
            break;
        }
        std::string folder = std::move(m_pending.back());
        m_pending.pop_back();
        m_currentFolder = folder;
        ++m_busy;
        lock.unlock();

        readFolder(folder, subfolders, found);
        flushFound(found);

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

void FolderScan::readFolder(const std::string& folder, std::vector<std::string>& subfolders,
                            std::vector<FileInfo>& found) {
    DirectoryReader reader(folder, folder == m_root);
    if (!reader.isOpen()) {
        if (IsUnreadableError(reader.error())) {
            markUnreadable(folder);
        }
        return;
    }
    m_foldersRead.fetch_add(1, std::memory_order_relaxed);
    std::int64_t seen = 0;
    std::string_view name;
    EntryKind kind{};
    EntryStatus st;
    while (!m_stop.load(std::memory_order_relaxed) && reader.next(name, kind)) {
        ++seen;
        if (kind == EntryKind::Unknown) {
            if (!reader.status(name.data(), st)) {
                continue;
            }
            kind = st.kind;
        }
        if (kind == EntryKind::Directory) {
            if (m_options.searchInSubfolders) {
                std::string path = JoinPath(folder, name);
                if (m_skippedMounts.empty() || !m_skippedMounts.contains(path)) {
                    subfolders.push_back(std::move(path));
                }
            }
            continue;
        }
        if (kind != EntryKind::File || !reader.status(name.data(), st) ||
            st.kind != EntryKind::File) {
            continue; // links, devices, sockets and fifos hold no content of their own
        }
        if (st.size < m_options.minSizeBytes) {
            continue;
        }
        const TDateTime created = LocalTime(CreationStamp(st));
        const TDateTime accessed = LocalTime(st.access);
        const TDateTime modified = LocalTime(st.modification);
        if (m_options.dateFilters.anyOn() &&
            !PassesDateFilters(created, modified, accessed, m_options.dateFilters,
                               m_options.now())) {
            continue;
        }
        found.push_back(makeRecord(folder, name, st, created, accessed, modified));
        if (found.size() >= kBatch) {
            flushFound(found);
        }
    }
    if (IsUnreadableError(reader.error())) {
        markUnreadable(folder);
    }
    m_entriesSeen.fetch_add(seen, std::memory_order_relaxed);
}

FileInfo FolderScan::makeRecord(const std::string& folder, std::string_view name,
                                const EntryStatus& st, TDateTime created, TDateTime accessed,
                                TDateTime modified) const {
    std::string fullPath = JoinPath(folder, name);
    const std::string ext = LowerAscii(ExtensionOf(name));
    std::uint8_t risk = NotAnalysed;
    if (m_options.analyze) {
        risk = DeletionRiskScoreOf(fullPath, ReadFileAttributes(fullPath), m_swapFiles);
    }
    const std::int32_t icon = m_options.findExtensionIcon ? m_options.findExtensionIcon(ext) : NoIcon;
    return FileInfo(std::move(fullPath), std::string(name), st.size, TypeClassOf(ext), icon, risk,
                    created, accessed, modified);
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

void FolderScan::markUnreadable(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_unreadable.push_back(folder);
}
