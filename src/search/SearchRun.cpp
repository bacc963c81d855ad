#include "SearchRun.h"

#include <thread>

ScanOptions SearchRun::Wired(ScanOptions options, const std::shared_ptr<Finished>& finished) {
    finished->call = std::move(options.finished);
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

std::vector<FileInfo> SearchRun::take(std::chrono::milliseconds timeout) {
    if (m_ended) {
        return {};
    }
    // Over before the take: this take holds everything that is left.
    const bool over = m_scan.isFinished();
    std::vector<FileInfo> batch = m_scan.takeFound(over ? std::chrono::milliseconds(0) : timeout);
    for (const FileInfo& f : batch) {
        ++m_foundCount;
        m_foundTotalSize += f.FileSize;
    }
    m_ended = over;
    return batch;
}

void SearchRun::disconnect() {
    std::lock_guard lock(m_finished->mutex);
    m_finished->call = nullptr;
}

void FinishInBackground(std::unique_ptr<SearchRun> run) {
    if (!run) {
        return;
    }
    run->stop();
    run->disconnect();
    std::thread([r = std::move(run)]() mutable { r.reset(); }).detach();
}
