// Lists written by brontelix-cli --print json opened in the window: the menu item, the read on a
// worker thread with its state in the status bar, the list shown as a search's, and the rows
// that are not this machine's files kept from every action that needs the file.

#include "LanguageTable.h"
#include "ListOnDisk.h"
#include "PathText.h"
#include "ShownText.h"
#include "UnitMain.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

QString ElapsedText(std::int64_t ms); // MainWindowSearch.cpp

// How the worker reaches the window: null once the window is going, so that nothing is posted
// to a window that no longer exists. `cancel` ends the read at its next block.
struct TMainForm::ListReadJob {
    std::mutex mutex;
    TMainForm* window = nullptr;
    std::atomic<bool> cancel{false};
    std::string path;
};

void TMainForm::BuildOpenList() {
    // First in the Control menu, as a file menu's Open is.
    MenuOpenList = new QAction(this);
    MenuOpenList->setShortcut(QKeySequence("Ctrl+L"));
    MenuControl->insertAction(MenuControl->actions().value(0), MenuOpenList);
    connect(MenuOpenList, &QAction::triggered, this, &TMainForm::MenuOpenListClick);
    m_listTimer = new QTimer(this);
    m_listTimer->setInterval(ProgressIntervalMs);
    connect(m_listTimer, &QTimer::timeout, this, &TMainForm::ShowListReading);
    m_hostName = ThisHostName();
}

void TMainForm::MenuOpenListClick() {
    if (!m_search.inputsEnabled() || !m_services.chooseListFile) {
        return;
    }
    const QString chosen = m_services.chooseListFile(this);
    if (!chosen.isEmpty()) {
        (void)OpenListFile(ExactPathBytes(chosen));
    }
}

bool TMainForm::OpenListFile(const std::string& path) {
    if (!m_search.inputsEnabled() || m_listRead) {
        return false;
    }
    if (m_run) {
        // A stopped walk still handing over its last finds: they belong to the old list.
        FinishInBackground(std::move(m_run));
        m_batchTimer->stop();
    }
    m_search.start();
    ShowSearchControls();
    auto job = std::make_shared<ListReadJob>();
    job->window = this;
    job->path = path;
    m_listRead = job;
    m_searchClock.start();
    ShowListReading();
    m_listTimer->start();
    emit searchStarted();
    std::thread([job, path, host = m_hostName] {
        // Made whole here; the window takes it only when it is complete.
        auto files = std::make_shared<FoundFiles>();
        const auto cancelled = [&job] { return job->cancel.load(); };
        const ListReadResult result = ReadListFile(path, ListFilters{}, *files, cancelled);
        if (result.state == ListReadResult::State::Done) {
            TakeIdentitiesFromDisk(*files, host, cancelled);
        }
        const std::lock_guard lock(job->mutex);
        if (job->window != nullptr) {
            QMetaObject::invokeMethod(
                job->window,
                [window = job->window, job, files, result] {
                    window->FinishListRead(job, files, result);
                },
                Qt::QueuedConnection);
        }
    }).detach();
    return true;
}

void TMainForm::ShowListReading() {
    if (!m_listRead) {
        return;
    }
    StatusPanels[0]->setText(Text(RowReadingList) + " " + ElapsedText(m_searchClock.elapsed()));
}

void TMainForm::StopListRead() {
    // The window is idle at once; the worker ends at its next block and its list is dropped.
    m_listRead->cancel = true;
    m_listRead.reset();
    m_listTimer->stop();
    m_search.stop(false);
    ShowSearchControls();
    ShowSearchState();
    emit searchFinished();
}

void TMainForm::AbandonListRead() {
    if (m_listRead) {
        m_listRead->cancel = true;
        const std::lock_guard lock(m_listRead->mutex);
        m_listRead->window = nullptr;
    }
}

void TMainForm::FinishListRead(const std::shared_ptr<ListReadJob>& job,
                               const std::shared_ptr<FoundFiles>& files,
                               const ListReadResult& result) {
    if (job != m_listRead) {
        return; // stopped since
    }
    m_listRead.reset();
    m_listTimer->stop();
    if (!m_search.walkEnded()) {
        return; // closing
    }
    if (result.state == ListReadResult::State::Done) {
        std::int64_t onDisk = 0;
        for (std::size_t i = 0; i < files->size(); ++i) {
            onDisk += files->row(i).sizeOnDisk;
        }
        m_openedList = files;
        Model->adoptFiles(files);
        FoundCount = static_cast<std::int64_t>(result.records);
        FoundTotalSize = result.totalSize;
        FoundTotalOnDisk = onDisk;
        SearchRoot = job->path; // what an export names as the list's source, as the CLI does
        ForgetOldList();
    }
    ShowSearchControls();
    ShowSearchState();
    ShowCountAndTotal();
    emit searchFinished();
    if (result.state == ListReadResult::State::Bad) {
        m_services.messageBox(Text(RowCannotReadList) + "\n" + ShownText(PathText(result.error)),
                              Text(RowError), QMessageBox::Warning);
    }
}

QString TMainForm::RowElsewhereText(int row) const {
    const std::shared_ptr<const FoundFiles> opened = m_openedList.lock();
    if (opened == nullptr || opened.get() != &Model->files() || row < 0 ||
        row >= Model->rowCount()) {
        return {};
    }
    const std::size_t stored = Model->order()[static_cast<std::size_t>(row)];
    switch (PlaceOfRow(*opened, stored, m_hostName)) {
    case RowPlace::Here:
        break;
    case RowPlace::OtherHost:
        return Text(RowFileOnOtherHost) + ShownText(PathText(std::string(opened->host(stored)))) +
               ": " + ShownText(PathText(opened->fullPath(stored)));
    case RowPlace::Changed:
        return Text(RowFileNotAsListed) + ShownText(PathText(opened->fullPath(stored)));
    }
    return {};
}

bool TMainForm::RefuseRowsElsewhere(const std::vector<int>& rows) {
    for (const int row : rows) {
        const QString elsewhere = RowElsewhereText(row);
        if (!elsewhere.isEmpty()) {
            m_services.messageBox(elsewhere, Text(RowInformation), QMessageBox::Information);
            return true;
        }
    }
    return false;
}
