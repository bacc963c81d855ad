#pragma once
// The main window: search inputs, quick settings, details and Start/Stop on the left; the
// result list filling the rest; status bar, main menu and tray icon. Split by concern:
// UnitMain.cpp (construction, state), MainWindowLayout.cpp (components), MainWindowMenus.cpp
// (menus, language, commands), MainWindowSearch.cpp (a search run), MainWindowDetails.cpp
// (details panel and file actions), MainWindowTrash.cpp (moving files to the trash),
// MainWindowTray.cpp (tray icon), MainWindowInstance.cpp
// (the program's start and a second start's hand-over).
//
// Threads: everything here runs on the GUI thread. A search walks on the FolderScan's own
// workers; the window takes their finds on a timer and never blocks on them.

#include "Duplicates.h"
#include "LanguageTable.h"
#include "ListInput.h"
#include "Locale.h"
#include "MountedVolumes.h"
#include "Registry.h"
#include "ResultListModel.h"
#include "ResultListView.h"
#include "SearchRun.h"
#include "SearchState.h"
#include "ShownText.h"
#include "StatusLabels.h"
#include "SystemIcons.h"
#include "Unithotsettings.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class CompletionSound;
class DuplicatesView;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class MapView;
class TypeSummaryBar;
struct MapHit;
class QPushButton;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;
class SpokenAnnouncement;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // What the window asks of the desktop. Tests replace these to watch what would happen.
    struct Services {
        std::function<void(const QString& text, const QString& caption, QMessageBox::Icon)>
            messageBox;
        // These two report once, maybe later, whether one of the desktop's ways took the request.
        std::function<void(const QByteArray& path, std::function<void(bool opened)> done)> reveal;
        std::function<void(const QUrl&, std::function<void(bool opened)> done)> openUrl;
        std::function<bool(const QByteArray& path)> properties; // false: no file manager offers one
        std::function<std::vector<MountedVolume>()> volumes;
        std::function<void(const QString& title, const QString& text)> notify;
        QStringList soundCandidates;
        bool trayAvailable = true;
        // Asked every TrayWatchIntervalMs while there is no tray; null: never looked at again.
        std::function<bool()> trayAvailableNow;
        // Last word on the options of each walk (tests slow or gate the walk with it).
        std::function<void(ScanOptions&)> adjustScan;
        // Last word on the options of each Find duplicates run (tests gate its reads with it).
        std::function<void(DuplicateOptions&)> adjustDuplicates;
        // The settings store's folder; "" keeps the window from loading or saving any settings.
        std::string settingsFolder;
        // A Yes/No question with No as the default button; true for Yes. Null answers No.
        std::function<bool(const QString& text, const QString& caption, QMessageBox::Icon icon)>
            askYesNo;
        // The desktop's folder chooser, opened at `start`; "" when the user cancels.
        std::function<QString(QWidget* parent, const QString& start)> chooseFolder;
        // The desktop's file chooser for a list to open (Open list...); "" when cancelled.
        std::function<QString(QWidget* parent)> chooseListFile;
    };
    [[nodiscard]] static Services DefaultServices();

    // `arguments` are the command line without the program name ("/path" "FOLDER").
    explicit TMainForm(const QStringList& arguments = {}, Services services = DefaultServices(),
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // The position of `extension` in `list` (exact comparison), or -1. Any thread.
    [[nodiscard]] static std::int32_t FindExtensionIcon(const ExtensionIconList& list,
                                                        const std::string& extension);
    // Row `row` of the language table in the window's language.
    [[nodiscard]] QString Text(int row) const;
    // A second start's hand-over (SingleInstance): the window comes forward and out of the
    // minimised state; unless a search runs, a "/path" folder goes into the path box.
    void TakeHandOver(const QStringList& arguments, const QString& workingFolder);
    // Reads the list at `path` (brontelix-cli --print json) on a worker thread and shows it in
    // place of the list when it was read whole; a bad line is said with the file and the line,
    // and the list shown stays. Not while a search runs (false then, and nothing starts).
    bool OpenListFile(const std::string& path);
    // Closes the window as Exit does, also over an open dialog or hidden to the tray, and ends
    // the program (the tray menu's Exit, SIGTERM, SIGHUP).
    void CloseAsExit();
    // The search state's clock is shown again at most this often (milliseconds).
    static constexpr int ProgressIntervalMs = 250;
    // The window is never lower than this.
    static constexpr int MinimumHeight = 585;
    // The window takes the walk's finds every this many milliseconds: ten times a second
    // looks live, and each turn's layout and repaint is then spread over more rows.
    static constexpr int BatchIntervalMs = 100;
    // How often the window looks for a tray that was not there at the start.
    static constexpr int TrayWatchIntervalMs = 1000;

signals:
    void searchStarted();
    void searchFinished();
    void systemIconsLoaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Tests reach these through their driver only, which acts as the user would.
    friend class WindowDriver;

    // Settings and regional settings; the window reads them at the moment of use.
    TSettings Settings;
    // Open on the program's key from the start until the settings are saved; null when the
    // store could not be reached (SettingsUnavailable): then nothing is loaded or saved.
    std::unique_ptr<Registry> SettingsRegistry;
    bool SettingsUnavailable = false;
    Locale UserLocale;
    QString WebsiteAddress;
    QString WebsiteUrl;
    QString HelpUrl;
    QString SearchEngineUrl;

    // Search state.
    std::int64_t MinSizeBytes = 0;
    std::int64_t FoundCount = 0;
    std::int64_t FoundTotalSize = 0;
    std::string SearchRoot;

    // Components.
    QWidget* Panel = nullptr;
    QLabel* LabelPathForSearch = nullptr;
    QComboBox* ComboBoxPath = nullptr;
    QToolButton* SpeedButtonUpdateDrives = nullptr;
    QToolButton* ButtonBrowseFolder = nullptr; // the desktop's folder chooser
    QLabel* LabelMinimumSize = nullptr;
    QComboBox* ComboBoxMinSize = nullptr;
    QLabel* LabelMiB = nullptr;
    QGroupBox* GroupBoxHotSettings = nullptr;
    QTabWidget* PageControlHotSettings = nullptr;
    QWidget* TabSheetBasic = nullptr;
    QCheckBox* CheckBoxSearchInSubfolders = nullptr;
    QCheckBox* CheckBoxOneFileSystem = nullptr;
    QCheckBox* CheckBoxAutoscrollList = nullptr;
    QCheckBox* CheckBoxShowFullPath = nullptr;
    QCheckBox* CheckBoxShowSize = nullptr;
    QCheckBox* CheckBoxAnalysis = nullptr;
    QCheckBox* CheckBoxCompareCreated = nullptr;
    QCheckBox* CheckBoxCompareModified = nullptr;
    QCheckBox* CheckBoxCompareAccessed = nullptr;
    QComboBox* ComboBoxCompareCreated = nullptr;
    QComboBox* ComboBoxCompareModified = nullptr;
    QComboBox* ComboBoxCompareAccessed = nullptr;
    QGroupBox* GroupBoxDetails = nullptr;
    QLabel* LabelSize = nullptr;
    QLabel* LabelSizeInMiB = nullptr;
    QLabel* LabelCreated = nullptr;
    QLabel* LabelDateOfCreate = nullptr;
    QLabel* LabelModified = nullptr;
    QLabel* LabelDateOfModified = nullptr;
    QLabel* LabelAccessed = nullptr;
    QLabel* LabelAttributes = nullptr;
    QLabel* LabelReadOnly = nullptr;
    QLabel* LabelHidden = nullptr;
    QLabel* LabelArchival = nullptr;
    QLabel* LabelSystem = nullptr;
    QPushButton* ButtonStartStop = nullptr;
    ResultListView* ListBox = nullptr;
    ResultListModel* Model = nullptr;
    ResultRowDelegate* RowDelegate = nullptr;
    // The map of where the space goes, beside the list in a splitter; hidden unless chosen.
    QSplitter* ListAndMap = nullptr;
    // The map's side: the summary by type above the map, and the filter by type when one is on.
    QWidget* MapPanel = nullptr;
    TypeSummaryBar* SummaryBar = nullptr;
    QWidget* FilterRow = nullptr;
    QLabel* FilterLabel = nullptr;
    QToolButton* ButtonShowAll = nullptr;
    MapView* Map = nullptr;
    QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
    // The folder a search reads now (empty otherwise), and the count of the folders that could
    // not be read (hidden when none; a click lists them all with their reasons). Both give way
    // to the count and the total where the bar is short.
    ElidedLabel* StatusFolder = nullptr;
    ElidedLabel* StatusUnreadable = nullptr;
    // The folders the last search could not read, and the list a click on their count opens.
    std::vector<UnreadableFolder> UnreadableFolders;
    QDialog* UnreadableDialog = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    // Says the end of a search to a screen reader (draws nothing).
    SpokenAnnouncement* SearchEndAnnouncement = nullptr;

    QMenu* MenuControl = nullptr;
    QAction* MenuExport = nullptr;
    QAction* MenuMap = nullptr; // shows or hides the map beside the list
    QMenu* MenuLanguage = nullptr;
    QAction* MenuSettings = nullptr;
    QAction* MenuExit = nullptr;
    QMenu* MenuSorting = nullptr;
    QAction* MenuFileSize = nullptr;
    QAction* MenuCreationDate = nullptr;
    QAction* MenuLastAccessDate = nullptr;
    QAction* MenuLastWriteDate = nullptr;
    QAction* MenuFileType = nullptr;
    QAction* MenuAscending = nullptr;
    QAction* MenuDescending = nullptr;
    QMenu* MenuHelp = nullptr;
    QAction* MenuHelpOnline = nullptr;
    QAction* MenuCheckUpdate = nullptr;
    QAction* MenuAbout = nullptr;
    QAction* LanguageItems[LanguageCount] = {}; // by language index

    // Handlers and operations.
    // The path box's list: the mounted volumes, the home folder and the folders searched last.
    void FillDriveList();
    void BrowseForFolder();
    void ApplyLanguage();
    void CheckLanguageMenuItem();
    // A language chosen in the Language menu.
    void LanguageClick(int lang);
    void ButtonStartStopClick();
    // Starts loading the registered file-type icons, once per run; systemIconsLoaded() follows
    // when they are there. Never blocks the window.
    void LoadSystemIcons();
    // Enables what the search state allows.
    void ShowSearchControls();
    void NotifySearchCompleted();
    void ListBoxClick();
    void RowAction(RowZone zone, int row);
    // The context menu of a row (the caller owns it): show in folder, open, properties, copy
    // the full path, copy the name.
    [[nodiscard]] QMenu* RowContextMenu(int row);
    void ShowRowContextMenu(int row, const QPoint& globalPos);
    void OpenFileOfRow(int row);
    void CopyOfRow(int row, bool fullPath);
    // Moving the selected rows' files to the trash: only while no search runs (nor a stopped
    // one still delivers), after the user's Yes (and a second one for files of high deletion
    // risk), and only files whose path still names the file that was listed.
    [[nodiscard]] bool TrashOffered() const;
    void MoveSelectedToTrash();
    // The same questions and checks, then the files are removed for good (Shift+Delete).
    void DeleteSelectedPermanently();
    // The selected rows in ascending order.
    [[nodiscard]] std::vector<int> SelectedRows() const;
    // Opens `url`, or says `failedRow` followed by `what` when nothing on this desktop could.
    void OpenOrSay(const QUrl& url, int failedRow, const QString& what);
    void SayCannot(int row, const QString& what);
    void ShowUnreadableFolders();
    // A new list replaces the old one: no unreadable folders, no details, not stopped.
    void ForgetOldList();
    // Opens (or brings up to date) the list of every unreadable folder with its reason.
    void ShowUnreadableList();
    // The first status panel, the folder being read and the tray's tooltip: ready, stopped
    // with a partial list, or searching with the time since Start.
    void ShowSearchState();
    // The count and the total (and the space they take on disk) in the status bar.
    void ShowCountAndTotal();
    // A sort key chosen in the Sorting menu (the action names the key).
    void SortKeyClick(QAction* sender);
    void ShowSortedList();
    // A row as a screen reader says it: what the row shows, in its order ("1.50 GiB,
    // /srv/a.iso, Deletion: not allowed").
    [[nodiscard]] QString RowSpokenText(const FileInfo& f) const;
    // A row's details as a screen reader says them: on disk, the three dates, the attributes,
    // as the details panel shows them.
    [[nodiscard]] QString RowSpokenDetails(const FileInfo& f) const;
    // Names for the controls that show a value instead of a caption (the editable boxes, named
    // by their labels) and for the settings pages, in the language chosen.
    void ApplyAccessibleNames();
    // Tells a screen reader that the search ended, with the count and the total.
    void AnnounceSearchEnd();
    // The items a row's own buttons stand for, added to its menu for keyboard users.
    void AddRowButtonItems(QMenu* menu, int row);
    void MenuAscendingClick(QAction* sender);
    void MenuExportClick();
    void MenuHelpOnlineClick();
    void MenuCheckUpdateClick();
    void SetHotSettingsStyle(int style);
    // Loads the stored settings into the controls and the record, with the recovery when a
    // value is missing or damaged. Part of construction.
    void LoadWindowSettings();
    // Stores what the controls and the record hold and closes the store; once, on the first
    // close or quit request.
    void SaveWindowSettings();
    // Stores them and keeps everything going: the session manager's request for the data
    // (a checkpoint, or a logout that may be cancelled).
    void StoreWindowSettings();
    // The Settings dialog; afterwards the page style and the tray icon follow what it chose.
    void MenuSettingsClick();
    // The About box.
    void MenuAboutClick();
    void FitTextsToPanel();
    // The window is never lower than the left panel needs for its texts in this language and
    // regional format, nor lower than MinimumHeight.
    void FitWindowToPanel();
    [[nodiscard]] bool isSearching() const { return m_search.searching(); }
    // Shown, out of the minimised state or back from the tray (maximised again when it was
    // hidden maximised), raised and asking for the focus.
    void BringToFront();
    // The tray menu's texts in the current language and search state.
    void RetextTrayMenu();

    // A click on the tray icon: brings the window back when "Minimize to tray" is on.
    void TrayIconClick();

    // Search state.
    std::int64_t FoundTotalOnDisk = 0;

    // The registered file-type icons: position i of ExtensionIcons is image i of
    // SystemImageList. Empty until loaded (Settings.SystemIconsLoaded), then never changed, so
    // the walkers may read ExtensionIcons.
    std::shared_ptr<const ExtensionIconList> ExtensionIcons = std::make_shared<ExtensionIconList>();
    std::shared_ptr<IconImageList> SystemImageList = std::make_shared<IconImageList>();

    // Components.
    QWidget* TabSheetExtra = nullptr;
    QLabel* LabelOnDisk = nullptr;
    QLabel* LabelSizeOnDisk = nullptr; // what deleting the file frees
    QLabel* LabelDateOfAccessed = nullptr;
    QMenu* TrayMenu = nullptr; // the tray icon's context menu: Show, Start/Stop search, Exit
    QAction* TrayShow = nullptr;
    QAction* TrayStartStop = nullptr;
    QAction* TrayExit = nullptr;

    // Hidden to the tray from the maximised state; the window comes back maximised.
    bool WasMaximized = false;
    // The bounds the window had just before it was last maximised (empty: never maximised).
    QRect RestoreBounds;

    void BuildComponents();
    // The map: shown or hidden (the menu item), fed the rows shown at most a few times a second,
    // its tiles tied to the list's rows.
    void BuildMap(QWidget* parent);
    void ConnectMap();
    void ShowMap(bool on);
    void FeedMap();
    void MapFileClicked(std::uint32_t fileRow);
    // Shows only the files of `typeClass`; the class shown already, or -1, shows all again.
    void FilterByClass(int typeClass);
    // The map side's texts in the current language.
    void RetextMapPanel();
    [[nodiscard]] QString MapHitText(const MapHit& hit) const;
    void BuildMenus();
    void BuildTray();
    void CreateTrayIcon();
    void ConnectHandlers();
    void InstallWatchers();
    void TakeFound();
    void FinishSearch();
    // The walk of a search whose controls are set already.
    void StartWalk(ScanOptions options);
    // 0 when `root` opens as a folder, else the errno.
    [[nodiscard]] static int FolderOpenError(const std::string& root);
    void SayCannotOpenFolder(const std::string& root, int error);
    void SystemIconsReady();
    void StartTrayAnimation();
    void StopTrayAnimation();
    void ShowOwnProperties(const FileInfo& file);
    void RemoveSelected(bool permanently);
    void RemoveTrashedRows(const std::vector<int>& rows);
    void LoadCompletedSound();
    void TakeStartupPath(const QStringList& arguments);
    void RememberSearchedFolder(const std::string& root);
    [[nodiscard]] ScanOptions SearchOptions() const;
    [[nodiscard]] int SortCode(QAction* key) const;

    // A list read from a file (MainWindowOpenList.cpp). Reading counts as a search for the
    // search state: Stop ends it and the list shown before stays.
    struct ListReadJob;
    QAction* MenuOpenList = nullptr;
    std::shared_ptr<ListReadJob> m_listRead; // the read running now, if any
    QTimer* m_listTimer = nullptr;           // shows the time the read has taken
    // The store of the list opened last; its rows are acted on only where the file at the
    // path is still the one listed, on this machine.
    std::weak_ptr<const FoundFiles> m_openedList;
    std::string m_hostName; // this machine's, as lists name it
    void BuildOpenList();
    void MenuOpenListClick();
    void StopListRead();
    // The window going: the read ends at its next block and posts nothing.
    void AbandonListRead();
    void FinishListRead(const std::shared_ptr<ListReadJob>& job,
                        const std::shared_ptr<FoundFiles>& files, const ListReadResult& result);
    void ShowListReading();
    // A row of an opened list that is not this machine's file any more: the text that says so
    // (host or path with the reason), else empty. Rows of a search are always here.
    [[nodiscard]] QString RowElsewhereText(int row) const;
    // Says so for the first row of `rows` that is elsewhere; true when one was.
    bool RefuseRowsElsewhere(const std::vector<int>& rows);

    // Find duplicates (MainWindowDuplicates.cpp). The run counts as a search for the search
    // state: Stop ends it, and the list stays as it is until it ends.
    struct DuplicateJob;
    QAction* MenuDuplicates = nullptr;
    DuplicatesView* DuplicatesWindow = nullptr;   // the groups of the last run
    std::shared_ptr<DuplicateJob> m_duplicateJob; // the run going on now, if any
    bool m_removingDuplicates = false;            // the groups window's own removal is going on
    QTimer* m_duplicateTimer = nullptr;           // shows its progress
    void BuildDuplicates();
    void MenuDuplicatesClick();
    void ShowDuplicateProgress();
    void StopDuplicates();
    // The window going: the run ends at its next read and posts nothing.
    void AbandonDuplicates();
    void FinishDuplicates(const std::shared_ptr<DuplicateJob>& job,
                          const std::shared_ptr<const FoundFiles>& files,
                          const DuplicateResult& result);
    void ShowDuplicates(const std::shared_ptr<const FoundFiles>& files,
                        std::vector<DuplicateGroup> groups);
    // The copies the groups' view marks, with the list's questions; a group whose kept copy is
    // not the file compared any more keeps all its files.
    void RemoveMarkedDuplicates(bool permanently);
    // The list's removal of `rows` (ascending): the questions, the identity checks, the move
    // or removal; `mayRemove` (if set) has the last word on each row after the questions.
    void RemoveRows(const std::vector<int>& rows, bool permanently,
                    const std::function<bool(int row)>& mayRemove);

    Services m_services;
    std::unique_ptr<SearchRun> m_run;
    QTimer* m_batchTimer = nullptr;
    QTimer* m_trayTimer = nullptr;
    QTimer* m_mapTimer = nullptr; // the map takes the list's changes when it fires
    int m_trayFrame = 0;
    std::vector<QIcon> m_trayFrames;
    CompletionSound* m_sound = nullptr;
    QActionGroup* m_sortKeys = nullptr;
    SearchState m_search;
    bool m_searchWasStopped = false; // the last search ended by Stop: its list is partial
    QElapsedTimer m_searchClock;
    qint64 m_lastProgressMs = -1;
    double m_buttonFontSize = 9.0;
    bool m_settingsSaved = false; // also when the user chose to end without saving
    SystemIconLoader* m_iconLoader = nullptr;
    // A search started while the registered icons load walks once they are there.
    std::optional<ScanOptions> m_walkWaitingForIcons;
};

// A path or file name as the disk gives it (bytes), decoded for showing to the user.
[[nodiscard]] QString PathText(const std::string& bytes);
