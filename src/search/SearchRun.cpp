/*
 * Wraps a FolderScan for a front end. The options' `finished` callback reaches the owner only
 * through a shared, mutex-guarded Finished record, so disconnect() can cut it off even while a
 * worker is calling it. take() adds up the count and total size of what it hands over and marks
 * the run ended. FinishInBackground hands a stopped run to a detached thread that destroys it, and
 * WaitForBackgroundFinishes counts those threads down in a record that is never freed.
 */
#include "SearchRun.h"

#include <condition_variable>
#include <thread>

ScanOptions SearchRun::Wired(ScanOptions options, const std::shared_ptr<Finished>& finished) {
    finished->call = std::move(options.finished);
    // The lambda owns a share of the record, so the record outlives this SearchRun for as long as
    // the scan keeps the callback. The lock makes disconnect() wait out a call already in
    // progress.
    options.finished = [finished] {
        std::lock_guard lock(finished->mutex);
        if (finished->call) {
            finished->call();
        }
    };
    return options;
}

SearchRun::SearchRun(ScanOptions options)
    : m_finished(std::make_shared<Finished>()), m_scan(Wired(std::move(options), m_finished)) {}

SearchRun::~SearchRun() {
    m_scan.stop();
    m_scan.wait();
}

bool SearchRun::start() {
    return m_scan.start();
}

FoundBatch SearchRun::take(std::chrono::milliseconds timeout) {
    if (m_ended) {
        return {};
    }
    // Over before the take: this take holds everything that is left.
    const bool over = m_scan.isFinished();
    // A walk already over queues nothing more, so waiting would only delay the last batch.
    FoundBatch batch = m_scan.takeFound(over ? std::chrono::milliseconds(0) : timeout);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        m_foundTotalSize += batch.row(i).size;
    }
    m_foundCount += static_cast<std::int64_t>(batch.size());
    m_ended = over;
    return batch;
}

void SearchRun::disconnect() {
    std::lock_guard lock(m_finished->mutex);
    m_finished->call = nullptr;
}

namespace {
struct Finishing {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

// Never destroyed: a finishing thread may still hold it while the program ends.
Finishing& Pending() {
    static auto* pending = new Finishing;
    return *pending;
}
} // namespace

void FinishInBackground(std::unique_ptr<SearchRun> run) {
    if (!run) {
        return;
    }
    run->stop();
    run->disconnect();
    Finishing& pending = Pending();
    {
        const std::lock_guard lock(pending.mutex);
        ++pending.running;
    }
    // The destructor of the run stops the scan and joins its workers here, off the caller's
    // thread. The count was raised before the thread starts, so a wait never sees zero while this
    // thread exists.
    std::thread([r = std::move(run), &pending]() mutable {
        r.reset();
        const std::lock_guard lock(pending.mutex);
        --pending.running;
        pending.ended.notify_all();
    }).detach();
}

bool WaitForBackgroundFinishes(std::chrono::milliseconds timeout) {
    Finishing& pending = Pending();
    std::unique_lock lock(pending.mutex);
    return pending.ended.wait_for(lock, timeout, [&pending] { return pending.running == 0; });
}
