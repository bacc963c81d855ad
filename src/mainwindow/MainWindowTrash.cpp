// Moving the selected files to the trash, or deleting them for good: the questions, the check
// that each path still names the file that was listed, the move or removal, and the list, count
// and total afterwards.

#include "ErrorText.h"
#include "FileIdentity.h"
#include "LanguageTable.h"
#include "TextFormat.h"
#include "TrashFile.h"
#include "UnitMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <algorithm>

namespace {
// Lists longer than this are cut, with "and N more" after them.
constexpr int kNamesShown = 20;
// From this deletion-risk score on, a file needs its own confirmation.
constexpr std::uint8_t kHighRisk = 7;

FileIdentity IdentityOf(const FileInfo& f) {
    FileIdentity id;
    id.device = f.Device;
    id.inode = f.Inode;
    id.size = f.FileSize;
    id.modification.seconds = f.ModifiedSeconds;
    id.modification.nanoseconds = f.ModifiedNanoseconds;
    return id;
}

// Why a file stayed out of the trash, in the user's language where the system has no words.
QString TrashFailureText(const TMainForm& form, const TrashFailure& failure) {
    const QString folder = ShownText(PathText(failure.folder));
    const QString error = QString::fromLocal8Bit(ErrorText(failure.error));
    switch (failure.kind) {
    case TrashFailure::Kind::UnsafeFolder:
        return form.Text(RowTrashUnsafeFolder) + folder;
    case TrashFailure::Kind::NoTrash:
        return form.Text(RowTrashNoFolder) + folder + "\n" + error;
    case TrashFailure::Kind::System:
        break;
    }
    return failure.folder.empty() ? error : folder + ": " + error;
}

bool HighRisk(const FileInfo& f) {
    // NotAnalysed (255) lies above every score: only scores the analysis gave count.
    return f.RiskScore >= kHighRisk && f.RiskScore <= 10;
}
} // namespace

bool TMainForm::TrashOffered() const {
    return m_search.rowsMayBeRemoved() && ListBox->selectionModel()->hasSelection();
}

std::vector<int> TMainForm::SelectedRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ListBox->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            rows.push_back(r);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TMainForm::MoveSelectedToTrash() {
    RemoveSelected(false);
}

void TMainForm::DeleteSelectedPermanently() {
    RemoveSelected(true);
}

void TMainForm::RemoveSelected(bool permanently) {
    if (!TrashOffered()) {
        return;
    }
    RemoveRows(SelectedRows(), permanently, {});
}

void TMainForm::RemoveRows(const std::vector<int>& rows, bool permanently,
                           const std::function<bool(int row)>& mayRemove) {
    if (!m_search.rowsMayBeRemoved() || rows.empty()) {
        return;
    }
    if (RefuseRowsElsewhere(rows)) {
        return; // an opened list's row whose file is not here: nothing is asked or moved
    }
    // The files as the list shows them, the first few, then how many more.
    const auto namesOf = [this](const std::vector<int>& of) {
        QStringList lines;
        for (int row : of) {
            if (lines.size() == kNamesShown) {
                lines << Text(RowAndMore).arg(static_cast<qsizetype>(of.size()) - kNamesShown);
                break;
            }
            const std::optional<FileInfo> f = Model->fileAt(row);
            lines << ShownText(PathText(Settings.ShowFullPath ? f->FullPath : f->FileName));
        }
        return lines.join('\n');
    };
    std::int64_t total = 0;
    std::vector<int> risky;
    for (int row : rows) {
        const std::optional<FileInfo> f = Model->fileAt(row);
        total += f->FileSize;
        if (HighRisk(*f)) {
            risky.push_back(row);
        }
    }
    const QString caption = Text(permanently ? RowMenuDeletePermanently : RowMenuMoveToTrash);
    const QString question = Text(permanently ? RowDeleteConfirm : RowTrashConfirm) + "\n\n" +
                             namesOf(rows) + "\n\n" +
                             QString::fromUtf8(StatusTotalText(total, Settings.Lang, UserLocale));
    // Deleting cannot be undone: it asks with a warning sign.
    if (!m_services.askYesNo ||
        !m_services.askYesNo(question, caption,
                             permanently ? QMessageBox::Warning : QMessageBox::Question)) {
        return;
    }
    bool riskyToo = risky.empty();
    if (!riskyToo) {
        riskyToo = m_services.askYesNo(Text(RowTrashRiskWarning) + "\n\n" + namesOf(risky), caption,
                                       QMessageBox::Warning);
    }

    std::vector<int> moved;
    QStringList problems;
    for (int row : rows) {
        const std::optional<FileInfo> f = Model->fileAt(row);
        if ((!riskyToo && HighRisk(*f)) || (mayRemove && !mayRemove(row))) {
            continue;
        }
        // Checked on the opened folder the removal or the move acts on: a file replaced since
        // the search (or a list that no longer matches the disk) must not take another file.
        bool done = false;
        bool changed = false;
        QString reason;
        if (permanently) {
            const DeleteResult result = DeleteIfSameFile(f->FullPath, IdentityOf(*f));
            done = result.outcome == DeleteOutcome::Deleted;
            changed = result.outcome == DeleteOutcome::Changed;
            if (result.outcome == DeleteOutcome::Failed) {
                reason = QString::fromLocal8Bit(ErrorText(result.error));
            }
        } else {
            TrashFailure failure;
            const TrashOutcome outcome =
                MoveToTrashIfSameFile(f->FullPath, IdentityOf(*f), &failure);
            done = outcome == TrashOutcome::Trashed;
            changed = outcome == TrashOutcome::Changed;
            if (outcome == TrashOutcome::Failed) {
                reason = TrashFailureText(*this, failure);
            }
        }
        const QString shown = ShownText(PathText(f->FullPath));
        if (done) {
            moved.push_back(row);
        } else if (changed) {
            problems << Text(RowTrashFileChanged) + shown;
        } else {
            problems << Text(permanently ? RowDeleteFailed : RowTrashFailed) + shown + "\n" +
                            reason;
        }
    }
    RemoveTrashedRows(moved);
    if (!problems.isEmpty()) {
        const qsizetype more = problems.size() - kNamesShown;
        if (more > 0) {
            problems.resize(kNamesShown);
            problems << Text(RowAndMore).arg(more);
        }
        m_services.messageBox(problems.join("\n\n"), Text(RowError), QMessageBox::Warning);
    }
}

void TMainForm::RemoveTrashedRows(const std::vector<int>& rows) {
    if (rows.empty()) {
        return;
    }
    for (int row : rows) {
        FoundTotalSize -= Model->rowAt(row).size;
        FoundTotalOnDisk -= Model->rowAt(row).sizeOnDisk;
    }
    FoundCount -= static_cast<std::int64_t>(rows.size());
    Model->removeFiles(rows);
    ShowCountAndTotal();

    // The file that followed the first one moved becomes the current row, as in a file manager.
    const int left = Model->rowCount();
    if (left == 0) {
        for (QLabel* l : {LabelSizeInMiB, LabelSizeOnDisk, LabelDateOfCreate, LabelDateOfModified,
                          LabelDateOfAccessed}) {
            l->clear();
        }
        MenuSorting->menuAction()->setEnabled(false);
        MenuExport->setEnabled(false);
        MenuDuplicates->setEnabled(false);
        return;
    }
    const QModelIndex next = Model->index(std::min(rows.front(), left - 1));
    ListBox->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
    ListBox->scrollTo(next);
    ListBoxClick();
}
