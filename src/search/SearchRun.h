#pragma once
// One search as a front end runs it: the walk, the count and total of what it has handed over,
// what could not be read, and its end. A window and the command line are views over it.
//
// Threads: the owner calls every member from one thread; the walk runs on FolderScan's workers.
// The `finished` callback of the options is called from the last worker, at most once, and
// never after disconnect() has returned.

#include "ScanFolder.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SearchRun {
public:
    explicit SearchRun(ScanOptions options);
    // Stops the walk and waits for its workers.
    ~SearchRun();
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // False when the root cannot be opened as a folder or no walker thread can be started;
    // rootError() then holds the errno, and the run has ended.
    [[nodiscard]] bool start();
    [[nodiscard]] int rootError() const { return m_scan.rootError(); }
    [[nodiscard]] const std::string& root() const { return m_scan.root(); }

    // Ends the walk at its next entry; what was found before still comes through take().
    void stop() { m_scan.stop(); }
    [[nodiscard]] bool stopRequested() const { return m_scan.stopRequested(); }

    // The files found since the last call, in the order found, already counted in the totals.
    // Waits up to `timeout` when none are queued and the walk goes on. Once a call has seen
    // the walk over and taken the rest, ended() is true and nothing more comes.
    [[nodiscard]] FoundBatch take(std::chrono::milliseconds timeout);
    [[nodiscard]] bool ended() const { return m_ended; }
    // Waits for the workers to end (after stop() or the end of the walk).
    void wait() { m_scan.wait(); }

    [[nodiscard]] std::int64_t foundCount() const { return m_foundCount; }
    [[nodiscard]] std::int64_t foundTotalSize() const { return m_foundTotalSize; }
    [[nodiscard]] std::int64_t unreadableCount() const { return m_scan.unreadableCount(); }
    [[nodiscard]] std::vector<UnreadableFolder> unreadableFolders() const {
        return m_scan.unreadableFoldersWithReasons();
    }
    [[nodiscard]] std::int64_t unreadableEntryCount() const {
        return m_scan.unreadableEntryCount();
    }
    [[nodiscard]] std::vector<std::string> loopFolders() const { return m_scan.loopFolders(); }
    [[nodiscard]] ScanProgress progress() const { return m_scan.progress(); }

    // From now on the `finished` callback is not called; if a worker is calling it, waits
    // until that call has returned.
    void disconnect();

private:
    struct Finished {
        std::mutex mutex;
        std::function<void()> call;
    };
    static ScanOptions Wired(ScanOptions options, const std::shared_ptr<Finished>& finished);

    std::shared_ptr<Finished> m_finished;
    FolderScan m_scan;
    bool m_ended = false;
    std::int64_t m_foundCount = 0;
    std::int64_t m_foundTotalSize = 0;
};

// Stops `run` and lets it end on a thread of its own, disconnected from its owner, so that a
// walker stuck in a system call (a dead network mount) never holds up the caller.
void FinishInBackground(std::unique_ptr<SearchRun> run);

// Waits up to `timeout` for every run handed to FinishInBackground to end; false when one
// still runs. The program's end asks this before it lets static objects go, and ends at once
// (std::_Exit) when a walker stays stuck.
[[nodiscard]] bool WaitForBackgroundFinishes(std::chrono::milliseconds timeout);
