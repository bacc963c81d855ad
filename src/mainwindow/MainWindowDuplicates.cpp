// Find duplicates in the window: the menu item, the run on a worker thread with its progress in
// the status bar (the run counts as a search: Start/Stop stops it, and the list cannot change
// meanwhile), the problems said at its end, the groups' view (its file rows tied to the list's
// rows), and the removal of the copies the view marks, with the list's questions and one more
// check: the copy kept must still be the file that was compared, or nothing of its group is
// removed.

#include "DuplicatesView.h"
#include "ErrorText.h"
#include "LanguageTable.h"
#include "PathText.h"
#include "ShownText.h"
#include "TextFormat.h"
#include "UnitMain.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

// How the worker reaches the window: null once the window is going. The progress is written by
// the reading threads and read by the window's timer.
struct TMainForm::DuplicateJob {
    std::mutex mutex;
    TMainForm* window = nullptr;
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<std::uint64_t> bytesToRead{0};
};

namespace {
constexpr int kNamesShown = 20;
} // namespace

void TMainForm::BuildDuplicates() {
    MenuDuplicates = new QAction(this);
    MenuDuplicates->setShortcut(QKeySequence("F7"));
    MenuDuplicates->setEnabled(false);
    // Beside Export: both act on the list found.
    MenuControl->insertAction(MenuMap, MenuDuplicates);
    connect(MenuDuplicates, &QAction::triggered, this, &TMainForm::MenuDuplicatesClick);
    m_duplicateTimer = new QTimer(this);
    m_duplicateTimer->setInterval(ProgressIntervalMs);
    connect(m_duplicateTimer, &QTimer::timeout, this, &TMainForm::ShowDuplicateProgress);
}

void TMainForm::MenuDuplicatesClick() {
    if (!m_search.rowsMayBeRemoved() || m_duplicateJob || Model->rowCount() == 0) {
        return;
    }
    m_search.start();
    ShowSearchControls();
    auto job = std::make_shared<DuplicateJob>();
    job->window = this;
    m_duplicateJob = job;
    m_searchClock.start();
    ShowDuplicateProgress();
    m_duplicateTimer->start();
    emit searchStarted();
    DuplicateOptions options;
    options.cancel = &job->cancel;
    options.progress = [job = job.get()](const DuplicateProgress& p) {
        job->bytesRead = p.bytesRead;
        job->bytesToRead = p.bytesToRead;
    };
    if (m_services.adjustDuplicates) {
        m_services.adjustDuplicates(options);
    }
    // The store is shared: the rows stay as they are while the run counts as a search.
    std::thread([job, options = std::move(options), files = Model->sharedFiles(),
                 rows = Model->order()] {
        auto result = std::make_shared<DuplicateResult>(FindDuplicates(*files, rows, options));
        const std::lock_guard lock(job->mutex);
        if (job->window != nullptr) {
            QMetaObject::invokeMethod(
                job->window,
                [window = job->window, job, files, result] {
                    window->FinishDuplicates(job, files, *result);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

void TMainForm::ShowDuplicateProgress() {
    if (!m_duplicateJob) {
        return;
    }
    const auto read = static_cast<double>(m_duplicateJob->bytesRead.load());
    const auto toRead = static_cast<double>(m_duplicateJob->bytesToRead.load());
    const double seconds = static_cast<double>(m_searchClock.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? read / seconds : 0;
    const auto leftMs =
        rate > 0 ? static_cast<std::int64_t>((toRead - read) / rate * 1000.0) : std::int64_t{0};
    const auto size = [this](double bytes) {
        return QString::fromUtf8(
            SizeToText(false, false, static_cast<std::int64_t>(bytes), Settings.Lang, UserLocale));
    };
    QString ElapsedText(std::int64_t ms); // MainWindowSearch.cpp
    StatusPanels[0]->setText(Text(RowFindingDuplicates)
                                 .arg(size(read), size(toRead), size(rate),
                                      ElapsedText(std::max<std::int64_t>(leftMs, 0))));
}

void TMainForm::StopDuplicates() {
    // The window is idle at once; the readers end at their next read and post nothing seen.
    m_duplicateJob->cancel = true;
    m_duplicateJob.reset();
    m_duplicateTimer->stop();
    m_search.stop(false);
    ShowSearchControls();
    ShowSearchState();
    emit searchFinished();
}

void TMainForm::AbandonDuplicates() {
    if (m_duplicateJob) {
        m_duplicateJob->cancel = true;
        const std::lock_guard lock(m_duplicateJob->mutex);
        m_duplicateJob->window = nullptr;
    }
}

void TMainForm::FinishDuplicates(const std::shared_ptr<DuplicateJob>& job,
                                 const std::shared_ptr<const FoundFiles>& files,
                                 const DuplicateResult& result) {
    if (job != m_duplicateJob) {
        return; // stopped since
    }
    m_duplicateJob.reset();
    m_duplicateTimer->stop();
    if (!m_search.walkEnded()) {
        return; // closing
    }
    ShowSearchControls();
    ShowSearchState();
    emit searchFinished();
    if (result.cancelled) {
        return;
    }
    if (result.groups.empty()) {
        m_services.messageBox(Text(RowNoDuplicates), Text(RowInformation),
                              QMessageBox::Information);
    } else {
        ShowDuplicates(files, result.groups);
    }
    if (!result.problems.empty()) {
        QStringList lines;
        for (const DuplicateProblem& problem : result.problems) {
            if (lines.size() == kNamesShown) {
                lines << Text(RowAndMore)
                             .arg(static_cast<qsizetype>(result.problems.size()) - kNamesShown);
                break;
            }
            const QString path = ShownText(PathText(files->fullPath(problem.row)));
            lines << (problem.kind == DuplicateProblemKind::Changed
                          ? Text(RowDuplicateChanged) + path
                          : Text(RowDuplicateUnreadable) + path + ": " +
                                QString::fromLocal8Bit(ErrorText(problem.error)));
        }
        m_services.messageBox(Text(RowDuplicatesNotCompared) + "\n\n" + lines.join('\n'),
                              Text(RowError), QMessageBox::Warning);
    }
}

void TMainForm::ShowDuplicates(const std::shared_ptr<const FoundFiles>& files,
                               std::vector<DuplicateGroup> groups) {
    if (DuplicatesWindow == nullptr) {
        DuplicatesView::Texts texts;
        texts.text = [this](int row) { return Text(row); };
        texts.size = [this](std::int64_t bytes) {
            return QString::fromUtf8(SizeToText(false, false, bytes, Settings.Lang, UserLocale));
        };
        texts.date = [this](const FoundRow& row) {
            return QString::fromUtf8(DateTimeText(row.modified, UserLocale));
        };
        texts.spoken = [this](std::uint32_t stored) {
            const int row = Model->rowOfFile(stored);
            return row < 0 ? QString()
                           : Model->data(Model->index(row), Qt::AccessibleTextRole).toString();
        };
        DuplicatesWindow = new DuplicatesView(std::move(texts), RowDelegate, this);
        // A file's row stands for its row in the list, as a tile of the map does.
        connect(DuplicatesWindow, &DuplicatesView::fileChosen, this, &TMainForm::MapFileClicked);
        connect(DuplicatesWindow, &DuplicatesView::fileMenuAsked, this,
                [this](std::uint32_t stored, const QPoint& at) {
                    const int row = Model->rowOfFile(stored);
                    if (row >= 0) {
                        ShowRowContextMenu(row, at);
                    }
                });
        // A new search or list: the groups name rows of a store that is gone.
        connect(Model, &QAbstractItemModel::modelReset, DuplicatesWindow, [this] {
            if (DuplicatesWindow->files() && DuplicatesWindow->files().get() != &Model->files()) {
                DuplicatesWindow->close();
                DuplicatesWindow->clear();
            }
        });
        // A file removed from the list (its menu, here or in the list): gone from its group
        // too, and a group left with one file leaves, so that no last copy is offered here.
        connect(Model, &QAbstractItemModel::rowsRemoved, DuplicatesWindow, [this] {
            if (!m_removingDuplicates && DuplicatesWindow->files()) {
                DuplicatesWindow->dropRows([this](std::uint32_t stored) {
                    const std::vector<std::uint32_t>& all = Model->allRows(); // hidden ones too
                    return std::find(all.begin(), all.end(), stored) != all.end();
                });
            }
        });
        connect(DuplicatesWindow, &DuplicatesView::removeAsked, this,
                &TMainForm::RemoveMarkedDuplicates);
        connect(DuplicatesWindow, &DuplicatesView::keepInFolderAsked, this, [this] {
            const QString folder = m_services.chooseFolder
                                       ? m_services.chooseFolder(DuplicatesWindow, QString())
                                       : QString();
            if (!folder.isEmpty()) {
                DuplicatesWindow->keep(KeepRule::InFolder, ExactPathBytes(folder));
            }
        });
    }
    DuplicatesWindow->showGroups(files, std::move(groups));
    DuplicatesWindow->show();
    DuplicatesWindow->raise();
}

void TMainForm::RemoveMarkedDuplicates(bool permanently) {
    if (DuplicatesWindow->files().get() != &Model->files()) {
        DuplicatesWindow->close(); // a list found since: its groups are not this list's
        return;
    }
    if (!m_search.rowsMayBeRemoved()) {
        return;
    }
    if (Model->classFilter() != ResultListModel::NoClassFilter) {
        FilterByClass(Model->classFilter()); // every row shown, so that each can be removed
    }
    const std::vector<DuplicateGroup>& groups = DuplicatesWindow->groups();
    std::map<int, std::size_t> groupOfRow; // list row -> group, ascending rows
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t i = 0; i < groups[g].rows.size(); ++i) {
            const int row = Model->rowOfFile(groups[g].rows[i]);
            if (row >= 0 && DuplicatesWindow->marks(g).marked(i)) {
                groupOfRow[row] = g;
            }
        }
    }
    if (groupOfRow.empty()) {
        return;
    }
    std::vector<int> rows;
    for (const auto& [row, g] : groupOfRow) {
        rows.push_back(row);
    }
    // Checked once per group, after the questions, just before its first copy goes.
    std::map<std::size_t, bool> keptSame;
    const auto mayRemove = [&](int row) {
        const std::size_t g = groupOfRow.at(row);
        const auto [at, first] = keptSame.emplace(g, true);
        if (first) {
            const DuplicateGroup& group = groups[g];
            for (std::size_t i = 0; i < group.rows.size() && at->second; ++i) {
                at->second =
                    DuplicatesWindow->marks(g).marked(i) ||
                    CheckKeptCopy(Model->files(), group.rows[i]).check == IdentityCheck::Same;
            }
        }
        return at->second;
    };
    m_removingDuplicates = true; // the groups are read below, and dropped once at the end
    RemoveRows(rows, permanently, mayRemove);
    m_removingDuplicates = false;
    QStringList skipped;
    for (const auto& [g, same] : keptSame) {
        // Named by the copy that was to be kept.
        for (std::size_t i = 0; !same && i < groups[g].rows.size(); ++i) {
            if (!DuplicatesWindow->marks(g).marked(i)) {
                skipped << ShownText(PathText(Model->files().fullPath(groups[g].rows[i])));
                break;
            }
        }
    }
    DuplicatesWindow->dropRows(
        [this](std::uint32_t stored) { return Model->rowOfFile(stored) >= 0; });
    if (!skipped.isEmpty()) {
        m_services.messageBox(Text(RowDuplicateKeptChanged) + "\n\n" + skipped.join('\n'),
                              Text(RowError), QMessageBox::Warning);
    }
}
