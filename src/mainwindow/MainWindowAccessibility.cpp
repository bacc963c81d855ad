// What a screen reader learns of the window beyond the controls' names: a row's details, the
// end of a search, and the row buttons' actions in the row menu for keyboard users.

#include "DirectoryReader.h"
#include "FileAttributes.h"
#include "LanguageTable.h"
#include "SpokenAnnouncement.h"
#include "TextFormat.h"
#include "UnitMain.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QTabWidget>

QString TMainForm::RowSpokenDetails(const FileInfo& f) const {
    // The details panel's values, each after its caption, as the panel shows them.
    QStringList parts{
        Text(RowSizeOnDisk) + " " +
            QString::fromUtf8(ListSizeText(f.SizeOnDisk, Settings.Lang, UserLocale)).trimmed(),
        Text(RowCreated) + " " + QString::fromUtf8(DateTimeText(f.CreationDate, UserLocale)),
        Text(RowModified) + " " + QString::fromUtf8(DateTimeText(f.LastWriteDate, UserLocale)),
        Text(RowAccessed) + " " + QString::fromUtf8(DateTimeText(f.LastAccessDate, UserLocale))};
    EntryStatus st;
    if (!PathStatus(f.FullPath, st)) {
        parts << Text(RowFileGone);
        return parts.join(", ");
    }
    const FileAttributes a = ReadFileAttributes(f.FullPath);
    QStringList set;
    const std::pair<bool, int> attributes[] = {{a.readOnly, RowReadOnly},
                                               {a.hidden, RowHidden},
                                               {a.archive, RowArchival},
                                               {a.system, RowSystem}};
    for (const auto& [on, row] : attributes) {
        if (on) {
            set << Text(row);
        }
    }
    if (set.isEmpty()) {
        set << Text(RowAttributesNone);
    }
    parts << Text(RowAttributes) + ": " + set.join(", ");
    return parts.join(", ");
}

void TMainForm::ApplyAccessibleNames() {
    // A box is named by its label, not by what it holds, and so is the box's own text field.
    const auto caption = [](const QLabel* label) {
        QString text = label->text().trimmed();
        return text.endsWith(':') ? text.chopped(1) : text;
    };
    const std::pair<QComboBox*, QString> boxes[] = {
        {ComboBoxPath, caption(LabelPathForSearch)},
        {ComboBoxMinSize, caption(LabelMinimumSize) + ", " + LabelMiB->text().trimmed()}};
    for (const auto& [box, name] : boxes) {
        box->setAccessibleName(name);
        if (box->lineEdit() != nullptr) {
            box->lineEdit()->setAccessibleName(name);
        }
    }
    PageControlHotSettings->setAccessibleName(Text(RowSearchSettings));
}

void TMainForm::AnnounceSearchEnd() {
    // What the completion sound and the balloon say, for those who hear neither.
    const QString state = Text(m_searchWasStopped ? RowSearchStopped : RowSearchCompleted);
    SearchEndAnnouncement->announce(
        state.trimmed() + ". " +
        QString::fromUtf8(BalloonText(FoundCount, FoundTotalSize, Settings.Lang, UserLocale)));
}

void TMainForm::AddRowButtonItems(QMenu* menu, int row) {
    // The row's web-search button (files of no known type), for the keyboard; Properties has
    // its own item already.
    const std::optional<FileInfo> f = Model->fileAt(row);
    if (!f || f->TypeClass != Unclassified) {
        return;
    }
    QAction* before = menu->actions().size() > 3 ? menu->actions().at(3) : nullptr;
    auto* web = new QAction(Text(RowMenuWebSearch), menu);
    menu->insertAction(before, web);
    connect(web, &QAction::triggered, this, [this, row] { RowAction(RowZone::WebSearch, row); });
}
