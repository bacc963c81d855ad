#pragma once
// The walk of a search. A FolderScan lists every regular file of at least the minimum size
// under a root that passes the date filters, on worker threads of its own.
//
// Threads: the owner (a window or the command line) calls every public function from one
// thread. Workers never call back into the owner: found files wait in a queue that the
// owner drains with takeFound(), so neither side blocks the other for more than a queue swap.
// Ownership: found files move to the owner with takeFound(); the scan keeps none.

#include "DateFilters.h"
#include "DirectoryReader.h"
#include "ExcludeRules.h"
#include "FoundFiles.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

struct ScanOptions {
    std::string root; // empty means "/"
    std::int64_t minSizeBytes = 100 * 1048576LL;
    bool searchInSubfolders = true;
    // Folders on another file system than the root's are not entered, as `find -xdev` walks.
    bool oneFileSystem = false;
    // What to leave out: glob patterns as `fd --exclude` takes them (see ExcludeRules).
    std::vector<std::string> excludes;
    DateFilterSettings dateFilters;
    bool analyze = false; // compute RiskScore, else 255
    // Registered icon of a lower-case extension, or -1; empty when registered icons are not
    // in use. Called from the workers, so it must only read.
    std::function<std::int32_t(const std::string&)> findExtensionIcon;
    int jobs = 0; // walker threads; 0 picks DefaultScanJobs()
    // The local clock for the date filters; empty means the system clock.
    std::function<TDateTime()> now;
    // Mount points of pseudo file systems, never entered below the root; empty means this
    // process's mount table.
    std::function<std::vector<std::string>()> pseudoMountPoints;
    // Called once, from the last worker, when the walk has ended and everything is queued;
    // the owner uses it to take the rest at once instead of at its next poll.
    std::function<void()> finished;
    // Called by a worker before it reads each folder (tests hold the walk here).
    std::function<void(const std::string& folder)> beforeFolder;
    // Makes each walker thread; empty means std::thread. May throw std::system_error as the
    // system's thread creation does (tests make it fail here).
    std::function<std::thread(std::function<void()> work)> makeThread;
};

struct UnreadableFolder {
    std::string path;
    int error = 0;
};

struct ScanProgress {
    std::int64_t entriesSeen = 0;
    std::int64_t foldersRead = 0;
    std::string currentFolder;
};

// Walker threads that suit this machine for warm and cold caches alike.
[[nodiscard]] int DefaultScanJobs();

// `folder` + "/" + `name`, never doubling the separator.
[[nodiscard]] std::string JoinPath(std::string_view folder, std::string_view name);

// The mount points below the folder `realRoot` (the resolved form of `root`), as paths that a
// walk from `root` meets.
[[nodiscard]] std::vector<std::string> MountsBelowRoot(const std::string& root,
                                                       const std::string& realRoot,
                                                       const std::vector<std::string>& mountPoints);

struct FolderNode; // the walk's own bookkeeping, defined where it is used
struct ParentFolder;

class FolderScan {
public:
    explicit FolderScan(ScanOptions options);
    // Stops the walk and waits for the workers.
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Opens the root, reads the clock once for the whole walk, and starts the workers. False
    // when the root cannot be opened as a folder or not one worker can be started; rootError()
    // then holds the errno, and nothing runs. Fewer workers than asked walk the whole tree.
    [[nodiscard]] bool start();
    [[nodiscard]] int rootError() const { return m_rootError; }
    [[nodiscard]] const std::string& root() const { return m_root; }

    // Ends the walk at the next entry of every folder being read. Files found before stay.
    void stop();
    [[nodiscard]] bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    // True once every worker has ended and everything found has been queued.
    [[nodiscard]] bool isFinished() const;
    void wait();

    // The files found since the last call, in the order found. Waits up to `timeout` when
    // none are queued yet and the walk goes on.
    [[nodiscard]] FoundBatch takeFound(std::chrono::milliseconds timeout);

    // Folders that exist but could not be read (no permission, read errors), and folders
    // some of whose entries could not be examined (a folder readable but not searchable).
    // Folders left out (excluded, or on another file system) are never opened, so never here.
    [[nodiscard]] std::vector<std::string> unreadableFolders() const;
    // The same folders, each with the errno that kept it (or one of its entries) from being read.
    [[nodiscard]] std::vector<UnreadableFolder> unreadableFoldersWithReasons() const;
    [[nodiscard]] std::int64_t unreadableCount() const;
    // Entries whose status could not be read; none of them is listed.
    [[nodiscard]] std::int64_t unreadableEntryCount() const;
    // Folders not entered because each is one of its own ancestors (a bind mount of a folder
    // below itself): walking them would list the same files again, without end.
    [[nodiscard]] std::vector<std::string> loopFolders() const;
    [[nodiscard]] ScanProgress progress() const;

private:
    // A folder waiting to be read: its path as the walk names it, and the folder it was found
    // in (none for the root).
    struct PendingFolder {
        std::string path;
        std::shared_ptr<ParentFolder> parent;
    };

    // One folder while its entries are listed: what the handling of each entry shares.
    struct FolderRead {
        const PendingFolder& folder;
        DirectoryReader& reader;
        std::string_view below; // the folder's path below the root
        bool entryFailed = false;
        int entryError = 0; // errno of an entry whose status could not be read
    };

    // A folder as opened for reading: its descriptor (-1 with errno set; errno 0 when it was
    // left out), and what is known of it for the loop check.
    struct OpenedFolder {
        int fd = -1;
        EntryStatus self;
        bool knowSelf = false;
        // Opened without crossing a mount point: on its parent's mount, so no mount root and
        // never one of its own ancestors.
        bool onParentMount = false;
    };

    // A huge folder whose entries are examined by several workers: batches of its names go to
    // idle workers while the reading thread reads on and waits for them at the end. Defined
    // where it is used.
    struct SplitFolder;
    struct EntryBatch;

    void worker();
    // Reads one folder: its files go to `found` (flushed to the owner in batches), the folders
    // to walk next are appended to `subfolders`, sharing the folder's descriptor while held.
    void readFolder(const PendingFolder& folder, std::vector<PendingFolder>& subfolders,
                    FoundBatch& found);
    // The loop over the entries of an open folder; ends at the last entry or at stop(). Past
    // the first batch of names, batches go to idle workers (see SplitFolder).
    void readEntries(FolderRead& read, std::vector<PendingFolder>& subfolders, FoundBatch& found);
    // One entry of a folder, as listed with its kind: a subfolder to walk or a file to list.
    void examineEntry(FolderRead& read, std::string_view name, EntryKind kind, EntryStatus& st,
                      std::vector<PendingFolder>& subfolders, FoundBatch& found);
    // Examines a batch of names of `read`'s folder on this thread.
    void examineBatch(FolderRead& read, const EntryBatch& batch,
                      std::vector<PendingFolder>& subfolders, FoundBatch& found);
    // Queues a full batch for an idle worker; false (the batch kept) when none is idle.
    [[nodiscard]] bool handOff(std::unique_ptr<EntryBatch>& batch);
    // Examines, on a worker that took it, a batch handed off by another folder's reader.
    void examineHandedOff(EntryBatch& batch, FoundBatch& found);
    // The reading thread at the end of a split folder: examines its batches no worker took
    // (drops them after stop()), waits for the others, and takes their results into `read`.
    void finishSplit(SplitFolder& split, std::vector<PendingFolder>& subfolders, FoundBatch& found);
    // Entry -> subfolder: appends the folder entry `name` to `subfolders` (its parent not yet
    // set) when the walk goes below the folder, and `name` is not left out, not on another
    // file system when the walk stays on the root's, and not a pseudo file system. `st` holds
    // its status when `statusRead`, else it is read there if needed. Never opens `name`.
    void addSubfolder(const FolderRead& read, std::string_view name, EntryStatus& st,
                      bool statusRead, std::vector<PendingFolder>& subfolders) const;
    // Entry -> file record: appends the record of the file entry `name` to `found` when it is
    // still a regular file, at least the minimum size, not left out and within the date
    // filters. Its status is read unless `statusRead`; a status that cannot be read lists
    // nothing and is counted (see entryStatusFailed).
    void addFileRecord(FolderRead& read, std::string_view name, EntryStatus& st, bool statusRead,
                       FoundBatch& found);
    // Counts an entry whose status could not be read (errno as the failed call left it); an
    // entry gone since its folder was listed is not counted.
    void entryStatusFailed(FolderRead& read);
    // Gives the subfolders found from `firstSubfolder` on their parent: its place in the chain
    // of folders (`self`, null when unknown) and its open descriptor while few enough are held.
    void shareWithSubfolders(const PendingFolder& folder, DirectoryReader& reader,
                             const EntryStatus* self, std::vector<PendingFolder>& subfolders,
                             std::size_t firstSubfolder);
    [[nodiscard]] OpenedFolder openFolder(const PendingFolder& folder) const;
    // The walk's path of a folder below the root ("" for the root).
    [[nodiscard]] std::string_view belowRoot(std::string_view path) const;
    // Whether the subfolder `name` is entered: not left out, and on the root's file system
    // when that is asked for (its status is read into `st` unless `statusRead`).
    [[nodiscard]] bool entersFolder(const DirectoryReader& reader, std::string_view below,
                                    std::string_view name, EntryStatus& st, bool statusRead) const;
    // Whether `self`, the folder `folder` as opened, repeats one of its ancestors.
    [[nodiscard]] bool isOwnAncestor(const EntryStatus& self, const PendingFolder& folder) const;
    void flushFound(FoundBatch& found);
    [[nodiscard]] FoundRow recordFields(const std::string& folder, int folderFd,
                                        std::string_view name, const EntryStatus& st,
                                        TDateTime created, TDateTime accessed,
                                        TDateTime modified) const;
    [[nodiscard]] std::string resolvedPath(const std::string& path) const;
    void markUnreadable(const std::string& folder, int error);
    void markLoop(const std::string& folder);

    ScanOptions m_options;
    std::string m_root;
    std::string m_realRoot; // the root as the system resolves it; empty if it cannot
    std::uint64_t m_rootDevice = 0;
    EntryStatus m_rootStatus; // read once when the root is opened
    bool m_knowRoot = false;
    ExcludeRules m_excludes;
    int m_rootFd = -1; // held for the whole walk: folders without a held parent open below it
    int m_rootError = 0;
    TDateTime m_now = 0; // the date filters' "now", read once at the start
    std::atomic<int> m_heldFolderFds{0};
    std::unordered_set<std::string> m_skippedMounts; // pseudo file systems below the root
    std::vector<std::string> m_swapFiles;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;

    mutable std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_foundReady;
    std::vector<PendingFolder> m_pending; // folders still to read, a stack: depth first
    int m_busy = 0;
    int m_running = 0;
    int m_idle = 0;                                          // workers waiting for work
    std::vector<std::unique_ptr<EntryBatch>> m_entryBatches; // handed off, not yet taken
    std::condition_variable m_batchDone;
    FoundBatch m_found;
    std::vector<UnreadableFolder> m_unreadable;
    std::vector<std::string> m_loops;
    std::atomic<std::int64_t> m_unreadableEntries{0};
    std::string m_currentFolder;
    std::atomic<std::int64_t> m_entriesSeen{0};
    std::atomic<std::int64_t> m_foldersRead{0};
};
