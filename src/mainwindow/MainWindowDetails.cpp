// The details panel, the actions on a file (double-click zones and the context menu), and the
// drive list.

#include "DirectoryReader.h"
#include "FileAttributes.h"
#include "LanguageTable.h"
#include "PathText.h"
#include "ShellActions.h"
#include "TextFormat.h"
#include "UnitMain.h"
#include "Utf8.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

QString PathText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

namespace {
// Calls `then` once the watched widget's layout has settled after any number of changes.
class LayoutSettledWatcher : public QObject {
public:
    LayoutSettledWatcher(QWidget* watched, std::function<void()> then) : QObject(watched) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, std::move(then));
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            m_timer.start();
        }
        return false;
    }

private:
    QTimer m_timer;
};

// Opens the context menu of the row under a right-click, or of the selected row for the menu
// key.
class RowMenuTrigger : public QObject {
public:
    RowMenuTrigger(QAbstractItemView* view,
                   std::function<void(int row, const QPoint& globalPos)> show)
        : QObject(view), m_view(view), m_show(std::move(show)) {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) {
            return false;
        }
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        const bool keyboard = menu->reason() == QContextMenuEvent::Keyboard;
        const QModelIndex row = keyboard ? m_view->currentIndex() : m_view->indexAt(menu->pos());
        if (row.isValid()) {
            const QRect rect = m_view->visualRect(row);
            const QPoint at = keyboard ? QPoint(rect.left() + 20, rect.bottom()) : menu->pos();
            m_show(row.row(), m_view->viewport()->mapToGlobal(at));
        }
        return true;
    }

private:
    QAbstractItemView* m_view;
    std::function<void(int, const QPoint&)> m_show;
};

void ShowAttribute(QLabel* label, bool set) {
    label->setEnabled(set);
    QFont f = label->font();
    f.setBold(set);
    label->setFont(f);
}
} // namespace

void TMainForm::ListBoxClick() {
    const std::optional<FileInfo> f = Model->fileAt(ListBox->currentIndex().row());
    if (!f) {
        return;
    }
    LabelDateOfCreate->setText(QString::fromUtf8(DateTimeText(f->CreationDate, UserLocale)));
    LabelDateOfModified->setText(QString::fromUtf8(DateTimeText(f->LastWriteDate, UserLocale)));
    LabelDateOfAccessed->setText(QString::fromUtf8(DateTimeText(f->LastAccessDate, UserLocale)));
    LabelSizeInMiB->setText(
        QString::fromUtf8(ListSizeText(f->FileSize, Settings.Lang, UserLocale)));
    LabelSizeOnDisk->setText(
        QString::fromUtf8(ListSizeText(f->SizeOnDisk, Settings.Lang, UserLocale)));
    LabelSizeOnDisk->setToolTip(TakesLittleSpace(*f) ? Text(RowSparseFile) : QString());
    EntryStatus st;
    // A row of an opened list from another machine (its host named) or whose file was
    // replaced: what is at the path here says nothing of it.
    if (const QString elsewhere = RowElsewhereText(ListBox->currentIndex().row());
        !elsewhere.isEmpty()) {
        LabelAttributes->setText(elsewhere);
        for (QLabel* l : {LabelReadOnly, LabelHidden, LabelArchival, LabelSystem}) {
            ShowAttribute(l, false);
        }
        return;
    }
    if (!PathStatus(f->FullPath, st)) {
        // Gone since the search: say so instead of showing attributes it no longer has.
        LabelAttributes->setText(Text(RowFileGone));
        for (QLabel* l : {LabelReadOnly, LabelHidden, LabelArchival, LabelSystem}) {
            ShowAttribute(l, false);
        }
        return;
    }
    LabelAttributes->setText(Text(RowAttributes));
    const FileAttributes a = ReadFileAttributes(f->FullPath);
    ShowAttribute(LabelReadOnly, a.readOnly);
    ShowAttribute(LabelHidden, a.hidden);
    ShowAttribute(LabelArchival, a.archive);
    ShowAttribute(LabelSystem, a.system);
}

void TMainForm::RowAction(RowZone zone, int row) {
    const std::optional<FileInfo> f = Model->fileAt(row);
    if (!f) {
        return;
    }
    if (zone != RowZone::WebSearch && RefuseRowsElsewhere({row})) {
        return; // the file is not here to show
    }
    const QByteArray path = QByteArray::fromStdString(f->FullPath);
    switch (zone) {
    case RowZone::Properties:
        if (!m_services.properties(path)) {
            ShowOwnProperties(*f);
        }
        break;
    case RowZone::WebSearch: {
        const std::string ext = LowerAscii(ExtensionOf(f->FileName));
        if (ext.empty()) {
            m_services.messageBox(Text(RowNoExtension), Text(RowInformation),
                                  QMessageBox::Information);
        } else {
            const QUrl address = WebSearchAddress(SearchEngineUrl, QString::fromUtf8(ext));
            OpenOrSay(address, RowCannotOpenAddress, address.toString());
        }
        break;
    }
    case RowZone::Reveal: {
        QPointer<TMainForm> self(this);
        m_services.reveal(path, [self, what = ShownText(PathText(f->FullPath))](bool opened) {
            if (!opened && self) {
                self->SayCannot(RowCannotShowFile, what);
            }
        });
        break;
    }
    }
}

void TMainForm::OpenOrSay(const QUrl& url, int failedRow, const QString& what) {
    // The answer may come after the window is gone (a helper program still running at close).
    QPointer<TMainForm> self(this);
    m_services.openUrl(url, [self, failedRow, what](bool opened) {
        if (!opened && self) {
            self->SayCannot(failedRow, what);
        }
    });
}

void TMainForm::SayCannot(int row, const QString& what) {
    // The path or address on a line of its own, where a long one is easy to read.
    m_services.messageBox(Text(row).trimmed() + "\n" + what, Text(RowError), QMessageBox::Warning);
}

void TMainForm::OpenFileOfRow(int row) {
    if (RefuseRowsElsewhere({row})) {
        return;
    }
    if (const std::optional<FileInfo> f = Model->fileAt(row)) {
        OpenOrSay(FileUrl(QByteArray::fromStdString(f->FullPath)), RowCannotOpenFile,
                  ShownText(PathText(f->FullPath)));
    }
}

void TMainForm::CopyOfRow(int row, bool fullPath) {
    // The name as the file system gives it, decoded the way Qt decodes file names, so that the
    // text pastes back into a file dialog or a shell as the same file.
    if (const std::optional<FileInfo> f = Model->fileAt(row)) {
        QGuiApplication::clipboard()->setText(PathText(fullPath ? f->FullPath : f->FileName));
    }
}

QMenu* TMainForm::RowContextMenu(int row) {
    auto* menu = new QMenu(this);
    const std::pair<int, std::function<void()>> items[] = {
        {RowMenuShowInFolder, [this, row] { RowAction(RowZone::Reveal, row); }},
        {RowMenuOpen, [this, row] { OpenFileOfRow(row); }},
        {RowMenuProperties, [this, row] { RowAction(RowZone::Properties, row); }},
        {RowMenuCopyFullPath, [this, row] { CopyOfRow(row, true); }},
        {RowMenuCopyName, [this, row] { CopyOfRow(row, false); }},
    };
    // Only the copies for a row whose file is not here (another machine's, or replaced).
    const bool here = RowElsewhereText(row).isEmpty();
    for (const auto& [text, act] : items) {
        QAction* item = menu->addAction(Text(text));
        item->setEnabled(here || text == RowMenuCopyFullPath || text == RowMenuCopyName);
        connect(item, &QAction::triggered, this, act);
    }
    menu->setDefaultAction(menu->actions().first()); // what a double-click on the text does
    AddRowButtonItems(menu, row);
    // On every selected row, not only the one clicked; never while a search fills the list.
    menu->addSeparator();
    QAction* trash = menu->addAction(Text(RowMenuMoveToTrash));
    trash->setShortcut(QKeySequence(Qt::Key_Delete));
    trash->setEnabled(TrashOffered() && here);
    connect(trash, &QAction::triggered, this, &TMainForm::MoveSelectedToTrash);
    // A trash on the same disk frees nothing until it is emptied.
    QAction* erase = menu->addAction(Text(RowMenuDeletePermanently));
    erase->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    erase->setEnabled(TrashOffered() && here);
    connect(erase, &QAction::triggered, this, &TMainForm::DeleteSelectedPermanently);
    return menu;
}

void TMainForm::ShowRowContextMenu(int row, const QPoint& globalPos) {
    // A click on one of several selected rows keeps them all selected, as file managers do.
    const QModelIndex index = Model->index(row);
    if (ListBox->selectionModel()->isSelected(index)) {
        ListBox->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else {
        ListBox->setCurrentIndex(index);
    }
    QMenu* menu = RowContextMenu(row);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void TMainForm::ShowOwnProperties(const FileInfo& f) {
    // Where no file manager offers a properties window: what the details panel knows, at once.
    QStringList lines{
        ShownText(PathText(f.FullPath)),
        QString(),
        Text(RowSize) + " " +
            QString::fromUtf8(ListSizeText(f.FileSize, Settings.Lang, UserLocale)) + " (" +
            QString::fromUtf8(FormatGrouped(f.FileSize, UserLocale)) + Text(RowStatusBytes) + ")",
        Text(RowCreated) + " " + QString::fromUtf8(DateTimeText(f.CreationDate, UserLocale)),
        Text(RowModified) + " " + QString::fromUtf8(DateTimeText(f.LastWriteDate, UserLocale)),
        Text(RowAccessed) + " " + QString::fromUtf8(DateTimeText(f.LastAccessDate, UserLocale))};
    EntryStatus st;
    if (!PathStatus(f.FullPath, st)) {
        // What the search saw, and that the file is gone now: no attributes to claim.
        lines << Text(RowFileGone);
        m_services.messageBox(lines.join("\n"), ShownText(PathText(f.FileName)),
                              QMessageBox::Information);
        return;
    }
    const FileAttributes a = ReadFileAttributes(f.FullPath);
    QStringList attributes;
    if (a.readOnly) {
        attributes << Text(RowReadOnly);
    }
    if (a.hidden) {
        attributes << Text(RowHidden);
    }
    if (a.archive) {
        attributes << Text(RowArchival);
    }
    if (a.system) {
        attributes << Text(RowSystem);
    }
    if (attributes.isEmpty()) {
        attributes << Text(RowAttributesNone);
    }
    lines << Text(RowAttributes) + ": " + attributes.join(", ");
    m_services.messageBox(lines.join("\n"), ShownText(PathText(f.FileName)),
                          QMessageBox::Information);
}

void TMainForm::InstallWatchers() {
    new LayoutSettledWatcher(Panel, [this] { FitWindowToPanel(); });
    new RowMenuTrigger(ListBox, [this](int row, const QPoint& at) { ShowRowContextMenu(row, at); });
    ListBox->onDeleteKey = [this](bool permanently) { RemoveSelected(permanently); };
}

void TMainForm::FitWindowToPanel() {
    // Long dates go below their captions and may wrap, and some languages need more lines:
    // rather than squeeze the panel until texts are cut, the window keeps the height it needs.
    QLayout* layout = Panel->layout();
    const int panel = layout->hasHeightForWidth() ? layout->totalHeightForWidth(Panel->width())
                                                  : layout->totalSizeHint().height();
    const int around = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    setMinimumHeight(std::max(MinimumHeight, panel + around));
}

void TMainForm::FillDriveList() {
    ComboBoxPath->clear();
    const auto add = [this](const QString& folder) {
        if (!folder.isEmpty() && ComboBoxPath->findText(folder, Qt::MatchExactly) < 0) {
            ComboBoxPath->addItem(folder);
        }
    };
    for (const MountedVolume& v : m_services.volumes()) {
        add(QString::fromUtf8(v.mountPoint));
    }
    add(QDir::homePath());
    for (const std::string& folder : Settings.RecentFolders) {
        add(ExactPathText(folder));
    }
    if (ComboBoxPath->count() > 0) {
        ComboBoxPath->setCurrentIndex(0);
    }
}

void TMainForm::BrowseForFolder() {
    if (!m_services.chooseFolder) {
        return;
    }
    const QString typed = ComboBoxPath->currentText();
    const QString chosen =
        m_services.chooseFolder(this, QDir(typed).exists() ? typed : QDir::homePath());
    if (!chosen.isEmpty()) {
        ComboBoxPath->setEditText(chosen);
    }
}

void TMainForm::RememberSearchedFolder(const std::string& root) {
    // The store keeps UTF-8 only: a folder whose name is not is offered for this run alone.
    if (IsValidUtf8(root)) {
        std::vector<std::string>& recent = Settings.RecentFolders;
        std::erase(recent, root);
        recent.insert(recent.begin(), root);
        if (recent.size() > TSettings::RecentFolderCount) {
            recent.resize(TSettings::RecentFolderCount);
        }
    }
    // The list offers it from now on; what is typed stays as it is.
    const QString typed = ComboBoxPath->currentText();
    if (ComboBoxPath->findText(ExactPathText(root), Qt::MatchExactly) < 0) {
        ComboBoxPath->addItem(ExactPathText(root));
    }
    ComboBoxPath->setEditText(typed);
}
