// The real main window, driven offscreen: searches, Stop, the controls of both states, the
// details panel, the row actions, sorting, the language switch and the Export dialog.

#include "../GateWatchdog.h"
#include "../OtherUser.h"
#include "ErrorText.h"
#include "ExportPaths.h"
#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "ListShowsARow.h"
#include "OpenExportFile.h"
#include "ResultRowDelegate.h"
#include "SettingsPersistence.h"
#include "SortList.h"
#include "TextFormat.h"
#include "UnitExport.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Box = WindowDriver::Box;
using Item = WindowDriver::Item;
using Menu = WindowDriver::Menu;
using Option = WindowDriver::Option;
using Text = WindowDriver::Text;

} // namespace

// Sets its flag when freed: held by a walk's options, it tells that the walk's workers are gone.
class GoneFlag {
public:
    // Holds only a reference: the flag must outlive every copy of the walk's options that keeps
    // this object alive through a shared_ptr.
    explicit GoneFlag(std::atomic<bool>& gone) : m_gone(gone) {}
    // Runs when the last shared_ptr owner goes, that is when the walk's options, and the workers
    // holding them, are released.
    ~GoneFlag() { m_gone = true; }
    // Not copyable, so one object sets the flag once; sharing goes through shared_ptr.
    GoneFlag(const GoneFlag&) = delete;
    GoneFlag& operator=(const GoneFlag&) = delete;

private:
    std::atomic<bool>& m_gone;
};

// Each test builds its own TMainForm on FakeDesktop's services, so messages, opened addresses,
// revealed files, notifications and questions land in m_desktop instead of the desktop; init
// resets the fake and the gate before every test.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // init fills its mount list anew before each test, so one test's changes never reach the next.
    FakeDesktop m_desktop; // a fixed disk and a removable one
    // Found files beyond this many wait in the walk, so a test can catch it mid-way.
    std::atomic<int> m_allow{INT_MAX};
    // Counts icon lookups, one per found file, over all of the walk's threads; compared with
    // m_allow it decides which finds must wait.
    std::atomic<int> m_seen{0};

    // adjustScan is applied to the options of each search the window starts, turning the
    // extension-icon lookup into a gate: the n-th find waits while n exceeds m_allow. With m_allow
    // at 5, finds 1 to 5 pass and the sixth sleeps in 1 ms steps until the test raises m_allow.
    // Every lookup returns -1.
    TMainForm::Services services() {
        TMainForm::Services s = m_desktop.services();
        s.adjustScan = [this](ScanOptions& o) {
            o.findExtensionIcon = [this](const std::string&) {
                // Numbered before waiting, so each find has its own place in the count whichever
                // thread makes it.
                const int n = ++m_seen;
                // Reloaded on every turn, so a raise from the test's thread frees the waiting
                // walker.
                while (n > m_allow.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return std::int32_t{-1};
            };
        };
        return s;
    }

    // Sizes 1..5 MiB in distinct files, dates in a known order, one hidden read-only file.
    QString fixture() {
        // With minimum size "1" (1 MiB) the four files of 1, 3, 4 and 5 MiB are found, 13 MiB in
        // all, and small.txt at 1000 bytes is not; the tests' counts of 4 and 13 MiB come from
        // here. With "0" all five are found.
        const QString root = m_dir.path() + "/tree";
        QDir().mkpath(root + "/sub");
        Sized(root + "/a.mkv", 3 * MiB);
        Sized(root + "/sub/b.iso", 5 * MiB);
        Sized(root + "/c", 1 * MiB);
        Sized(root + "/.d.dll", 4 * MiB);
        Sized(root + "/small.txt", 1000);
        // Read-only for everyone; with its leading dot this is the file whose details show both
        // the read-only and the hidden mark.
        chmod((root + "/.d.dll").toLocal8Bit().constData(), 0444);
        return root;
    }

    // The last row is the newest find as long as the list is unsorted.
    static bool lastRowInView(const WindowDriver& d) { return d.rowInView(d.rowCount() - 1); }

    // `count` empty files in folders of 100, made once per run.
    QString manyFiles(int count) {
        // The count is in the folder's name, so a later call with the same count reuses what the
        // first made.
        const QString root = m_dir.path() + "/many-" + QString::number(count);
        if (QDir(root).exists()) {
            return root;
        }
        for (int i = 0; i < count; ++i) {
            const QString folder = root + "/" + QString::number(i / 100);
            // A new folder at every hundredth file: files 0 to 99 go to folder 0, 100 to 199 to
            // folder 1, and so on.
            if (i % 100 == 0) {
                QDir().mkpath(folder);
            }
            // Opened only to create the file, then closed, so each file stays empty.
            const int fd =
                ::open(QString(folder + "/f" + QString::number(i)).toLocal8Bit().constData(),
                       O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ::close(fd);
        }
        return root;
    }

    // Runs the current row again in a child process whose LC_ALL is `locale`; the C library's
    // data for it is compiled into a temporary LOCPATH when the system has none.
    void runRowInLocale(const QString& locale) {
        // The child shows no window on a screen and takes its locale from LC_ALL.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LC_ALL", locale);
        // Asks the locale tool for one field; a failure or any text on standard error means the C
        // library lacks the locale.
        const auto known = [&env] {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start("locale", {"date_fmt"});
            return probe.waitForFinished() && probe.exitCode() == 0 &&
                   probe.readAllStandardError().isEmpty();
        };
        if (!known()) {
            const QString locpath = m_dir.path() + "/locales";
            QDir().mkpath(locpath);
            // The part before the dot, "de_DE" of "de_DE.UTF-8", is what localedef compiles, with
            // UTF-8 as the character set.
            const QString source = locale.section('.', 0, 0);
            QProcess::execute("localedef", {"-i", source, "-f", "UTF-8", locpath + "/" + locale});
            // The child finds the compiled locale through LOCPATH.
            env.insert("LOCPATH", locpath);
            if (!known()) {
                QSKIP(qPrintable("the locale " + locale +
                                 " is not on this system and localedef cannot make it"));
            }
        }
        // The child is this same test executable; it sees the variable equal to its row's locale
        // and runs the row instead of starting another child.
        env.insert("BRONTELIX_LOCALE_ROW", locale); // the child runs the row itself
        // QtTest runs a single data row when given "function:tag" on its command line.
        const QString row = QString(QTest::currentTestFunction()) + ":" + QTest::currentDataTag();
        QProcess child;
        child.setProcessEnvironment(env);
        // Merged, so a failure's message shows both of the child's streams.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {row});
        // A hang guard only, short of QtTest's own watchdog so that the child's output is shown.
        QVERIFY(child.waitForFinished(240000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 out.constData());
        // It ran the row, not skipped it.
        const QByteArray passed = QByteArray("PASS   : MainWindowTest::") +
                                  QTest::currentTestFunction() + "(" + QTest::currentDataTag() +
                                  ")";
        // A skipped row also exits 0, so the PASS line for this exact function and tag is
        // required.
        QVERIFY2(out.contains(passed), out.constData());
    }

private slots:
    void initTestCase() {
        // Keeps the settings and standard folders of the windows made here away from the user's
        // real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // The search's states: each step from a given state, what it leads to and what the user
    // may do then.
    void searchStateTransitions() {
        using P = SearchState::Phase;
        // Each step maps to one SearchState call; stop(true) is a Stop while a walk runs,
        // stop(false) one before any walk has begun.
        enum class Step { Start, StopWalking, StopBeforeWalk, WalkEnded, Close };
        // Returns whether the state took the step; close has no result and counts as taken.
        const auto apply = [](SearchState& s, Step step) {
            switch (step) {
            case Step::Start:
                return s.start();
            case Step::StopWalking:
                return s.stop(true);
            case Step::StopBeforeWalk:
                return s.stop(false);
            case Step::WalkEnded:
                return s.walkEnded();
            case Step::Close:
                s.close();
                return true;
            }
            return false;
        };
        // Each case lists steps from a new SearchState, whether the last step was taken, and what
        // the state then allows. Stopping enables the inputs but keeps rows from being removed, as
        // its walk has not ended yet.
        const struct {
            std::vector<Step> steps;
            bool lastAllowed;
            P phase;
            bool inputs;
            bool removeRows;
        } cases[] = {
            {{}, true, P::Idle, true, true},
            {{Step::Start}, true, P::Searching, false, false},
            {{Step::Start, Step::StopWalking}, true, P::Stopping, true, false},
            {{Step::Start, Step::StopBeforeWalk}, true, P::Idle, true, true},
            {{Step::Start, Step::StopWalking, Step::WalkEnded}, true, P::Idle, true, true},
            {{Step::Start, Step::StopWalking, Step::Start}, true, P::Searching, false, false},
            {{Step::Start, Step::WalkEnded}, true, P::Idle, true, true},
            // Steps the diagram has no arrow for change nothing.
            {{Step::StopWalking}, false, P::Idle, true, true},
            {{Step::Start, Step::Start}, false, P::Searching, false, false},
            {{Step::Start, Step::StopWalking, Step::StopWalking}, false, P::Stopping, true, false},
            {{Step::WalkEnded}, false, P::Idle, true, true},
            // Closing is final.
            {{Step::Start, Step::Close, Step::Start}, false, P::Closing, false, false},
            {{Step::Start, Step::Close, Step::WalkEnded}, false, P::Closing, false, false},
        };
        // A fresh state per case, so no case depends on another.
        for (const auto& c : cases) {
            SearchState s;
            bool allowed = true;
            for (const Step step : c.steps) {
                allowed = apply(s, step);
            }
            // The cases have no names; the step count in the message tells which one failed.
            const QByteArray name = QByteArray::number(static_cast<int>(c.steps.size())) + " steps";
            QVERIFY2(allowed == c.lastAllowed, name);
            QVERIFY2(s.phase() == c.phase, name);
            QVERIFY2(s.inputsEnabled() == c.inputs, name);
            // A hand-over folder is taken exactly when the inputs are enabled, so one column
            // serves both checks.
            QVERIFY2(s.takesHandOverFolder() == c.inputs, name);
            QVERIFY2(s.rowsMayBeRemoved() == c.removeRows, name);
            // searching() holds in Searching only, not in Stopping or Closing.
            QVERIFY2(s.searching() == (c.phase == P::Searching), name);
        }
    }
    void init() {
        // A fixed disk and a removable one, so the path box gets both volumes ahead of the home
        // folder.
        m_desktop.clear();
        m_desktop.mounted = {{"/", "ext4", "/dev/sda1", DriveKind::Fixed},
                             {"/media/usb", "vfat", "/dev/sdb1", DriveKind::Removable}};
        // The gate opens fully and the count of finds restarts, as a test that lowered them may
        // have failed mid-way.
        m_allow = INT_MAX;
        m_seen = 0;
    }

    void startsIdleWithDrivesAndStartupPath() {
        // The start path comes from "/path" in the window's arguments, as on the program's command
        // line.
        TMainForm w(QStringList{"/path", "/srv/data"}, services());
        WindowDriver d(w);
        QCOMPARE(w.windowTitle(), QString("Brontelix"));
        QCOMPARE(w.minimumSize(), QSize(800, 585));
        // The volumes, then the home folder.
        QCOMPARE(d.box(Box::Path)->count(), 3);
        QCOMPARE(d.box(Box::Path)->itemText(0), QString("/"));
        QCOMPARE(d.box(Box::Path)->itemText(2), QDir::homePath());
        QCOMPARE(d.folderText(), QString("/srv/data"));
        QCOMPARE(d.box(Box::MinSize)->currentText(), QString("100"));
        QCOMPARE(d.status(0), Row(RowReady));
        // Idle, the total has two decimals; the searching form "0 MiB" is checked in another test.
        QCOMPARE(d.status(2), QString("Total size: 0.00 MiB (0 B)"));
        QVERIFY(!d.menu(Menu::Sorting)->menuAction()->isEnabled());
        QVERIFY(!d.item(Item::Export)->isEnabled());
        QVERIFY(!d.box(Box::CreatedPeriod)->isEnabled());
        // FakeDesktop offers no sound file, so nothing is reported.
        QVERIFY(m_desktop.messages.isEmpty()); // no sound file: silent
        TMainForm upper(QStringList{"/PATH", "/srv/data"}, services());
        // "/PATH" in capitals is not the switch: the box keeps its default, the first volume.
        QCOMPARE(WindowDriver(upper).folderText(), QString("/"));
        // As a second start's hand-over: no drive-root rule, split words joined, relative
        // folders from the working folder.
        TMainForm backslash(QStringList{"/path", "/a\\"}, services());
        // A trailing backslash stays part of the name.
        QCOMPARE(WindowDriver(backslash).folderText(), QString("/a\\"));
        TMainForm split(QStringList{"/path", "/srv/My", "Videos"}, services());
        QCOMPARE(WindowDriver(split).folderText(), QString("/srv/My Videos"));
        TMainForm relative(QStringList{"/path", "sub"}, services());
        // Resolved against this test process's working folder.
        QCOMPARE(WindowDriver(relative).folderText(), QDir::currentPath() + "/sub");
    }

    void searchListsTheFilesAndCounts() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        // SearchTo runs the search with minimum size "1" to its end.
        QVERIFY(SearchTo(w, root, "1"));
        QCOMPARE(d.rowCount(), 4);
        QCOMPARE(d.foundCount(), 4);
        // 1 + 3 + 4 + 5 = 13 MiB; 13 × 1,048,576 = 13,631,488 bytes, which the status shows with
        // separators.
        QCOMPARE(d.foundTotalSize(), 13 * MiB);
        QCOMPARE(d.status(1), QString("Files: 4"));
        QCOMPARE(d.status(2), QString("Total size: 13.00 MiB (13,631,488 B)"));
        QCOMPARE(d.status(0), Row(RowReady));
        QCOMPARE(d.startStopText(), Row(RowStartSearch));
        QVERIFY(d.menu(Menu::Sorting)->menuAction()->isEnabled());
        QVERIFY(d.item(Item::Export)->isEnabled());
        // Autoscroll selected the last row and the details follow it.
        QCOMPARE(d.currentRow(), 3);
        const FileInfo last = d.fileAt(3);
        QCOMPARE(d.text(Text::SizeInMiB),
                 QString::fromUtf8(ListSizeText(last.FileSize, LangEnglish, d.locale())));
        // The root the walk was given, in bytes.
        QCOMPARE(d.searchRoot(), root.toStdString());
    }

    // Each bad size gives exactly one error and leaves the last list, the idle state and the
    // enabled path box; "1,5" is refused, so a comma is not taken as the decimal mark.
    void invalidSizeChangesNothing() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, root, "1"));
        // Cleared per case, so each case's single error is checked alone.
        for (const QString bad : {"abc", "", "1,5"}) {
            m_desktop.messages.clear();
            d.typeMinSize(bad);
            d.pressStartStop();
            QCOMPARE(m_desktop.messageTexts(),
                     QStringList{Row(RowError) + ": " + Row(RowInvalidData)});
            // The earlier four rows are still there: the input was refused before anything was
            // cleared.
            QCOMPARE(d.rowCount(), 4);
            QVERIFY(!d.searching());
            QVERIFY(d.box(Box::Path)->isEnabled());
        }
    }

    // Checked before anything is cleared: the last list, its count and its details stay.
    void rootThatCannotBeOpenedIsReportedAndKeepsTheList() {
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, fixture(), "1"));
        const QString details = d.text(Text::SizeInMiB);
        const QString count = d.status(1);
        // Counts searchStarted, which stays at zero because the root is refused before a search
        // begins.
        QSignalSpy started(&w, &TMainForm::searchStarted);
        d.typeFolder(m_dir.path() + "/missing");
        d.pressStartStop();
        QCOMPARE(m_desktop.messages.size(), 1);
        // Caption, text, the folder and a newline, then the system's reason for the failure.
        QVERIFY(m_desktop.messageTexts()[0].startsWith(
            Row(RowError) + ": " + Row(RowCannotOpenFolder) + m_dir.path() + "/missing\n"));
        QVERIFY(m_desktop.messageTexts()[0].contains("No such file or directory"));
        QCOMPARE(started.count(), 0);
        QVERIFY(!d.searching());
        QCOMPARE(d.rowCount(), 4);
        QCOMPARE(d.status(1), count);
        QCOMPARE(d.text(Text::SizeInMiB), details);
        QCOMPARE(d.startStopText(), Row(RowStartSearch));
        QCOMPARE(d.status(0), Row(RowReady));
    }

    // The details, the selection and what Delete acts on are the same rows, whatever the keys.
    void detailsFollowTheSelectionWithCtrlAndAClick() {
        // Rows are clicked at their centres, so the window must be shown and exposed for the
        // geometry to be real.
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, fixture(), "1"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* viewport = d.listView()->viewport();
        const auto centre = [&](int row) { return d.rowCentre(row); };
        // Compares the details' size text with the given row's size, formatted as the window
        // formats it in English.
        const auto shows = [&](int row) {
            return d.text(Text::SizeInMiB) ==
                   QString::fromUtf8(ListSizeText(d.fileAt(row).FileSize, LangEnglish, d.locale()));
        };
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(2));
        QCOMPARE(d.selectedRows(), std::vector<int>{2});
        // Ctrl+Home, Ctrl+End and Ctrl+Up move the current row; each time the selection is that
        // row alone and the details follow it.
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up}) {
            QTest::keyClick(d.listView(), key, Qt::ControlModifier);
            const int current = d.currentRow();
            QCOMPARE(d.selectedRows(), std::vector<int>{current});
            QVERIFY(shows(current));
        }
        // Ctrl+click takes the current row out of a selection of two: the other one is shown.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
        // Ctrl+click adds row 3, making rows 0 and 3; a second Ctrl+click on 3 takes it out and
        // leaves 0 current.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(3));
        QCOMPARE(d.selectedRows(), (std::vector<int>{0, 3}));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(3));
        QCOMPARE(d.selectedRows(), std::vector<int>{0});
        QCOMPARE(d.currentRow(), 0);
        QVERIFY(shows(0));
        // Qt keeps the last event's modifiers as the keyboard's state: leave none held.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
    }

    // The basic page's layout holds these six options at positions 0 to 5 in this order.
    void basicPageKeepsItsBoxesInOrder() {
        TMainForm w({}, services());
        WindowDriver d(w);
        QLayout* page = d.basicPage()->layout();
        const QList<QWidget*> order{
            d.option(Option::SearchInSubfolders), d.option(Option::AutoscrollList),
            d.option(Option::ShowFullPath),       d.option(Option::ShowSize),
            d.option(Option::Analysis),           d.option(Option::OneFileSystem)};
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(page->indexOf(order[i]), i);
        }
    }

    // FakeDesktop's chooser hands out one folder of chosenFolders per run and records in
    // chooserStarts where each run opened.
    void browseButtonPutsTheChosenFolderInThePathBox() {
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.box(Box::Path)->findText(QDir::homePath()) >= 0);
        QVERIFY(!d.browseButton()->toolTip().isEmpty());
        // Opened where the box points, or at home for a folder that does not exist.
        d.typeFolder(m_dir.path());
        // One folder to hand out: the first Browse gets it, the second finds none and counts as
        // cancelled.
        m_desktop.chosenFolders = {m_dir.path() + "/chosen"};
        d.pressBrowse();
        QCOMPARE(d.folderText(), m_dir.path() + "/chosen");
        // Cancelled (no folder left to choose): the box keeps its text.
        d.pressBrowse();
        QCOMPARE(d.folderText(), m_dir.path() + "/chosen");
        // The first run opened at the typed scratch folder; the second at home, since ".../chosen"
        // does not exist on disk.
        QCOMPARE(m_desktop.chooserStarts, (QStringList{m_dir.path(), QDir::homePath()}));
    }

    void controlCharactersInNamesAreShownAsMarks() {
        const struct {
            QString name;
            QString shown;
        } cases[] = {
            {"plain café.bin", "plain café.bin"},
            {"two\nlines.bin", "two\\nlines.bin"},
            {"tab\there\r", "tab\\there\\r"},
            {"\x1b[31mred", "\\x1b[31mred"},
            {"del\x7f", "del\\x7f"},
            {QString("c1") + QChar(0x85), "c1\\u0085"},
            {QString("sep") + QChar(0x2028) + QChar(0x2029), "sep\\u2028\\u2029"},
        };
        for (const auto& c : cases) {
            QCOMPARE(ShownText(c.name), c.shown);
        }
    }

    // 400 folders of one 10-byte file each; with m_allow at 0 the walk is held at its first find,
    // so the searching state can be checked at leisure.
    void controlsWhileSearchingAndStopKeepsWhatWasFound() {
        const QString root = m_dir.path() + "/many";
        for (int i = 0; i < 400; ++i) {
            QDir().mkpath(root + "/" + QString::number(i));
            Sized(root + "/" + QString::number(i) + "/f.bin", 10);
        }
        TMainForm w({}, services());
        WindowDriver d(w);
        // The created-date option is checked, so its period box being disabled below is the
        // search's doing, not the option's.
        d.setOption(Option::CompareCreated, true);
        m_allow = 0;
        // Counts the deliveries of rows to the list's model.
        QSignalSpy rows(d.listView()->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.typeFolder(root);
        d.typeMinSize("0");
        d.pressStartStop();
        // Searching: the inputs are locked, the display boxes and the button are not.
        QVERIFY(d.searching());
        // Everything that feeds a search is locked, the details group included.
        for (QWidget* locked : std::initializer_list<QWidget*>{
                 d.box(Box::Path), d.browseButton(), d.box(Box::MinSize), d.updateDrivesButton(),
                 d.option(Option::SearchInSubfolders), d.option(Option::OneFileSystem),
                 d.option(Option::Analysis), d.option(Option::CompareCreated),
                 d.box(Box::CreatedPeriod), d.detailsGroup()}) {
            // The message names the widget's object and class, telling which one stayed enabled.
            QVERIFY2(!locked->isEnabled(),
                     qPrintable(locked->objectName() + locked->metaObject()->className()));
        }
        // The display options and Start/Stop stay usable during the search.
        for (QWidget* open : std::initializer_list<QWidget*>{
                 d.startStopButton(), d.option(Option::AutoscrollList),
                 d.option(Option::ShowFullPath), d.option(Option::ShowSize)}) {
            QVERIFY(open->isEnabled());
        }
        QVERIFY(!d.menu(Menu::Sorting)->menuAction()->isEnabled());
        QVERIFY(!d.item(Item::Export)->isEnabled());
        QVERIFY(!d.item(Item::Settings)->isEnabled());
        QCOMPARE(d.startStopText(), Row(RowStopSearch));
        QCOMPARE(d.status(0), Row(RowSearching) + " 0:00");
        QCOMPARE(d.status(2), QString("Total size: 0 MiB (0 B)"));
        // While nothing is found, the clock and the folder being read show the walk going on.
        QTRY_VERIFY_WITH_TIMEOUT(d.statusFolder().startsWith(Row(RowReadingFolder) + root), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(d.status(0), Row(RowSearching) + " 0:01", 5000);

        // The window answers while the walk is held at its gate: timers fire, boxes toggle,
        // and the walk is still held when they do.
        QTRY_VERIFY_WITH_TIMEOUT(m_seen.load() > 0, 10000); // a walker waits at the gate
        const int seenWhileHeld = m_seen.load();
        bool ticked = false;
        bool heldWhenTicked = false;
        // A timer firing at all shows that the event loop runs while the walk is held; what it
        // sees is kept in flags and checked outside the lambda, where a failing QVERIFY ends the
        // test.
        QTimer::singleShot(10, this, [&] {
            ticked = true;
            heldWhenTicked = d.searching() && m_allow.load() == 0 && m_seen == seenWhileHeld;
        });
        QTRY_VERIFY_WITH_TIMEOUT(ticked, 10000);
        QVERIFY(heldWhenTicked);
        // A display option still takes effect during a search, in the settings at once.
        d.setOption(Option::ShowSize, false);
        QVERIFY(!d.settings().ShowSize);
        QVERIFY(d.searching());

        // Let a few files through, then Stop.
        m_allow = 5;
        // Rows are in the list before the Stop, so the stopped list is not empty.
        QVERIFY(rows.count() > 0 || rows.wait(10000));
        d.pressStartStop();
        QVERIFY(!d.searching());
        QCOMPARE(d.startStopText(), Row(RowStartSearch));
        // Not "Ready": the list is partial, and stays called so when the last finds arrive.
        QCOMPARE(d.status(0), Row(RowSearchStopped));
        // Stop clears the folder being read.
        QCOMPARE(d.statusFolder(), QString());
        QVERIFY(d.box(Box::Path)->isEnabled());
        QVERIFY(d.box(Box::CreatedPeriod)->isEnabled());
        QVERIFY(d.item(Item::Settings)->isEnabled());
        // Released after the Stop, so the held walker ends and searchFinished follows.
        m_allow = INT_MAX;
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(d.status(0), Row(RowSearchStopped));
        // The stopped text is translated anew, not replaced by Ready.
        d.chooseLanguage(LangPolish);
        QCOMPARE(d.status(0), Row(RowSearchStopped, LangPolish));
        d.chooseLanguage(LangEnglish);
        QVERIFY(d.rowCount() > 0);
        // Fewer than the 400 files: Stop ended the walk early, and what was found before it stays.
        QVERIFY(d.rowCount() < 400);
        QCOMPARE(d.foundCount(), d.rowCount());
        QCOMPARE(d.status(1), QString("Files: %1").arg(d.rowCount()));
        QVERIFY(d.menu(Menu::Sorting)->menuAction()->isEnabled());
    }

    // The fixture's hidden read-only file shows both marks bold and enabled; a row whose file was
    // deleted after the search shows the gone text in place of the attributes.
    void detailsShowAttributesAndAGoneFile() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, root, "1"));
        int hiddenRow = -1;
        int otherRow = -1;
        // Over the four found files: hiddenRow is .d.dll, otherRow ends as the last of the others.
        for (int r = 0; r < d.rowCount(); ++r) {
            (d.fileAt(r).FileName == ".d.dll" ? hiddenRow : otherRow) = r;
        }
        d.moveToRow(hiddenRow);
        QVERIFY(d.label(Text::ReadOnly)->isEnabled() && d.label(Text::ReadOnly)->font().bold());
        QVERIFY(d.label(Text::Hidden)->isEnabled() && d.label(Text::Hidden)->font().bold());
        QVERIFY(!d.label(Text::Archival)->isEnabled() && !d.label(Text::Archival)->font().bold());
        QVERIFY(!d.label(Text::System)->isEnabled());
        // .d.dll is 4 MiB.
        QCOMPARE(d.text(Text::SizeInMiB), QString("4.00 MiB"));
        QCOMPARE(d.text(Text::Attributes), Row(RowAttributes));

        const FileInfo other = d.fileAt(otherRow);
        QVERIFY(QFile::remove(QString::fromStdString(other.FullPath)));
        d.moveToRow(otherRow);
        // The marks go grey, while the creation date still shows from the data stored with the
        // row.
        QCOMPARE(d.text(Text::Attributes), Row(RowFileGone));
        QVERIFY(!d.label(Text::ReadOnly)->isEnabled() && !d.label(Text::Hidden)->isEnabled());
        QCOMPARE(d.text(Text::DateOfCreate),
                 QString::fromUtf8(DateTimeText(other.CreationDate, d.locale())));
    }

    // RowButtonsFor puts the properties button 18 pixels in from the visible right edge and, for
    // an unclassified file, the web-search button 18 further left; the strip begins 2 pixels
    // before the leftmost button. At 600: properties at 582, web search at 564, strip from 562, or
    // from 580 without web search. ZoneAt gives Reveal anywhere outside the buttons.
    void rowButtonsAndDoubleClickZones() {
        // Pure layout: without and with a scroll bar (the visible row is 18 pixels narrower).
        const QRect row(0, 36, 600, 18);
        // 600 is the whole row; 582 is what a scroll bar leaves.
        for (int visibleRight : {600, 582}) {
            const RowButtons plain = RowButtonsFor(row, visibleRight, false);
            QCOMPARE(plain.propertiesX, visibleRight - 18);
            QCOMPARE(plain.webSearchX, -1);
            QCOMPARE(plain.strip.left(), visibleRight - 20);
            const RowButtons unclassified = RowButtonsFor(row, visibleRight, true);
            QCOMPARE(unclassified.webSearchX, visibleRight - 36);
            QCOMPARE(unclassified.strip.left(), visibleRight - 38);
            QCOMPARE(ZoneAt(visibleRight - 10, unclassified), RowZone::Properties);
            QCOMPARE(ZoneAt(visibleRight - 30, unclassified), RowZone::WebSearch);
            // Where a web-search button would sit, a plain row reveals the file.
            QCOMPARE(ZoneAt(visibleRight - 30, plain), RowZone::Reveal);
            QCOMPARE(ZoneAt(100, plain), RowZone::Reveal);
        }

        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        // A fixed size, so the list has room and the viewport's right edge is known.
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        // The last unclassified row, which has the web-search button.
        int unclassifiedRow = -1;
        for (int r = 0; r < d.rowCount(); ++r) {
            if (d.fileAt(r).TypeClass == Unclassified) {
                unclassifiedRow = r;
            }
        }
        QVERIFY(unclassifiedRow >= 0);
        QWidget* viewport = d.listView()->viewport();
        const QRect rect = d.rowRect(unclassifiedRow);
        d.moveToRow(unclassifiedRow);
        // Painted before the clicks, so the row buttons are in place.
        viewport->repaint();
        const int right = viewport->width();
        const QByteArray path = QByteArray::fromStdString(d.fileAt(unclassifiedRow).FullPath);

        // 9 pixels in from the right is on the properties button.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(right - 9, rect.center().y()));
        QCOMPARE(m_desktop.propertiesAsked, QList<QByteArray>{path});
        // 27 pixels in is on the web-search button.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(right - 27, rect.center().y()));
        // "c" has no extension: a message instead of a search.
        QCOMPARE(m_desktop.messageTexts(),
                 QStringList{Row(RowInformation) + ": " + Row(RowNoExtension)});
        // x 60 is clear of the buttons: the double click reveals the file.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(60, rect.center().y()));
        QCOMPARE(m_desktop.revealed, QList<QByteArray>{path});
        // Below the last row nothing happens.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(60, viewport->height() - 3));
        QCOMPARE(m_desktop.revealed.size(), 1);
        QCOMPARE(m_desktop.propertiesAsked.size(), 1);
    }

    // The row's extension goes into the search address lower-cased and encoded whole, so "&" and
    // "=" in it become %26 and %3D and cannot start another query field.
    void webSearchAddressKeepsTheExtensionInsideTheQuery() {
        const QString root = m_dir.path() + "/web";
        QDir().mkpath(root);
        Sized(root + "/data.XYZ", MiB);
        Sized(root + "/odd.a&b=c", MiB);
        TMainForm w({}, services());
        WindowDriver d(w);
        // A fixed engine address, so the expected links are known.
        d.setSearchEngine("https://search.example");
        QVERIFY(SearchTo(w, root, "1"));
        for (int r = 0; r < d.rowCount(); ++r) {
            d.actOnRow(RowZone::WebSearch, r);
        }
        QStringList got;
        for (const QUrl& u : m_desktop.opened) {
            got << QString::fromLatin1(u.toEncoded());
        }
        // Sorted, as the rows' order depends on the walk.
        got.sort();
        QCOMPARE(got, (QStringList{"https://search.example/search?q=filetype:%20.a%26b%3Dc",
                                   "https://search.example/search?q=filetype:%20.xyz"}));
    }

    // RiskColour maps a risk score to the text colour: 0 green, 1 to 3 blue, 4 to 7 amber, 8 to 10
    // red, and none above 10; StripeColour gives odd rows a light grey, and nothing when its
    // second argument is true.
    void rowPainting() {
        struct Case {
            int score;
            std::optional<QColor> colour;
        } cases[] = {{0, QColor(0, 128, 0)},    {1, QColor(0, 0, 255)},    {3, QColor(0, 0, 255)},
                     {4, QColor(255, 190, 30)}, {7, QColor(255, 190, 30)}, {8, QColor(255, 0, 0)},
                     {10, QColor(255, 0, 0)},   {11, std::nullopt},        {255, std::nullopt}};
        for (const Case& c : cases) {
            QCOMPARE(RiskColour(static_cast<std::uint8_t>(c.score)), c.colour);
        }
        QCOMPARE(StripeColour(1, false), std::optional<QColor>(QColor(245, 245, 245)));
        QCOMPARE(StripeColour(0, false), std::optional<QColor>());
        QCOMPARE(StripeColour(3, true), std::optional<QColor>());

        // Painted for real: stripe on an odd row, the class icon, a risk-coloured text.
        TMainForm w({}, services());
        WindowDriver d(w);
        // Row 1 is unclassified with score 9: with analysis on its text is red, and being odd it
        // is striped.
        d.replaceRows({FileInfo("/x/a.mkv", "a.mkv", MiB, Video, -1, 0, 0, 0, 0),
                       FileInfo("/x/b", "b", MiB, Unclassified, -1, 9, 0, 0, 0)});
        d.editSettings().Analyze = true;
        // A 400-pixel-wide image of row 1 as the delegate paints it.
        const QImage image = d.paintedRow(1, 400);
        QCOMPARE(image.pixelColor(395, 1), QColor(245, 245, 245)); // stripe, right end
        bool red = false;
        bool icon = false;
        for (int x = 0; x < 400; ++x) {
            for (int y = 0; y < RowHeight; ++y) {
                const QColor c = image.pixelColor(x, y);
                // Red ink right of x 20, where the text is drawn.
                red = red || (x > 20 && c.red() > 200 && c.green() < 80 && c.blue() < 80);
                // Pixels 2 to 17 are the class picture; anything there but the stripe means it was
                // drawn.
                icon = icon || (x >= 2 && x < 18 && c != QColor(245, 245, 245));
            }
        }
        QVERIFY(red);
        QVERIFY(icon);
    }

    // QAbstractItemModelTester checks every signal and index as rows are added, sorted and
    // cleared, and fails the test on a breach.
    void modelIsSound() {
        ResultListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.appendBatch({FileInfo("/a", "a", 3, Video, -1, 255, 0, 0, 0)});
        model.appendBatch({FileInfo("/b", "b", 1, Video, -1, 255, 0, 0, 0),
                           FileInfo("/c", "c", 2, Video, -1, 255, 0, 0, 0)});
        // sort returns whether it sorted; an unknown key value is refused.
        QVERIFY(model.sort(SortBySize + SortAscending, false));
        // Ascending by size puts b, of size 1, first.
        QCOMPARE(WindowDriver::FileOf(model, 0).FileName, std::string("b"));
        QVERIFY(!model.sort(9, false));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // The index grows into a buffer made ready on a pool thread, or on its own when that is
    // not ready in time: either way every row stays, in its place.
    void theIndexGrowsWithoutLosingARow() {
        // Sixty batches of 1 to 60 files make 1,830 rows, growing the index many times; with
        // waitForSpare the pool is drained after each batch, so the prepared buffer is always
        // ready, and without it the model may have to grow on its own.
        for (const bool waitForSpare : {true, false}) {
            ResultListModel model;
            model.setSpareIndexFrom(4);
            int next = 0;
            for (int batch = 1; batch <= 60; ++batch) {
                std::vector<FileInfo> files;
                // Batch k adds k files named by a running number, whose size is that number, so
                // row r must hold size r.
                for (int i = 0; i < batch; ++i, ++next) {
                    const std::string name = std::to_string(next);
                    files.emplace_back("/d/" + name, name, next, Video, -1, 255, 0, 0, 0);
                }
                model.appendBatch(FoundBatch(files));
                if (waitForSpare) {
                    QThreadPool::globalInstance()->waitForDone();
                }
            }
            QCOMPARE(model.rowCount(), next);
            for (int r = 0; r < next; ++r) {
                // The order stays the identity: row r is stored file r.
                QCOMPARE(model.order()[static_cast<std::size_t>(r)], static_cast<std::uint32_t>(r));
                QCOMPARE(WindowDriver::FileOf(model, r).FileSize, std::int64_t{r});
            }
            // The model's spare index is dropped before the next round.
            model.dropSpareIndex();
        }
    }

    // A long list is sorted on a pool thread; what happens to the list before the result is
    // shown (rows found, rows trashed, a newer sort, a new search) is met, never undone.
    void longSortsRunAsideAndMeetWhatHappenedMeanwhile() {
        // Each file is named by its size, so the rows' sizes show their order.
        const auto file = [](int size) {
            const std::string name = "f" + std::to_string(size);
            return FileInfo("/d/" + name, name, size, Video, -1, 255, 0, 0, 0);
        };
        const auto sizes = [](const ResultListModel& model) {
            std::vector<std::int64_t> all;
            for (int r = 0; r < model.rowCount(); ++r) {
                all.push_back(WindowDriver::FileOf(model, r).FileSize);
            }
            return all;
        };
        using Sizes = std::vector<std::int64_t>;
        {
            ResultListModel model;
            QAbstractItemModelTester tester(&model,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            // With the threshold at 2 these short lists are sorted on the pool, as sorting() then
            // shows.
            model.setBackgroundSortFrom(2);
            model.appendBatch({file(3), file(1), file(4), file(2), file(5)});
            QSignalSpy sorted(&model, &ResultListModel::sorted);
            QVERIFY(model.sort(SortBySize + SortAscending, false));
            QVERIFY(model.sorting());
            // Not shown before the event loop turns: the rows are as they were.
            QCOMPARE(sizes(model), (Sizes{3, 1, 4, 2, 5}));
            // Index 2 of the unsorted list is the size 4 file; the sort's result must not bring it
            // back.
            model.appendBatch({file(0)}); // found meanwhile
            model.removeFiles({2});       // the 4 trashed meanwhile
            QVERIFY(sorted.wait(10000));
            QVERIFY(!model.sorting());
            // 1, 2, 3, 5 sorted without the 4, and the 0 found meanwhile follows the sorted rows
            // rather than being sorted in.
            QCOMPARE(sizes(model), (Sizes{1, 2, 3, 5, 0}));
        }
        {
            // A newer sort wins, whichever ends first; one announcement for it.
            ResultListModel model;
            model.setBackgroundSortFrom(2);
            model.appendBatch({file(3), file(1), file(2)});
            QSignalSpy sorted(&model, &ResultListModel::sorted);
            QVERIFY(model.sort(SortBySize + SortAscending, false));
            // Descending replaces the ascending sort still running: one sorted signal, and the
            // order 3, 2, 1.
            QVERIFY(model.sort(SortBySize, false));
            QTRY_VERIFY_WITH_TIMEOUT(!model.sorting(), 10000);
            QCOMPARE(sorted.count(), 1);
            QCOMPARE(sizes(model), (Sizes{3, 2, 1}));
            // A new list meanwhile: the old list's sort is dropped.
            QVERIFY(model.sort(SortBySize + SortAscending, false));
            // Cleared and refilled while the sort runs: the result belongs to the old list and is
            // dropped, leaving 9, 8 as added.
            model.clear();
            model.appendBatch({file(9), file(8)});
            QTRY_VERIFY_WITH_TIMEOUT(!model.sorting(), 10000);
            QCOMPARE(sizes(model), (Sizes{9, 8}));
        }
        {
            // The model goes while its sort runs: the result finds nobody, and nothing breaks.
            auto model = std::make_unique<ResultListModel>();
            model->setBackgroundSortFrom(2);
            FoundBatch many;
            // 200,000 rows make the sort long enough to still run when the model is destroyed.
            for (int i = 0; i < 200000; ++i) {
                many.add(file(i % 977));
            }
            model->appendBatch(many);
            QVERIFY(model->sort(SortBySize, false));
            model.reset();
            // Waits for the pool's sort to end, then lets the event loop deliver what it posted,
            // which must not reach the freed model.
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // For each direction and each of the five keys, the list after choosing the key must equal
    // SortOrder applied to the order before it, be monotone in the key, and keep the current row
    // at 1 with its details.
    void sortingByEveryKeyKeepsTheSelectionPosition() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, root, "1"));
        QVERIFY(!d.item(Item::FileSize)->isChecked());
        d.moveToRow(1);
        // Indexed by k, which is also passed as the sort key, so this order must follow the key
        // constants.
        QAction* keys[] = {d.item(Item::FileSize), d.item(Item::CreationDate),
                           d.item(Item::LastAccessDate), d.item(Item::LastWriteDate),
                           d.item(Item::FileType)};
        for (QAction* direction : {d.item(Item::Descending), d.item(Item::Ascending)}) {
            direction->trigger();
            for (int k = 0; k < 5; ++k) {
                const std::vector<std::uint32_t> before = d.order();
                keys[k]->trigger();
                QVERIFY(keys[k]->isChecked());
                // The rows in the order of the list's own sort of what it held before.
                std::vector<std::uint32_t> expected = before;
                // SortOrder over the model's store, on a copy of the previous order, gives the
                // expected rows; ascending adds SortAscending to the key.
                QVERIFY(SortOrder(d.store(), expected,
                                  k + (direction == d.item(Item::Ascending) ? SortAscending : 0),
                                  false));
                QVERIFY(d.order() == expected);
                const auto key = [k](const FoundRow& f) {
                    switch (k) {
                    case SortBySize:
                        return static_cast<double>(f.size);
                    case SortByCreationDate:
                        return f.created;
                    case SortByLastAccessDate:
                        return f.accessed;
                    case SortByLastWriteDate:
                        return f.modified;
                    default:
                        // The type class, the fifth key.
                        return static_cast<double>(f.typeClass);
                    }
                };
                for (int i = 1; i < d.rowCount(); ++i) {
                    const double a = key(d.rowAt(i - 1));
                    const double b = key(d.rowAt(i));
                    // Ties are allowed, so neighbours compare with <= or >=.
                    QVERIFY(direction == d.item(Item::Ascending) ? a <= b : a >= b);
                }
                // The selection stays at position 1 rather than following its file.
                QCOMPARE(d.currentRow(), 1);
                QCOMPARE(
                    d.text(Text::SizeInMiB),
                    QString::fromUtf8(ListSizeText(d.fileAt(1).FileSize, LangEnglish, d.locale())));
            }
        }
        d.choose(Item::FileSize); // ascending is on
        // The smallest found file, 1 MiB.
        QCOMPARE(d.fileAt(0).FileSize, 1 * MiB);
        d.choose(Item::Descending); // re-sorts by the checked key
        // The largest, 5 MiB.
        QCOMPARE(d.fileAt(0).FileSize, 5 * MiB);
        // A new search unchecks the keys and keeps the direction.
        QVERIFY(SearchTo(w, root, "1"));
        QVERIFY(!d.item(Item::FileSize)->isChecked());
        QVERIFY(d.item(Item::Descending)->isChecked());
    }

    // A screen reader reads a row as the row shows it: size, path (or name), deletion risk.
    void aRowIsReadAsItShows() {
        // With analysis on each found file gets a risk score, read out with its meaning.
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        d.setOption(Option::Analysis, true);
        QVERIFY(SearchTo(w, root, "1"));
        // The list's accessible interface must offer a table, whose cells are the rows.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.listView());
        QVERIFY(list != nullptr && list->tableInterface() != nullptr);
        QCOMPARE(list->text(QAccessible::Name), Row(RowListOfFoundFiles));
        const auto spoken = [&](int row) {
            QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0);
            return cell != nullptr ? cell->text(QAccessible::Name) : QString();
        };
        // Indexed by RiskLegendLine of the score; entry 0 is empty, the four meanings follow.
        const char* const meanings[] = {"", "not allowed", "not highly recommended",
                                        "not recommended", "safe"};
        QCOMPARE(d.rowCount(), 4);
        for (int r = 0; r < d.rowCount(); ++r) {
            const FileInfo f = d.fileAt(r);
            QVERIFY(f.RiskScore != NotAnalysed);
            // The size text trimmed, the full path, then "Deletion:" and the meaning, joined by
            // commas.
            QCOMPARE(
                spoken(r),
                QString::fromUtf8(ListSizeText(f.FileSize, LangEnglish, d.locale())).trimmed() +
                    ", " + QString::fromStdString(f.FullPath) +
                    ", Deletion: " + meanings[RiskLegendLine(f.RiskScore)]);
        }
        // Without the size and with names only, and in another language.
        d.setOption(Option::ShowSize, false);
        d.setOption(Option::ShowFullPath, false);
        d.chooseLanguage(LangRussian);
        const FileInfo first = d.fileAt(0);
        // In Russian, the name followed by the Russian deletion label; with analysis off the name
        // alone.
        QVERIFY(spoken(0).startsWith(QString::fromStdString(first.FileName) + ", Удаление: "));
        d.setOption(Option::Analysis, false);
        QCOMPARE(spoken(0), QString::fromStdString(first.FileName));
    }

    // A screen reader names every control a user can reach with Tab, in the language chosen,
    // icon-only buttons included.
    void everyFocusableControlHasANameInEveryLanguage() {
        TMainForm w({}, services());
        WindowDriver d(w);
        // Shown, so isVisibleTo tells which widgets are on the current page.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (int lang :
             {LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish, LangEnglish}) {
            d.chooseLanguage(lang);
            auto* pages = w.findChild<QTabWidget*>();
            QVERIFY(pages != nullptr);
            // Each tab is made current in turn, so controls on every page are checked.
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                for (QWidget* control : w.findChildren<QWidget*>()) {
                    // Skipped: hidden, disabled, out of the Tab order, or passing focus on to a
                    // proxy, which is checked in its own turn.
                    if (!control->isVisibleTo(&w) || !control->isEnabled() ||
                        (control->focusPolicy() & Qt::TabFocus) == 0 ||
                        control->focusProxy() != nullptr) {
                        continue;
                    }
                    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
                    QVERIFY(a != nullptr);
                    // The message names the control, its class and the language number.
                    QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(),
                             qPrintable(
                                 QString("%1 (%2) in language %3")
                                     .arg(control->objectName(), control->metaObject()->className())
                                     .arg(lang)));
                }
            }
        }
    }

    // After a search and a picked period, every menu, label, option, tab, tooltip, status text and
    // period name must show the chosen language's table row, and the pick, count, total and
    // details must be redrawn in that language.
    void everyLanguageReachesEveryControl() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, root, "1"));
        d.moveToRow(0);
        // Period 4 picked in the modified box; the pick must survive every switch.
        d.pick(Box::ModifiedPeriod, 4);
        for (int lang :
             {LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish, LangEnglish}) {
            d.chooseLanguage(lang);
            QCOMPARE(d.settings().Lang, lang);
            QVERIFY(d.languageItem(lang)->isChecked());
            // Each shown text paired with the table row it must equal in the current language.
            const std::pair<QString, int> texts[] = {
                {d.menu(Menu::Control)->title(), RowMenuControl},
                {d.item(Item::Export)->text(), RowMenuExport},
                {d.menu(Menu::Language)->title(), RowMenuLanguage},
                {d.item(Item::Exit)->text(), RowMenuExit},
                {d.menu(Menu::Sorting)->title(), RowMenuSortBy},
                {d.item(Item::FileSize)->text(), RowMenuFileSize},
                {d.item(Item::CreationDate)->text(), RowMenuCreationDate},
                {d.item(Item::LastAccessDate)->text(), RowMenuLastAccessDate},
                {d.item(Item::LastWriteDate)->text(), RowMenuLastWriteDate},
                {d.item(Item::FileType)->text(), RowMenuFileType},
                {d.item(Item::Ascending)->text(), RowMenuAscending},
                {d.item(Item::Descending)->text(), RowMenuDescending},
                {d.menu(Menu::Help)->title(), RowMenuHelp},
                {d.item(Item::HelpOnline)->text(), RowMenuHelpOnline},
                {d.item(Item::CheckUpdate)->text(), RowMenuCheckUpdate},
                {d.item(Item::About)->text(), RowMenuAbout},
                {d.item(Item::Settings)->text(), RowMenuSettings},
                {d.status(0), RowReady},
                {d.text(Text::PathForSearch), RowPathForSearch},
                {d.updateDrivesButton()->toolTip(), RowUpdateDrives},
                {d.text(Text::MinimumSize), RowMinimumSize},
                {d.text(Text::MiB), RowStatusMiB},
                {d.pages()->tabText(0), RowPageBasic},
                {d.pages()->tabText(1), RowPageExtra},
                {d.option(Option::SearchInSubfolders)->text(), RowSearchInSubfolders},
                {d.option(Option::OneFileSystem)->text(), RowOneFileSystem},
                {d.option(Option::AutoscrollList)->text(), RowAutoscrollList},
                {d.option(Option::ShowFullPath)->text(), RowShowFullPath},
                {d.option(Option::ShowSize)->text(), RowShowSize},
                {d.option(Option::Analysis)->text(), RowAnalysis},
                {d.option(Option::Analysis)->toolTip(), RowDeletionLegend},
                {d.option(Option::CompareCreated)->text(), RowCreated},
                {d.option(Option::CompareModified)->text(), RowModified},
                {d.option(Option::CompareAccessed)->text(), RowAccessed},
                {d.detailsGroup()->title(), RowDetails},
                {d.text(Text::Size), RowSize},
                {d.text(Text::Created), RowCreated},
                {d.text(Text::Modified), RowModified},
                {d.text(Text::Accessed), RowAccessed},
                {d.text(Text::Attributes), RowAttributes},
                {d.text(Text::ReadOnly), RowReadOnly},
                {d.text(Text::Hidden), RowHidden},
                {d.text(Text::Archival), RowArchival},
                {d.text(Text::System), RowSystem},
                {d.startStopText(), RowStartSearch}};
            for (const auto& [shown, row] : texts) {
                QCOMPARE(shown, Row(row, lang));
            }
            // The analysis option's tooltip is the deletion legend: five lines, four line breaks.
            QCOMPARE(d.option(Option::Analysis)->toolTip().count('\n'), 4);
            for (QComboBox* periods : {d.box(Box::CreatedPeriod), d.box(Box::ModifiedPeriod),
                                       d.box(Box::AccessedPeriod)}) {
                QCOMPARE(periods->count(), 6);
                // Six periods; the last one's name is checked per language.
                QCOMPARE(periods->itemText(5), QString::fromUtf8(PeriodName(5, lang)));
            }
            QCOMPARE(d.box(Box::ModifiedPeriod)->currentIndex(), 4);
            // 4 files and 13 MiB from the fixture, formatted for this language and the window's
            // locale.
            QCOMPARE(d.status(1), QString::fromUtf8(StatusCountText(4, lang)));
            QCOMPARE(d.status(2), QString::fromUtf8(StatusTotalText(13 * MiB, lang, d.locale())));
            QCOMPARE(d.text(Text::SizeInMiB),
                     QString::fromUtf8(ListSizeText(d.fileAt(0).FileSize, lang, d.locale())));
        }
    }

    // Qt's standard buttons speak the chosen language: Qt's own translation where the system
    // has one, the language table's rows where Qt has none (Belarusian); English again after.
    void standardButtonsFollowTheLanguage() {
        // For each language, the four standard buttons Qt shows are compared with Qt's own qtbase
        // translation and with the language table's rows.
        TMainForm w({}, services());
        WindowDriver d(w);
        // Indexed by the language constants, so the order must follow them.
        const char* const codes[] = {"en", "ru", "de", "uk", "be", "pl"};
        const struct {
            QDialogButtonBox::StandardButton button;
            const char* english;
            int row;
        } buttons[] = {{QDialogButtonBox::Yes, "&Yes", RowButtonYes},
                       {QDialogButtonBox::No, "&No", RowButtonNo},
                       {QDialogButtonBox::Ok, "OK", RowButtonOk},
                       {QDialogButtonBox::Cancel, "Cancel", RowButtonCancel}};
        for (int lang :
             {LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish, LangEnglish}) {
            d.chooseLanguage(lang);
            QTranslator qt;
            // A failed load must leave the translator empty.
            if (!qt.load(QString("qtbase_") + codes[lang],
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                QVERIFY(qt.isEmpty());
            }
            // Debian's Qt translates these four; the test would prove nothing without them.
            const bool qtHasIt = lang != LangEnglish && lang != LangBelarusian;
            // Only languages other than English and Belarusian must have Qt's translation; this
            // fixes where each expected text comes from.
            QCOMPARE(!qt.translate("QPlatformTheme", "&Yes").isEmpty(), qtHasIt);
            QMessageBox question(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
            QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            for (const auto& b : buttons) {
                QString expected = QString::fromLatin1(b.english);
                // English keeps Qt's untranslated texts; others take Qt's translation, or the
                // table row where Qt has none.
                if (lang != LangEnglish) {
                    expected =
                        qtHasIt ? qt.translate("QPlatformTheme", b.english) : Row(b.row, lang);
                }
                // The table row equals what Qt shows, so the table and Qt agree.
                QCOMPARE(Row(b.row, lang), expected); // the table agrees with Qt
                // Yes and No come from a message box, Ok and Cancel from a button box; the bit
                // test picks the source.
                QAbstractButton* shown =
                    (b.button & (QDialogButtonBox::Yes | QDialogButtonBox::No)) != 0
                        ? question.button(QMessageBox::StandardButton(int(b.button)))
                        : box.button(b.button);
                QVERIFY(shown != nullptr);
                QCOMPARE(shown->text(), expected);
            }
        }
    }

    // During a held search the status and the button are translated anew, and the final Ready is
    // German too.
    void languageSwitchDuringASearchKeepsItsState() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        m_allow = 0;
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.typeFolder(root);
        d.typeMinSize("0");
        d.pressStartStop();
        d.chooseLanguage(LangGerman);
        QCOMPARE(d.status(0), Row(RowSearching, LangGerman) + " 0:00");
        QCOMPARE(d.startStopText(), Row(RowStopSearch, LangGerman));
        m_allow = INT_MAX;
        QVERIFY(finished.wait(10000));
        QCOMPARE(d.status(0), Row(RowReady, LangGerman));
    }

    void soundLoadingAndTheEndOfASearchOutOfSight() {
        // A missing sound is silent; one that is no WAV sound is reported once, in fixed English
        // under the language's own caption.
        TMainForm::Services missing = services();
        missing.soundCandidates = {m_dir.path() + "/nothing.wav"};
        TMainForm quiet({}, missing);
        QVERIFY(m_desktop.messages.isEmpty());
        const QString broken = m_dir.path() + "/broken.wav";
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a sound");
        f.close();
        TMainForm::Services bad = services();
        bad.soundCandidates = {broken};
        TMainForm loud({}, bad);
        // With default settings the caption is English.
        QCOMPARE(m_desktop.messageTexts(), QStringList{"Error: Error #1. Reinstall programm"});
        // The caption in the stored language: the table has that row.
        m_desktop.messages.clear();
        const QString store = m_dir.path() + "/russian-store";
        {
            // A store of its own with Russian as the language; the scope ends the Registry object
            // before the window reads the folder.
            Registry hive(store.toStdString());
            QVERIFY(WriteDefaultSettings(hive, LangRussian));
        }
        bad.settingsFolder = store.toStdString();
        TMainForm russian({}, bad);
        QCOMPARE(m_desktop.messageTexts(),
                 QStringList{Row(RowError, LangRussian) + ": Error #1. Reinstall programm"});
        m_desktop.messages.clear();

        // Without a tray, a search that ends while the window is out of sight says so through
        // a desktop notification with the balloon's texts.
        TMainForm w({}, services());
        WindowDriver d(w);
        const QString root = fixture();
        // Never shown, so the window counts as out of sight.
        QVERIFY(SearchTo(w, root, "1")); // never shown: out of sight
        // One notification, titled with the completed text and carrying the balloon text for 4
        // files and 13 MiB.
        QCOMPARE(m_desktop.notifications,
                 QStringList{Row(RowSearchCompleted) + ": " +
                             QString::fromUtf8(BalloonText(4, 13 * MiB, LangEnglish, d.locale()))});
        m_desktop.notifications.clear();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        QVERIFY(m_desktop.notifications.isEmpty()); // in the foreground: nothing
    }

    // The boundary between the size column and the path lies 20 pixels right of the stored
    // padding, can be grabbed within one pixel either side, moves the padding when dragged, and
    // never lets it go below 81.
    void sizeColumnDrag() {
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* viewport = d.listView()->viewport();
        const int boundary = d.settings().PaddingForSize + 20;
        // No file yet: no boundary to drag.
        QVERIFY(!d.listView()->onSizeBoundary(boundary));
        d.appendRow(FileInfo("/x/a", "a", 1, Unclassified, -1, 255, 0, 0, 0));
        // One pixel either side of the boundary grabs it; two pixels away do not.
        for (int x : {boundary - 1, boundary, boundary + 1}) {
            QVERIFY(d.listView()->onSizeBoundary(x));
        }
        QVERIFY(!d.listView()->onSizeBoundary(boundary + 2));
        QVERIFY(!d.listView()->onSizeBoundary(boundary - 2));
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(boundary, 5));
        QVERIFY(d.listView()->draggingSizeColumn());
        // A move to x 101 with the button held sets the padding to 101 - 20 = 81.
        QMouseEvent move(QEvent::MouseMove, QPointF(101, 5), viewport->mapToGlobal(QPointF(101, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(d.settings().PaddingForSize, 81);
        // x 100 would give 80, below the floor, so the padding stays 81.
        QMouseEvent tooFar(QEvent::MouseMove, QPointF(100, 5),
                           viewport->mapToGlobal(QPointF(100, 5)), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(viewport, &tooFar);
        QCOMPARE(d.settings().PaddingForSize, 81); // never narrower than 81
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 5));
        QVERIFY(!d.listView()->draggingSizeColumn());
        d.setOption(Option::ShowSize, false);
        QVERIFY(!d.listView()->onSizeBoundary(101)); // without the size column there is no boundary
    }

    // adjustScan here copies the options the window gives the walk, so each control's effect can
    // be read from them after the search.
    void searchTakesItsInputsFromTheControls() {
        ScanOptions seen;
        TMainForm::Services s = services();
        s.adjustScan = [&](ScanOptions& o) { seen = o; };
        TMainForm w({}, s);
        WindowDriver d(w);
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.typeFolder(m_dir.path());
        // 0.5 MiB = 524,288 bytes.
        d.typeMinSize("0.5");
        d.setOption(Option::SearchInSubfolders, false);
        d.setOption(Option::Analysis, true);
        d.setOption(Option::CompareModified, true);
        d.pick(Box::ModifiedPeriod, PeriodThisMonth);
        d.setOption(Option::CompareAccessed, true);
        d.pick(Box::AccessedPeriod, PeriodEarlier);
        QVERIFY(d.box(Box::ModifiedPeriod)->isEnabled());
        d.setOption(Option::CompareModified,
                    false); // unchecked again: its list is disabled, its pick kept
        QVERIFY(!d.box(Box::ModifiedPeriod)->isEnabled());
        QCOMPARE(d.box(Box::ModifiedPeriod)->currentIndex(), int{PeriodThisMonth});
        d.pressStartStop();
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(seen.root, m_dir.path().toStdString());
        QCOMPARE(seen.minSizeBytes, std::int64_t{524288});
        QVERIFY(!seen.searchInSubfolders);
        QVERIFY(seen.analyze);
        // Created was never checked, modified was checked and unchecked, accessed stays checked.
        QVERIFY(!seen.dateFilters.CompareCreated);
        QVERIFY(!seen.dateFilters.CompareModified);
        QVERIFY(seen.dateFilters.CompareAccessed);
        // The modified pick is passed on even with its comparison off.
        QCOMPARE(seen.dateFilters.ModifiedPeriod, int{PeriodThisMonth});
        QCOMPARE(seen.dateFilters.AccessedPeriod, int{PeriodEarlier});
        // The created box was never touched: its first period, 0.
        QCOMPARE(seen.dateFilters.CreatedPeriod, 0);
    }

    // Check Update opens the website with the program's version and the language number in the
    // query, Help Online its help page.
    void menuAddresses() {
        TMainForm w({}, services());
        WindowDriver d(w);
        d.chooseLanguage(LangPolish);
        d.choose(Item::CheckUpdate);
        d.choose(Item::HelpOnline);
        QCOMPARE(m_desktop.opened.size(), 2);
        // Polish is chosen first, so its number is in the address.
        QCOMPARE(m_desktop.opened[0].toString(),
                 d.websiteUrl() + "/check_version.php?version=120&language=5");
        QCOMPARE(m_desktop.opened[1].toString(), d.websiteUrl() + "/help.html");
    }

    // 50,000 empty files are released 2,500 at a time; after each delivery of rows, on the next
    // event loop turn, the list must still paint a row and, with autoscroll, the newest row must
    // be selected and in view.
    void listShowsRowsAndFollowsTheNewestAtEveryDelivery() {
        constexpr int Files = 50000;
        const QString root = manyFiles(Files);
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With autoscroll the list follows the newest row; without it the user holds the list at
        // its end. Either way the rows must stay on screen while the list grows beneath them.
        for (const bool autoscroll : {true, false}) {
            d.setOption(Option::AutoscrollList, autoscroll);
            int samples = 0;
            int blank = 0;
            int behind = 0;
            // Each delivery is looked at on the next turn of the event loop, as the user sees it.
            const auto look = [&] {
                ++samples;
                blank += ShowsARow(d.listView()) ? 0 : 1;
                const bool newestShown = d.rowSelected(d.rowCount() - 1) && lastRowInView(d);
                behind += autoscroll && !newestShown ? 1 : 0;
                // Without autoscroll the view is put at the bottom by hand, as a user holding the
                // end would.
                if (!autoscroll) {
                    d.listView()->scrollToBottom();
                }
            };
            int deliveries = 0;
            // The connection is kept so it can be removed after the round, leaving the next
            // round's watch the only one.
            const auto watch =
                connect(d.listView()->model(), &QAbstractItemModel::rowsInserted, this, [&] {
                    ++deliveries;
                    QTimer::singleShot(0, this, look);
                });
            QSignalSpy finished(&w, &TMainForm::searchFinished);
            m_allow = 0;
            m_seen = 0;
            d.typeFolder(root);
            d.typeMinSize("0");
            d.pressStartStop();
            // Steps from 2,500 to 47,500 make 19 releases before the last, hence at least 19
            // samples.
            for (int allowed = 2500; allowed < Files; allowed += 2500) {
                const int before = d.rowCount();
                m_allow = allowed;
                QTRY_VERIFY_WITH_TIMEOUT(d.rowCount() > before, 20000);
                // Every delivery so far has been looked at before the next release.
                QTRY_COMPARE(samples, deliveries);
            }
            m_allow = INT_MAX;
            QVERIFY(finished.count() > 0 || finished.wait(20000));
            QTRY_COMPARE(samples, deliveries);
            disconnect(watch);
            QCOMPARE(d.rowCount(), Files);
            QVERIFY(samples >= 19);
            QCOMPARE(blank, 0);
            QCOMPARE(behind, 0);
            QVERIFY(ShowsARow(d.listView()));
            if (autoscroll) {
                QVERIFY(lastRowInView(d));
                // The last row is current; its file is empty, so the details show 0.00 MiB.
                QCOMPARE(d.currentRow(), Files - 1);
                QCOMPARE(d.text(Text::SizeInMiB), QString("0.00 MiB"));
            }
        }
        // Assistive technology still sees a list of rows.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.listView());
        // The accessible side still sees a List with a row for every file.
        QVERIFY(list != nullptr && list->role() == QAccessible::List);
        QCOMPARE(list->tableInterface()->rowCount(), Files);
    }

    // Typed into the box and started with Return, each value must reach the walk as that many MiB
    // in bytes.
    void typedMinimumSizeIsWhatIsSearched() {
        std::int64_t searched = -1;
        TMainForm::Services s = services();
        s.adjustScan = [&](ScanOptions& o) { searched = o.minSizeBytes; };
        TMainForm w({}, s);
        WindowDriver d(w);
        w.show();
        // Active, so typed keys reach the focused box.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        d.typeFolder(fixture());
        const struct {
            const char* typed;
            std::int64_t bytes;
        } cases[] = {
            {"10", 10 * MiB}, {"5", 5 * MiB}, {"25", 25 * MiB}, {"1", MiB}, {"100", 100 * MiB}};
        for (const auto& c : cases) {
            QSignalSpy finished(&w, &TMainForm::searchFinished);
            d.box(Box::MinSize)->setFocus();
            // Cleared first, so the keys make the whole text.
            d.box(Box::MinSize)->lineEdit()->clear();
            QTest::keyClicks(d.box(Box::MinSize), c.typed);
            QCOMPARE(d.box(Box::MinSize)->currentText(), QString(c.typed));
            QTest::keyClick(d.box(Box::MinSize), Qt::Key_Return);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            QCOMPARE(searched, c.bytes);
        }
    }

    // Return and keypad Enter from each of these widgets must start exactly one search.
    void enterStartsTheSearchWhereverTheFocusIs() {
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString root = fixture();
        d.typeFolder(root);
        d.typeMinSize("1");
        QWidget* places[] = {d.box(Box::Path),   d.box(Box::MinSize),    d.option(Option::ShowSize),
                             d.listView(),       d.updateDrivesButton(), d.pages()->tabBar(),
                             d.startStopButton()};
        for (QWidget* place : places) {
            for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                                 std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
                QSignalSpy started(&w, &TMainForm::searchStarted);
                QSignalSpy finished(&w, &TMainForm::searchFinished);
                place->setFocus();
                // Sent to whatever widget holds focus after setFocus, such as a combo box's line
                // edit.
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                QVERIFY2(started.count() == 1, place->metaObject()->className());
                QVERIFY(finished.count() > 0 || finished.wait(10000));
            }
        }
        // Enter in an open drop-down list picks the item and starts nothing; the next Enter
        // searches for what was picked.
        d.typeFolder(root); // the update-drives button refilled the box
        std::int64_t searched = -1;
        // Records the minimum size at the moment the search starts.
        connect(&w, &TMainForm::searchStarted, this, [&] { searched = d.minSizeBytes(); });
        QSignalSpy started(&w, &TMainForm::searchStarted);
        d.box(Box::MinSize)->setFocus();
        d.box(Box::MinSize)->showPopup();
        QAbstractItemView* list = d.box(Box::MinSize)->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(list->model()->index(3, 0)); // "500"
        // Return in the open list picks the item and closes it without starting a search.
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(started.count(), 0);
        QCOMPARE(d.box(Box::MinSize)->currentText(), QString("500"));
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        // The next Return, with the list closed, starts the search with 500 MiB.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(started.count(), 1);
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(searched, 500 * MiB);
    }

    // A row painted with the list's painter is scanned for ink right of x 20: the size text must
    // be drawn whole, and the path must begin at least 4 pixels after it and no further left than
    // the stored padding.
    void longSizeTextsNeverRunIntoThePath() {
        TMainForm w({}, services());
        WindowDriver d(w);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 600, RowHeight);
        option.palette = d.listView()->palette();
        option.font = d.listView()->font();
        option.widget = d.listView();
        const QColor base = option.palette.color(QPalette::Base);
        // The ink columns of row 0 right of the picture, with the file's path and size given.
        const auto inkColumns = [&](const std::string& path, std::int64_t size) {
            FileInfo f(path, "n", size, Video, -1, 255, 0, 0, 0);
            ResultListModel model;
            model.appendBatch({f});
            QImage image(600, RowHeight, QImage::Format_ARGB32);
            // Filled with the background colour, so any other pixel is ink.
            image.fill(base);
            {
                QPainter p(&image);
                d.paintWithListPainter(p, option, model.index(0));
            }
            std::vector<int> columns;
            for (int x = 20; x < image.width(); ++x) {
                for (int y = 0; y < RowHeight; ++y) {
                    if (image.pixelColor(x, y) != base) {
                        columns.push_back(x);
                        break;
                    }
                }
            }
            return columns;
        };
        const struct {
            std::int64_t bytes;
            int padding;
        } cases[] = {{MiB, 80},
                     {20943218115LL, 80},   // 19973.01 MiB
                     {1048575989515LL, 80}, // 999999.99 MiB
                     {20943218115LL, 200}}; // a wide column takes it whole
        for (const auto& c : cases) {
            d.editSettings().PaddingForSize = c.padding;
            // Painted once with an empty path to find where the size text ends, once with a path
            // to find where the path begins.
            const std::vector<int> size = inkColumns("", c.bytes);
            const std::vector<int> both = inkColumns("/WWWW", c.bytes);
            QVERIFY(!size.empty());
            const int sizeRight = size.back();
            int pathLeft = -1;
            // The first ink column right of the size text is the path's start.
            for (int x : both) {
                if (x > sizeRight) {
                    pathLeft = x;
                    break;
                }
            }
            const QString text = QString::fromUtf8(ListSizeText(c.bytes, LangEnglish, d.locale()));
            const QString what = text + " at " + QString::number(c.padding);
            // The whole size text is drawn, and the path begins clear of it.
            const QImage probe(1, 1, QImage::Format_ARGB32);
            const int textWidth = QFontMetrics(option.font, &probe).horizontalAdvance(text);
            // The text's advance, less 4 pixels of slack, must be covered by ink.
            QVERIFY2(sizeRight >= 20 + textWidth - 4, qPrintable(what));
            QVERIFY2(pathLeft >= sizeRight + 4, qPrintable(what));
            // Never left of the stored padding.
            QVERIFY2(pathLeft >= 20 + c.padding, qPrintable(what));
            QCOMPARE(d.settings().PaddingForSize, c.padding); // the stored column is never widened
        }
    }

    // The tabs carry their pictures from the first show, so a later layout does not move the
    // details group, and without the pictures the tab bar keeps its height.
    void pagePicturesFromTheFirstShowWithoutAShift() {
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTabWidget* pages = d.pages();
        QVERIFY(!pages->tabIcon(0).isNull());
        QVERIFY(!pages->tabIcon(1).isNull());
        const QRect details = d.detailsGroup()->geometry();
        QVERIFY(SearchTo(w, fixture(), "1"));
        // Runs pending layouts, so any shift shows in the geometry now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(d.detailsGroup()->geometry(), details);
        // Where a language drops the pictures the pages keep their height.
        const int high = pages->tabBar()->sizeHint().height();
        pages->setTabIcon(0, QIcon());
        pages->setTabIcon(1, QIcon());
        QCOMPARE(pages->tabBar()->sizeHint().height(), high);
    }

    // For three languages the dialog is fixed at the size it took on show, at least 520 wide, with
    // a close button and neither maximise nor minimise.
    void exportDialogHasAFixedSize() {
        const FoundFiles none;
        ExportInput base;
        base.files = &none;
        for (int lang : {LangEnglish, LangGerman, LangPolish}) {
            base.lang = lang;
            TExportForm dialog(base, m_dir.path(),
                               [](const QString&, const QString&, QMessageBox::Icon) {});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const QSize size = dialog.size();
            QCOMPARE(dialog.minimumSize(), size);
            QCOMPARE(dialog.maximumSize(), size);
            QVERIFY(size.width() >= 520);
            // A larger resize has no effect.
            dialog.resize(size + QSize(200, 100));
            QCOMPARE(dialog.size(), size);
            const Qt::WindowFlags flags = dialog.windowFlags();
            QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint) &&
                    !flags.testFlag(Qt::WindowMinimizeButtonHint));
        }
    }

    // Each locale in a process of its own (runRowInLocale): Qt reads the system locale once per
    // process, and the window takes its regional settings from there as at start-up.
    void exportDialogWritesWhatTheCommandLineWrites_data() {
        QTest::addColumn<QString>("locale");
        // Each locale's row runs in a child of its own through runRowInLocale.
        for (const char* name : {"C", "C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
            QTest::newRow(name) << QString(name);
        }
    }

    void exportDialogWritesWhatTheCommandLineWrites() {
        QFETCH(QString, locale);
        // In the parent the variable is unset or names another locale, so the row goes to a child;
        // in the child it matches and the row runs here.
        if (qEnvironmentVariable("BRONTELIX_LOCALE_ROW") != locale) {
            runRowInLocale(locale);
            return;
        }
        const QString root = fixture();
        TMainForm w({}, services()); // its own locale, as the window builds it
        WindowDriver d(w);
        QVERIFY(SearchTo(w, root, "1"));
        // Ascending, then size, matching "--sort size --ascending" on the command line.
        d.choose(Item::Ascending);
        d.choose(Item::FileSize);
        // The dialog's format and encoding indexes, the matching command-line arguments and the
        // file's extension.
        const struct {
            int format;
            int encoding;
            const char* args;
            const char* ext;
        } pairs[] = {
            {0, 0, "", ".txt"},
            {0, 1, "--encoding utf16le", ".txt"},
            {1, 0, "--format htm", ".htm"},
            {1, 1, "--format htm --encoding utf16le", ".htm"},
            // CSV is UTF-8 whatever the encoding says, in the dialog as on the command line.
            {2, 0, "--format csv", ".csv"},
            {2, 1, "--encoding utf16le", ".csv"}};
        for (const auto& pair : pairs) {
            // Each pair writes over the last pair's file of the same format: Yes to that.
            m_desktop.answers = {true};
            m_desktop.messages.clear();
            const int lang = d.settings().Lang; // from the locale, as on the command line
            const QString mine = m_dir.path() + "/dialog" + pair.ext;
            bool exported = false;
            // exportWith opens the dialog and runs the lambda in it.
            QVERIFY(d.exportWith([&](TExportForm& dialog) {
                // The window offers the list in the home folder.
                const QString home = QDir::homePath();
                QVERIFY(dialog.EditPath->text().startsWith(home + "/" +
                                                           Row(RowListOfFoundFiles, lang) + " "));
                QVERIFY(dialog.EditPath->text().endsWith(".txt"));
                // The offered name lies directly in the home folder.
                QVERIFY(!dialog.EditPath->text().mid(home.size() + 1).contains('/'));
                QVERIFY(dialog.CheckBoxShowFullPath->isChecked());
                QVERIFY(!dialog.CheckBoxSizeInMiB->isChecked());
                dialog.ComboBoxFileFormat->setCurrentIndex(pair.format);
                dialog.ComboBoxCharacterEncoding->setCurrentIndex(pair.encoding);
                dialog.EditPath->setText(mine);
                // ButtonExportClick returns whether the file was written.
                exported = dialog.ButtonExportClick();
            }));
            QVERIFY(exported);
            QCOMPARE(m_desktop.messageTexts(),
                     QStringList{Row(RowInformation, lang) + ": " + Row(RowExportCompleted, lang)});

            const QString theirs = m_dir.path() + "/cli" + pair.ext;
            // The command-line program writes the same list from the same root and minimum size,
            // its output silenced; the two files must match byte for byte.
            const QString command =
                QString("%1 -q -s 1 --sort size --ascending %2 --export '%3' '%4'")
                    .arg(BRONTELIX_CLI, pair.args, theirs, root) +
                " >/dev/null";
            // Run through the shell; the single quotes keep paths with spaces whole.
            QCOMPARE(std::system(command.toLocal8Bit().constData()), 0);
            QFile a(mine);
            QFile b(theirs);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), b.readAll());
        }
    }

    // A format change rewrites the extension of the file and of the folder name before ".files";
    // CSV greys the encoding and the MiB option; a missing folder and another user's link each
    // give the not-created error with a reason.
    void exportDialogFailureAndFormatChange() {
        const FoundFiles none;
        ExportInput base;
        base.files = &none;
        TExportForm dialog(base, m_dir.path(), m_desktop.services().messageBox);
        dialog.EditPath->setText("/a.txt.files/list.txt");
        dialog.ComboBoxFileFormat->setCurrentIndex(1);
        // Both ".txt" parts follow the new format.
        QCOMPARE(dialog.EditPath->text(), QString("/a.htm.files/list.htm"));
        dialog.ComboBoxFileFormat->setCurrentIndex(2);
        QCOMPARE(dialog.EditPath->text(), QString("/a.csv.files/list.csv"));
        // A CSV file is UTF-8 with sizes in bytes: those choices are greyed, not changed.
        QVERIFY(!dialog.ComboBoxCharacterEncoding->isEnabled());
        QVERIFY(!dialog.CheckBoxSizeInMiB->isEnabled());
        QVERIFY(dialog.CheckBoxShowFullPath->isEnabled());
        dialog.ComboBoxFileFormat->setCurrentIndex(0);
        QCOMPARE(dialog.EditPath->text(), QString("/a.txt.files/list.txt"));
        QVERIFY(dialog.ComboBoxCharacterEncoding->isEnabled());
        QVERIFY(dialog.CheckBoxSizeInMiB->isEnabled());
        dialog.EditPath->setText(m_dir.path() + "/no/such/folder/x.txt");
        // Fails: the folder does not exist.
        QVERIFY(!dialog.ButtonExportClick());
        // The system's reason comes with the message.
        QCOMPARE(m_desktop.messageTexts(),
                 QStringList{Row(RowError) + ": " + Row(RowFileNotCreated) + "\n" +
                             QString::fromLocal8Bit(ErrorText(ENOENT))});
        // Another user's link in a folder that everyone may write in: named, and not followed.
        if (const std::optional<uid_t> other = OtherUser()) {
            // Runs only where OtherUser gives another user id to own the link.
            const QString shared = m_dir.path() + "/shared";
            QVERIFY(QDir().mkpath(shared));
            // Everyone may write, with the sticky bit set.
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
            const QString victim = m_dir.path() + "/victim.txt";
            QFile::remove(victim);
            // The link at the export path points at a file that does not exist yet.
            QVERIFY(QFile::link(victim, shared + "/list.txt"));
            // The link itself, not its target, is given to the other user.
            QCOMPARE(::lchown(QFile::encodeName(shared + "/list.txt").constData(), *other,
                              static_cast<gid_t>(-1)),
                     0);
            m_desktop.messages.clear();
            dialog.EditPath->setText(shared + "/list.txt");
            QVERIFY(!dialog.ButtonExportClick());
            QCOMPARE(m_desktop.messageTexts(),
                     QStringList{Row(RowError) + ": " + Row(RowFileNotCreated) + "\n" + shared +
                                 "/list.txt: " + Row(RowForeignLink)});
            // Nothing was created through the link.
            QVERIFY(!QFile::exists(victim));
        }
    }

    // An existing file is replaced only after a Yes, as a file chooser asks; a file that Browse's
    // chooser has just asked about is not asked about again. Names are in a fresh folder; a name
    // ending in "/" is a folder.
    void exportDialogAsksBeforeReplacing_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("browse"); // the path comes from Browse's chooser, not typed
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("formatAfter"); // -1: the format stays
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("asked"); // "": no question
        QTest::addColumn<bool>("written");
        QTest::newRow("a new file")
            << QStringList{} << 0 << false << "new.txt" << -1 << false << "" << true;
        QTest::newRow("No keeps the file") << QStringList{"old.txt"} << 0 << false << "old.txt"
                                           << -1 << false << "old.txt" << false;
        QTest::newRow("Yes replaces it")
            << QStringList{"old.txt"} << 0 << false << "old.txt" << -1 << true << "old.txt" << true;
        // "old" with the HTML format becomes old.htm, which exists, so the question names old.htm.
        QTest::newRow("the name the extension rule gives")
            << QStringList{"old.htm"} << 1 << false << "old" << -1 << false << "old.htm" << false;
        QTest::newRow("another file of the same name")
            << QStringList{"old.txt"} << 0 << false << "old.csv" << -1 << false << "" << true;
        // A folder of that name is neither asked about nor written.
        QTest::newRow("a folder is not replaced")
            << QStringList{"dir.txt/"} << 0 << false << "dir.txt" << -1 << true << "" << false;
        QTest::newRow("chosen in Browse")
            << QStringList{"old.txt"} << 0 << true << "old.txt" << -1 << false << "" << true;
        // The chooser asked about old.txt; CSV then makes the target old.csv, which it did not ask
        // about, so the dialog asks.
        QTest::newRow("chosen in Browse, then another format")
            << QStringList{"old.txt", "old.csv"} << 0 << true << "old.txt" << 2 << false
            << "old.csv" << false;
    }

    void exportDialogAsksBeforeReplacing() {
        QFETCH(QStringList, existing);
        QFETCH(int, format);
        QFETCH(bool, browse);
        QFETCH(QString, path);
        QFETCH(int, formatAfter);
        QFETCH(bool, yes);
        QFETCH(QString, asked);
        QFETCH(bool, written);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray before = "the file from before\n";
        for (const QString& name : existing) {
            if (name.endsWith('/')) {
                QVERIFY(QDir().mkpath(folder.filePath(name)));
            } else {
                QFile f(folder.filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
            }
        }
        const FoundFiles none;
        ExportInput base;
        base.files = &none;
        TExportForm dialog(base, folder.path(), m_desktop.services().messageBox);
        QStringList questions;
        // Records each question; the answer is Yes only for a warning and only when the row says
        // yes.
        dialog.AskYesNo = [&](const QString& t, const QString& c, QMessageBox::Icon icon) {
            questions << c + ": " + t;
            return icon == QMessageBox::Warning && yes;
        };
        int chooserRuns = 0;
        // Returns the row's path at once, counting its runs.
        dialog.ChooseFile = [&](const QString&, const QString&, const QString&, const QString&) {
            ++chooserRuns;
            return folder.filePath(path);
        };
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.ComboBoxFileFormat->setCurrentIndex(format);
        if (browse) {
            dialog.ButtonBrowseClick();
            QCOMPARE(chooserRuns, 1);
            QCOMPARE(dialog.EditPath->text(), folder.filePath(path));
        } else {
            dialog.EditPath->setText(folder.filePath(path));
        }
        if (formatAfter >= 0) {
            dialog.ComboBoxFileFormat->setCurrentIndex(formatAfter);
        }
        m_desktop.messages.clear();
        QCOMPARE(dialog.ButtonExportClick(), written);

        const QStringList expectedQuestions =
            asked.isEmpty() ? QStringList{}
                            : QStringList{Row(RowExportTitle) + ": " + Row(RowReplaceFile) + "\n" +
                                          folder.filePath(asked)};
        QCOMPARE(questions, expectedQuestions);
        // Declined: asked and answered No.
        const bool declined = !asked.isEmpty() && !yes;
        if (declined) {
            // Nothing written, nothing said, and the dialog stays for another name.
            QVERIFY(m_desktop.messages.isEmpty());
            QVERIFY(dialog.isVisible());
            QFile f(folder.filePath(asked));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        } else {
            // Otherwise the dialog closed with one message, information when written and another
            // kind otherwise.
            QVERIFY(!dialog.isVisible());
            QCOMPARE(m_desktop.messages.size(), 1);
            QCOMPARE(m_desktop.messageTexts().constFirst().startsWith(Row(RowInformation) + ": "),
                     written);
        }
        if (written) {
            // The file the dialog wrote, with the extension rule applied to the typed path.
            QFile f(ExportTargetPath(dialog.EditPath->text().toStdString(),
                                     ExportExtension(static_cast<ExportFormat>(
                                         dialog.ComboBoxFileFormat->currentIndex())))
                        .c_str());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().startsWith("\xEF\xBB\xBF")); // the export, not the old file
        }
    }
    // The dialog writes on a worker: held at its first progress report, the dialog still runs,
    // shows the progress and a Cancel button; Cancel, Escape and the title bar's close button
    // each stop the writer there, leave the old file as it was and say nothing. After a Cancel
    // the dialog stays, and Export writes the same bytes as the writer itself.
    void exportDialogCancelWhileWritingKeepsTheOldFile_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("the close button") << 2;
    }

    void exportDialogCancelWhileWritingKeepsTheOldFile() {
        QFETCH(int, how);
        constexpr int kRows = 10000; // beyond the first progress report at 4096 rows
        FoundFiles files;
        FoundBatch batch;
        // All rows in one folder, /data, sized 1000 and up.
        batch.beginFolder("/data");
        for (int i = 0; i < kRows; ++i) {
            FoundRow r;
            r.size = 1000 + i;
            r.created = 46000.5;
            batch.add(r, "file-" + std::to_string(i) + ".bin");
        }
        QVERIFY(files.append(batch));
        ExportInput base;
        base.files = &files;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath("list.txt");
        const QByteArray before = "the file from before\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
        }
        TExportForm dialog(base, folder.path(), m_desktop.services().messageBox);
        // Every replace question gets Yes, as list.txt exists.
        dialog.AskYesNo = [](const QString&, const QString&, QMessageBox::Icon) { return true; };
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.EditPath->setText(path);

        std::atomic<bool> reached{false};
        std::atomic<bool> gate{false};
        // Called on the worker at each progress report; the first call holds it until gate opens.
        dialog.WorkerHook = [&](std::size_t) {
            reached = true;
            while (!gate) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        // Opens the gate itself if the test does not, so a blocked dialog thread fails the test
        // instead of hanging it; opened() tells which happened.
        GateWatchdog watchdog(gate);
        bool writingShown = false;
        QTimer poll; // runs only while the dialog's thread is free during the export
        // Once the worker is held, reads the writing state, then cancels in the row's way and
        // opens the gate.
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!reached) {
                return;
            }
            poll.stop();
            // The bar is shown with one step per row, Export has become Cancel, and the path is
            // locked.
            writingShown = dialog.ProgressBar->isVisible() &&
                           dialog.ProgressBar->maximum() == kRows &&
                           dialog.ButtonExport->text() == Row(RowButtonCancel) &&
                           !dialog.EditPath->isEnabled();
            if (how == 0) {
                dialog.ButtonExport->click();
            } else if (how == 1) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                dialog.close();
            }
            QVERIFY(dialog.isVisible()); // not before the worker has ended
            // Opened only after the cancel was given, so the worker goes on into a cancelled
            // write.
            gate = true;
        });
        poll.start(1);
        m_desktop.messages.clear();
        // Returns false, as the export was cancelled; the poll runs meanwhile in the event loop
        // the call keeps going.
        QVERIFY(!dialog.ButtonExportClick());
        watchdog.join();
        QVERIFY2(!watchdog.opened(), "the dialog's thread was blocked while the file was written");
        QVERIFY(writingShown);
        QVERIFY(m_desktop.messages.isEmpty());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        // Only the old file: no temporary file was left.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"list.txt"}); // no temporary file left
        // Cancel keeps the dialog; Escape and the close button close it.
        QCOMPARE(dialog.isVisible(), how == 0);
        if (how != 0) {
            return;
        }
        QVERIFY(!dialog.ProgressBar->isVisible());
        QCOMPARE(dialog.ButtonExport->text(), Row(RowExportTitle));
        QVERIFY(dialog.EditPath->isEnabled());
        // Without the hook the second export runs through.
        dialog.WorkerHook = nullptr;
        QVERIFY(dialog.ButtonExportClick());
        QCOMPARE(m_desktop.messageTexts(),
                 QStringList{Row(RowInformation) + ": " + Row(RowExportCompleted)});
        ExportInput direct = base;
        // The dialog shows full paths by default, so the direct write does too.
        direct.showFullPath = true;
        const QString theirs = folder.filePath("direct.txt");
        QVERIFY(WriteExport(theirs.toStdString(), ExportFormat::Txt, ExportEncoding::Utf8, direct));
        QFile a(path);
        QFile b(theirs);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray written = a.readAll();
        // More than 10 bytes a row, so the file holds the rows and is not a stub.
        QVERIFY(written.size() > kRows * 10);
        QCOMPARE(written, b.readAll());
    }

    // A walker stuck in a system call (a dead network mount) must not freeze the window: a new
    // search starts at once, and the old walk ends on its own without touching the new list.
    void startWhileAStoppedWalkIsStuckDoesNotWait() {
        // The first search's walker is held in beforeFolder until open; Stop leaves it stuck, and
        // Start must begin a second search at once that finds all five fixture files.
        const QString root = fixture();
        std::atomic<bool> open{false};
        std::atomic<bool> held{false};
        std::atomic<bool> oldWalkGone{false}; // its options freed: its workers have ended
        int runs = 0;
        TMainForm::Services s = services();
        s.adjustScan = [&](ScanOptions& o) {
            if (++runs == 1) {
                // Captured by copy into the first run's callback only, so the flag sets when those
                // options are released.
                auto sentinel = std::make_shared<GoneFlag>(oldWalkGone);
                o.beforeFolder = [&, sentinel](const std::string&) {
                    held = true;
                    while (!open) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                };
            }
        };
        TMainForm w({}, s);
        WindowDriver d(w);
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.typeFolder(root);
        d.typeMinSize("0");
        d.pressStartStop();
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 10000);
        d.pressStartStop(); // Stop: the walker stays stuck
        // A watchdog, so that a window waiting for the walker fails instead of hanging.
        GateWatchdog watchdog(open);
        d.pressStartStop(); // Start again
        // Read right after Start returns: the gate is still shut, so Start did not wait for the
        // stuck walker.
        const bool startedWhileStuck = !open.load();
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(d.searching(), false, 10000);
        const int listed = d.rowCount();
        open = true;
        watchdog.join();
        QVERIFY(startedWhileStuck);
        QVERIFY(!watchdog.opened());
        QCOMPARE(runs, 2);
        // Minimum size 0: all five fixture files, small.txt included.
        QCOMPARE(listed, 5);
        QCOMPARE(d.foundCount(), 5);
        // The old walk's end arrives late and changes nothing: once its workers are gone,
        // whatever they left for the window has been delivered.
        QTRY_VERIFY_WITH_TIMEOUT(oldWalkGone.load(), 10000);
        // Delivers whatever the old walk posted before the counts are checked again.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(d.rowCount(), 5);
        QCOMPARE(d.foundCount(), 5);
    }

    // Closing the window mid-search with a walker stuck in a system call (a dead network mount):
    // the window goes at once and is never called again; the program's end waits for the walk
    // a bounded time only.
    void destroyingTheWindowDoesNotWaitForAStuckWalk() {
        const QString root = fixture();
        std::atomic<bool> gone{false};
        std::atomic<bool> held{false};
        std::atomic<bool> open{false};
        TMainForm::Services s = services();
        s.adjustScan = [&](ScanOptions& o) {
            // Each search's options hold a GoneFlag, so gone tells when the walk's workers have
            // ended.
            auto sentinel = std::make_shared<GoneFlag>(gone);
            o.beforeFolder = [&, sentinel](const std::string&) {
                held = true;
                while (!open) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            };
        };
        auto* w = new TMainForm({}, s);
        WindowDriver d(*w);
        d.typeFolder(root);
        d.typeMinSize("0");
        d.pressStartStop();
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 10000);
        // A watchdog, so that a window waiting for the walker fails instead of hanging.
        GateWatchdog watchdog(open);
        w->close();
        // close and delete return while the walker is still held.
        delete w;
        const bool walkStillStuck = !open.load() && !gone.load();
        // With no time to wait it returns false, as the walk has not ended.
        const bool programEndWouldWait = WaitForBackgroundFinishes(std::chrono::milliseconds(0));
        open = true;
        watchdog.join();
        QVERIFY(walkStillStuck);
        QVERIFY(!programEndWouldWait);
        QVERIFY(!watchdog.opened());
        // Once opened, the walk ends within the wait and its options are released.
        QVERIFY(WaitForBackgroundFinishes(std::chrono::seconds(20)));
        QVERIFY(gone.load());
    }
};

// Generates main, running the test class under a QApplication since widgets are made.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
