// A search run: Start and Stop, the controls of the two states, taking the walk's finds in
// batches, and the announcement at the end.

#include "CompletionSound.h"
#include "ErrorText.h"
#include "LanguageTable.h"
#include "PathText.h"
#include "SpokenAnnouncement.h"
#include "TextFormat.h"
#include "UniqueFd.h"
#include "UnitMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

ScanOptions TMainForm::SearchOptions() const {
    // The options mix saved settings with live widget state. The analysis flag comes from the
    // checkbox, and the periods come from the combo boxes' indices, which ApplyLanguage never
    // leaves below 0.
    ScanOptions o;
    o.root = SearchRoot;
    o.minSizeBytes = MinSizeBytes;
    o.searchInSubfolders = Settings.SearchInSubfolders;
    o.oneFileSystem = Settings.OneFileSystem;
    o.excludes = ExcludesForRoot(Settings.ExcludedFolders, SearchRoot);
    o.analyze = CheckBoxAnalysis->isChecked();
    o.dateFilters.CompareCreated = Settings.CompareCreated;
    o.dateFilters.CompareModified = Settings.CompareModified;
    o.dateFilters.CompareAccessed = Settings.CompareAccessed;
    o.dateFilters.CreatedPeriod = ComboBoxCompareCreated->currentIndex();
    o.dateFilters.ModifiedPeriod = ComboBoxCompareModified->currentIndex();
    o.dateFilters.AccessedPeriod = ComboBoxCompareAccessed->currentIndex();
    return o;
}

// One button serves four jobs, checked in this order: reading a list is stopped, then a duplicate
// search, then a running walk. Only in an idle window with enabled inputs does it start a new
// search.
void TMainForm::ButtonStartStopClick() {
    if (m_listRead) {
        StopListRead(); // a list being read, not a walk
        return;
    }
    if (m_duplicateJob) {
        StopDuplicates();
        return;
    }
    if (m_search.searching()) {
        // Stop: the window is idle at once; the walk ends at its next entry and what it found
        // before still arrives on the next ticks.
        StopTrayAnimation();
        m_search.stop(m_run != nullptr);
        ShowSearchControls();
        // No SearchRun exists yet, because the options are still waiting for LoadSystemIcons.
        // Dropping them and finishing is all the stop needs.
        if (m_walkWaitingForIcons) {
            // Stopped before it walked: it ends here.
            m_walkWaitingForIcons.reset();
            FinishSearch();
            return;
        }
        if (m_run) {
            m_run->stop();
        }
        m_searchWasStopped = true;
        ShowSearchState();
        return;
    }
    if (!m_search.inputsEnabled()) {
        return; // closing
    }
    // The size is checked before anything is changed, so an invalid entry leaves the last list,
    // its counts and the root untouched.
    const auto minSize =
        MinSizeBytesFromText(ComboBoxMinSize->currentText().toStdString(), UserLocale);
    if (!minSize) {
        m_services.messageBox(Text(RowInvalidData), Text(RowError), QMessageBox::Warning);
        return;
    }
    if (m_run) {
        // A stopped walk may still be finishing its last entries (or be stuck on a dead network
        // mount): those belong to the old list, and the new search does not wait for them.
        FinishInBackground(std::move(m_run));
        m_batchTimer->stop();
    }
    const std::string root = ExactPathBytes(ComboBoxPath->currentText());
    // A folder that cannot be searched leaves the last list as it was.
    if (const int error = FolderOpenError(root); error != 0) {
        SayCannotOpenFolder(root, error);
        return;
    }
    // The new root and the size limit are stored only after both checks have passed.
    MinSizeBytes = *minSize;
    SearchRoot = root;
    RememberSearchedFolder(root);
    m_search.start();
    ShowSearchControls();
    Model->clear();
    ForgetOldList();
    SearchEndAnnouncement->withdraw();
    m_searchClock.start();
    m_lastProgressMs = -1;
    ShowSearchState();
    FoundCount = 0;
    FoundTotalSize = 0;
    FoundTotalOnDisk = 0;
    ShowCountAndTotal();
    if (Settings.AnimationIcon) {
        StartTrayAnimation();
    }
    ScanOptions options = SearchOptions();
    // The walk's end arrives as a queued call, so the window finishes without waiting for a tick.
    options.finished = [this] {
        QMetaObject::invokeMethod(this, &TMainForm::TakeFound, Qt::QueuedConnection);
    };
    // Both icon settings are checked: the walk waits only when system icons are wanted but not yet
    // loaded.
    if (Settings.UseSystemIcon && !Settings.SystemIconsLoaded) {
        // Every file found gets its icon position, so the walk waits for the icons; the
        // window does not.
        m_walkWaitingForIcons = std::move(options);
        LoadSystemIcons();
        return;
    }
    StartWalk(std::move(options));
}

void TMainForm::ForgetOldList() {
    UnreadableFolders.clear();
    ShowUnreadableFolders();
    for (QLabel* l : {LabelSizeInMiB, LabelSizeOnDisk, LabelDateOfCreate, LabelDateOfModified,
                      LabelDateOfAccessed}) {
        l->clear();
    }
    m_searchWasStopped = false;
}

void TMainForm::StartWalk(ScanOptions options) {
    if (Settings.UseSystemIcon && Settings.SystemIconsLoaded) {
        // The lookup works on a copy of ExtensionIcons taken now, so the walk never reads the
        // window's member.
        options.findExtensionIcon = [list = ExtensionIcons](const std::string& extension) {
            return FindExtensionIcon(*list, extension);
        };
    }
    // This service runs last, so it sees the final options, icon lookup included, and may change
    // them.
    if (m_services.adjustScan) {
        m_services.adjustScan(options);
    }
    m_run = std::make_unique<SearchRun>(options);
    if (!m_run->start()) {
        // Gone or locked since Start was pressed.
        const std::string root = m_run->root();
        const int error = m_run->rootError();
        m_run.reset();
        FinishSearch();
        SayCannotOpenFolder(root, error);
        return;
    }
    emit searchStarted();
    m_batchTimer->start();
}

int TMainForm::FolderOpenError(const std::string& root) {
    // The folder is opened only to test it. O_DIRECTORY makes a regular file fail with ENOTDIR,
    // and UniqueFd closes a descriptor that did open. The result is 0 on success, otherwise errno
    // from the open.
    const UniqueFd fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd ? 0 : errno;
}

void TMainForm::SayCannotOpenFolder(const std::string& root, int error) {
    m_services.messageBox(Text(RowCannotOpenFolder) + PathText(root) + "\n" +
                              QString::fromLocal8Bit(ErrorText(error)),
                          Text(RowError), QMessageBox::Critical);
}

// The batch timer calls this, and so does the walk's queued end call. A call that arrives after
// the run is gone only stops the timer.
void TMainForm::TakeFound() {
    if (!m_run) {
        m_batchTimer->stop();
        return;
    }
    // A wait of zero means the call takes what is ready and never blocks the window.
    const FoundBatch batch = m_run->take(std::chrono::milliseconds(0));
    if (!batch.empty()) {
        // The count and total size are taken from the run's own totals, but the on-disk size is
        // added up batch by batch, since the run does not supply it.
        FoundCount = m_run->foundCount();
        FoundTotalSize = m_run->foundTotalSize();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            FoundTotalOnDisk += batch.row(i).sizeOnDisk;
        }
        Model->appendBatch(batch);
        // With autoscroll the last row becomes current and is scrolled into view. Without it, the
        // details of the selected row are refreshed, because its values may have changed.
        if (Settings.AutoscrollList) {
            const QModelIndex last = Model->index(Model->rowCount() - 1);
            ListBox->setCurrentIndex(last);
            ListBox->scrollTo(last);
        } else if (ListBox->currentIndex().isValid()) {
            ListBoxClick();
        }
        ShowCountAndTotal();
    }
    ShowUnreadableFolders();
    // The status text is refreshed at most once per ProgressIntervalMs. ShowSearchState records
    // the time of each refresh in m_lastProgressMs.
    if (m_search.searching() && m_searchClock.elapsed() - m_lastProgressMs >= ProgressIntervalMs) {
        ShowSearchState();
    }
    if (m_run->ended()) {
        m_batchTimer->stop();
        m_run.reset();
        // The run is reset before FinishSearch, so the controls and the state text it shows see no
        // walk.
        Model->dropSpareIndex();
        // The walkers' batches went through heaps of their own: give back what they left.
        malloc_trim(0);
        FinishSearch();
    }
}

void TMainForm::FinishSearch() {
    StopTrayAnimation();
    // Without a tray (no TrayIcon) the announcement goes to a desktop notification instead.
    const bool outOfSight = isMinimized() || !isVisible();
    // When the window is minimized or hidden, the user is told if there is no tray icon or the
    // tray icon is visible. With a tray icon that is hidden, no notice is given.
    if (outOfSight && (TrayIcon == nullptr || TrayIcon->isVisible())) {
        NotifySearchCompleted();
    }
    m_search.walkEnded();
    ShowSearchControls();
    ShowSearchState();
    AnnounceSearchEnd();
    emit searchFinished();
}

// The count and total go in the second and third status panels. While a search has found nothing
// yet, the total panel shows the start text instead of a zero size.
void TMainForm::ShowCountAndTotal() {
    StatusPanels[1]->setText(QString::fromUtf8(StatusCountText(FoundCount, Settings.Lang)));
    const QString total =
        FoundCount == 0 && m_search.searching()
            ? QString::fromUtf8(StatusStartTotalText(Settings.Lang))
            : QString::fromUtf8(StatusTotalText(FoundTotalSize, Settings.Lang, UserLocale));
    StatusPanels[2]->setText(total);
    // What deleting them all would free: less than the total for sparse or compressed files.
    StatusPanels[2]->setToolTip(
        Text(RowSizeOnDisk) + " " +
        QString::fromUtf8(ListSizeText(FoundTotalOnDisk, Settings.Lang, UserLocale)));
}

QString ElapsedText(std::int64_t ms) {
    // Minutes are not padded below an hour. For example, 65000 ms gives "1:05", and 3725000 ms
    // gives 3725 s, which is "1:02:05".
    const std::int64_t seconds = ms / 1000;
    const auto two = [](std::int64_t n) { return QString("%1").arg(n, 2, 10, QChar('0')); };
    if (seconds >= 3600) {
        return QString::number(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" +
               two(seconds % 60);
    }
    return QString::number(seconds / 60) + ":" + two(seconds % 60);
}

// The first panel shows the elapsed time during a search, otherwise Ready or Stopped. The tray
// tooltip repeats the state and the folder only while a search runs.
void TMainForm::ShowSearchState() {
    QString state;
    QString folder;
    if (m_search.searching()) {
        // The count can stand still for long on a tree of small files: the clock and the
        // folder being read show that the walk goes on.
        m_lastProgressMs = m_searchClock.elapsed();
        state = Text(RowSearching) + " " + ElapsedText(m_lastProgressMs);
        if (m_run) {
            const std::string current = m_run->progress().currentFolder;
            if (!current.empty()) {
                folder = Text(RowReadingFolder) + ShownText(PathText(current));
            }
        }
    } else {
        state = Text(m_searchWasStopped ? RowSearchStopped : RowReady);
    }
    StatusPanels[0]->setText(state);
    StatusFolder->setText(folder);
    if (TrayIcon != nullptr) {
        TrayIcon->setToolTip(!m_search.searching()
                                 ? QString("Brontelix")
                                 : "Brontelix\n" + state +
                                       (folder.isEmpty() ? QString() : "\n" + folder));
    }
}

void TMainForm::ShowUnreadableFolders() {
    // The run's list is copied only when its count differs from the list held, so a tick with no
    // new unreadable folder copies nothing.
    if (m_run && m_run->unreadableCount() != static_cast<std::int64_t>(UnreadableFolders.size())) {
        UnreadableFolders = m_run->unreadableFolders();
        if (UnreadableDialog != nullptr && UnreadableDialog->isVisible()) {
            ShowUnreadableList();
        }
    }
    // The count in the status bar, the first few folders in its tooltip, all of them with
    // their reasons in a list that a click opens.
    constexpr std::size_t kListed = 20;
    QStringList lines;
    for (std::size_t i = 0; i < UnreadableFolders.size() && i < kListed; ++i) {
        lines << ShownText(PathText(UnreadableFolders[i].path));
    }
    const auto count = static_cast<qsizetype>(UnreadableFolders.size());
    const qsizetype more = count - lines.size();
    // For example, 23 folders give 20 path lines plus one RowAndMore line with 3.
    if (more > 0) {
        lines << Text(RowAndMore).arg(more);
    }
    StatusUnreadable->setText(Text(RowUnreadableFolders) + QString::number(count));
    StatusUnreadable->setToolTip(lines.join('\n'));
    // The status item is hidden while no folder is unreadable.
    StatusUnreadable->setVisible(count > 0);
}

// The dialog is built once, on the first call, and then kept. Its table is found again by object
// name, and its title, headings and rows are set anew on every call. show() leaves it modeless.
void TMainForm::ShowUnreadableList() {
    if (UnreadableDialog == nullptr) {
        UnreadableDialog = new QDialog(this);
        UnreadableDialog->resize(640, 360);
        auto* layout = new QVBoxLayout(UnreadableDialog);
        auto* table = new QTableWidget(UnreadableDialog);
        table->setObjectName("UnreadableTable");
        table->setColumnCount(2);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
        table->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(table);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, UnreadableDialog);
        connect(buttons, &QDialogButtonBox::rejected, UnreadableDialog, &QDialog::reject);
        layout->addWidget(buttons);
    }
    auto* table = UnreadableDialog->findChild<QTableWidget*>("UnreadableTable");
    // The title is the status label's text without its colon.
    UnreadableDialog->setWindowTitle(Text(RowUnreadableFolders).remove(':').trimmed());
    table->setHorizontalHeaderLabels({Text(RowColumnFolder), Text(RowColumnReason)});
    table->setRowCount(static_cast<int>(UnreadableFolders.size()));
    for (std::size_t i = 0; i < UnreadableFolders.size(); ++i) {
        const int row = static_cast<int>(i);
        table->setItem(row, 0,
                       new QTableWidgetItem(ShownText(PathText(UnreadableFolders[i].path))));
        table->setItem(
            row, 1,
            new QTableWidgetItem(QString::fromLocal8Bit(ErrorText(UnreadableFolders[i].error))));
    }
    table->resizeColumnToContents(0);
    UnreadableDialog->show();
    UnreadableDialog->raise();
}

void TMainForm::ShowSearchControls() {
    // Every input follows m_search.inputsEnabled(). A period box is on only when its date
    // comparison is also turned on in the settings.
    const bool enabled = m_search.inputsEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{
             LabelPathForSearch, ComboBoxPath, ButtonBrowseFolder, SpeedButtonUpdateDrives,
             LabelMinimumSize, ComboBoxMinSize, LabelMiB, CheckBoxSearchInSubfolders,
             CheckBoxOneFileSystem, CheckBoxAnalysis, CheckBoxCompareCreated,
             CheckBoxCompareModified, CheckBoxCompareAccessed, GroupBoxDetails}) {
        w->setEnabled(enabled);
    }
    ComboBoxCompareCreated->setEnabled(enabled && Settings.CompareCreated);
    ComboBoxCompareModified->setEnabled(enabled && Settings.CompareModified);
    ComboBoxCompareAccessed->setEnabled(enabled && Settings.CompareAccessed);
    // Sorting and export need an idle window with rows. Find duplicates follows rowsMayBeRemoved
    // instead, so it can be on while a search runs.
    const bool haveFiles = Model->rowCount() > 0;
    MenuSorting->menuAction()->setEnabled(enabled && haveFiles);
    MenuExport->setEnabled(enabled && haveFiles);
    MenuDuplicates->setEnabled(m_search.rowsMayBeRemoved() && haveFiles);
    MenuSettings->setEnabled(enabled);
    MenuOpenList->setEnabled(enabled);
    ButtonStartStop->setText(Text(enabled ? RowStartSearch : RowStopSearch));
    FitTextsToPanel();
    // Once the search is idle, no sort key is shown as checked, because the new list is in the
    // order it was found. The ExclusiveOptional policy permits every key to be unchecked.
    if (enabled) {
        for (QAction* key : {MenuFileSize, MenuCreationDate, MenuLastAccessDate, MenuLastWriteDate,
                             MenuFileType}) {
            key->setChecked(false);
        }
    }
}

void TMainForm::NotifySearchCompleted() {
    m_sound->play();
    const QString title = Text(RowSearchCompleted);
    const QString text =
        QString::fromUtf8(BalloonText(FoundCount, FoundTotalSize, Settings.Lang, UserLocale));
    // A visible tray icon shows the message as a balloon for 5000 ms, and otherwise the notify
    // service shows it.
    if (TrayIcon != nullptr && TrayIcon->isVisible()) {
        TrayIcon->showMessage(title, text, QSystemTrayIcon::Information, 5000);
    } else {
        m_services.notify(title, text);
    }
}
