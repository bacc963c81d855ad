// The real main window, driven offscreen: searches, Stop, the controls of both states, the
// details panel, the row actions, sorting, the language switch and the Export dialog.

#include "../GateWatchdog.h"
#include "../OtherUser.h"
#include "ErrorText.h"
#include "ExportPaths.h"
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
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct Recorder {
    QStringList messages;
    QList<QByteArray> revealed;
    QList<QByteArray> properties;
    QList<QUrl> opened;
};

} // namespace

// Sets its flag when freed: held by a walk's options, it tells that the walk's workers are gone.
class GoneFlag {
public:
    explicit GoneFlag(std::atomic<bool>& gone) : m_gone(gone) {}
    ~GoneFlag() { m_gone = true; }
    GoneFlag(const GoneFlag&) = delete;
    GoneFlag& operator=(const GoneFlag&) = delete;

private:
    std::atomic<bool>& m_gone;
};

class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    Recorder m_rec;
    // Found files beyond this many wait in the walk, so a test can catch it mid-way.
    std::atomic<int> m_allow{INT_MAX};
    std::atomic<int> m_seen{0};

    TMainForm::Services services() {
        TMainForm::Services s;
        s.messageBox = [this](const QString& text, const QString& caption, QMessageBox::Icon) {
            m_rec.messages << caption + ": " + text;
        };
        s.reveal = [this](const QByteArray& p, const std::function<void(bool)>& done) {
            m_rec.revealed << p;
            done(true);
        };
        s.properties = [this](const QByteArray& p) {
            m_rec.properties << p;
            return true;
        };
        s.openUrl = [this](const QUrl& u, const std::function<void(bool)>& done) {
            m_rec.opened << u;
            done(true);
        };
        s.volumes = [] {
            return std::vector<MountedVolume>{
                {"/", "ext4", "/dev/sda1", DriveKind::Fixed},
                {"/media/usb", "vfat", "/dev/sdb1", DriveKind::Removable}};
        };
        s.notify = [](const QString&, const QString&) {};
        s.trayAvailable = false;
        s.adjustScan = [this](ScanOptions& o) {
            o.findExtensionIcon = [this](const std::string&) {
                const int n = ++m_seen;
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
        const QString root = m_dir.path() + "/tree";
        QDir().mkpath(root + "/sub");
        Sized(root + "/a.mkv", 3 * MiB);
        Sized(root + "/sub/b.iso", 5 * MiB);
        Sized(root + "/c", 1 * MiB);
        Sized(root + "/.d.dll", 4 * MiB);
        Sized(root + "/small.txt", 1000);
        chmod((root + "/.d.dll").toLocal8Bit().constData(), 0444);
        return root;
    }

    static bool lastRowInView(const TMainForm& w) {
        const QModelIndex last = w.Model->index(w.Model->rowCount() - 1);
        return last.isValid() &&
               w.ListBox->viewport()->rect().contains(w.ListBox->visualRect(last));
    }

    // `count` empty files in folders of 100, made once per run.
    QString manyFiles(int count) {
        const QString root = m_dir.path() + "/many-" + QString::number(count);
        if (QDir(root).exists()) {
            return root;
        }
        for (int i = 0; i < count; ++i) {
            const QString folder = root + "/" + QString::number(i / 100);
            if (i % 100 == 0) {
                QDir().mkpath(folder);
            }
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LC_ALL", locale);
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
            const QString source = locale.section('.', 0, 0);
            QProcess::execute("localedef", {"-i", source, "-f", "UTF-8", locpath + "/" + locale});
            env.insert("LOCPATH", locpath);
            if (!known()) {
                QSKIP(qPrintable("the locale " + locale +
                                 " is not on this system and localedef cannot make it"));
            }
        }
        env.insert("BRONTELIX_LOCALE_ROW", locale); // the child runs the row itself
        const QString row = QString(QTest::currentTestFunction()) + ":" + QTest::currentDataTag();
        QProcess child;
        child.setProcessEnvironment(env);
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
        QVERIFY2(out.contains(passed), out.constData());
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // The search's states: each step from a given state, what it leads to and what the user
    // may do then.
    void searchStateTransitions() {
        using P = SearchState::Phase;
        enum class Step { Start, StopWalking, StopBeforeWalk, WalkEnded, Close };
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
        for (const auto& c : cases) {
            SearchState s;
            bool allowed = true;
            for (const Step step : c.steps) {
                allowed = apply(s, step);
            }
            const QByteArray name = QByteArray::number(static_cast<int>(c.steps.size())) + " steps";
            QVERIFY2(allowed == c.lastAllowed, name);
            QVERIFY2(s.phase() == c.phase, name);
            QVERIFY2(s.inputsEnabled() == c.inputs, name);
            QVERIFY2(s.takesHandOverFolder() == c.inputs, name);
            QVERIFY2(s.rowsMayBeRemoved() == c.removeRows, name);
            QVERIFY2(s.searching() == (c.phase == P::Searching), name);
        }
    }
    void init() {
        m_rec = {};
        m_allow = INT_MAX;
        m_seen = 0;
    }

    void startsIdleWithDrivesAndStartupPath() {
        TMainForm w(QStringList{"/path", "/srv/data"}, services());
        QCOMPARE(w.windowTitle(), QString("Brontelix"));
        QCOMPARE(w.minimumSize(), QSize(800, 585));
        // The volumes, then the home folder.
        QCOMPARE(w.ComboBoxPath->count(), 3);
        QCOMPARE(w.ComboBoxPath->itemText(0), QString("/"));
        QCOMPARE(w.ComboBoxPath->itemText(2), QDir::homePath());
        QCOMPARE(w.ComboBoxPath->currentText(), QString("/srv/data"));
        QCOMPARE(w.ComboBoxMinSize->currentText(), QString("100"));
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowReady));
        QCOMPARE(w.StatusPanels[2]->text(), QString("Total size: 0.00 MiB (0 B)"));
        QVERIFY(!w.MenuSorting->menuAction()->isEnabled());
        QVERIFY(!w.MenuExport->isEnabled());
        QVERIFY(!w.ComboBoxCompareCreated->isEnabled());
        QVERIFY(m_rec.messages.isEmpty()); // no sound file: silent
        TMainForm upper(QStringList{"/PATH", "/srv/data"}, services());
        QCOMPARE(upper.ComboBoxPath->currentText(), QString("/"));
        // As a second start's hand-over: no drive-root rule, split words joined, relative
        // folders from the working folder.
        TMainForm backslash(QStringList{"/path", "/a\\"}, services());
        QCOMPARE(backslash.ComboBoxPath->currentText(), QString("/a\\"));
        TMainForm split(QStringList{"/path", "/srv/My", "Videos"}, services());
        QCOMPARE(split.ComboBoxPath->currentText(), QString("/srv/My Videos"));
        TMainForm relative(QStringList{"/path", "sub"}, services());
        QCOMPARE(relative.ComboBoxPath->currentText(), QDir::currentPath() + "/sub");
    }

    void searchListsTheFilesAndCounts() {
        const QString root = fixture();
        TMainForm w({}, services());
        QVERIFY(SearchTo(w, root, "1"));
        QCOMPARE(w.Model->rowCount(), 4);
        QCOMPARE(w.FoundCount, 4);
        QCOMPARE(w.FoundTotalSize, 13 * MiB);
        QCOMPARE(w.StatusPanels[1]->text(), QString("Files: 4"));
        QCOMPARE(w.StatusPanels[2]->text(), QString("Total size: 13.00 MiB (13,631,488 B)"));
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowReady));
        QCOMPARE(w.ButtonStartStop->text(), Row(RowStartSearch));
        QVERIFY(w.MenuSorting->menuAction()->isEnabled());
        QVERIFY(w.MenuExport->isEnabled());
        // Autoscroll selected the last row and the details follow it.
        QCOMPARE(w.ListBox->currentIndex().row(), 3);
        const std::optional<FileInfo> last = w.Model->fileAt(3);
        QCOMPARE(w.LabelSizeInMiB->text(),
                 QString::fromUtf8(ListSizeText(last->FileSize, LangEnglish, w.UserLocale)));
        QCOMPARE(w.SearchRoot, root.toStdString());
    }

    void invalidSizeChangesNothing() {
        const QString root = fixture();
        TMainForm w({}, services());
        QVERIFY(SearchTo(w, root, "1"));
        for (const QString bad : {"abc", "", "1,5"}) {
            m_rec.messages.clear();
            w.ComboBoxMinSize->setEditText(bad);
            w.ButtonStartStop->click();
            QCOMPARE(m_rec.messages, QStringList{Row(RowError) + ": " + Row(RowInvalidData)});
            QCOMPARE(w.Model->rowCount(), 4);
            QVERIFY(!w.isSearching());
            QVERIFY(w.ComboBoxPath->isEnabled());
        }
    }

    // Checked before anything is cleared: the last list, its count and its details stay.
    void rootThatCannotBeOpenedIsReportedAndKeepsTheList() {
        TMainForm w({}, services());
        QVERIFY(SearchTo(w, fixture(), "1"));
        const QString details = w.LabelSizeInMiB->text();
        const QString count = w.StatusPanels[1]->text();
        QSignalSpy started(&w, &TMainForm::searchStarted);
        w.ComboBoxPath->setEditText(m_dir.path() + "/missing");
        w.ButtonStartStop->click();
        QCOMPARE(m_rec.messages.size(), 1);
        QVERIFY(m_rec.messages[0].startsWith(Row(RowError) + ": " + Row(RowCannotOpenFolder) +
                                             m_dir.path() + "/missing\n"));
        QVERIFY(m_rec.messages[0].contains("No such file or directory"));
        QCOMPARE(started.count(), 0);
        QVERIFY(!w.isSearching());
        QCOMPARE(w.Model->rowCount(), 4);
        QCOMPARE(w.StatusPanels[1]->text(), count);
        QCOMPARE(w.LabelSizeInMiB->text(), details);
        QCOMPARE(w.ButtonStartStop->text(), Row(RowStartSearch));
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowReady));
    }

    // The details, the selection and what Delete acts on are the same rows, whatever the keys.
    void detailsFollowTheSelectionWithCtrlAndAClick() {
        TMainForm w({}, services());
        QVERIFY(SearchTo(w, fixture(), "1"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* viewport = w.ListBox->viewport();
        const auto centre = [&](int row) {
            return w.ListBox->visualRect(w.Model->index(row)).center();
        };
        const auto shows = [&](int row) {
            return w.LabelSizeInMiB->text() ==
                   QString::fromUtf8(
                       ListSizeText(w.Model->fileAt(row)->FileSize, LangEnglish, w.UserLocale));
        };
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(2));
        QCOMPARE(w.SelectedRows(), std::vector<int>{2});
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up}) {
            QTest::keyClick(w.ListBox, key, Qt::ControlModifier);
            const int current = w.ListBox->currentIndex().row();
            QCOMPARE(w.SelectedRows(), std::vector<int>{current});
            QVERIFY(shows(current));
        }
        // Ctrl+click takes the current row out of a selection of two: the other one is shown.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(3));
        QCOMPARE(w.SelectedRows(), (std::vector<int>{0, 3}));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, centre(3));
        QCOMPARE(w.SelectedRows(), std::vector<int>{0});
        QCOMPARE(w.ListBox->currentIndex().row(), 0);
        QVERIFY(shows(0));
        // Qt keeps the last event's modifiers as the keyboard's state: leave none held.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(0));
    }

    void basicPageKeepsItsBoxesInOrder() {
        TMainForm w({}, services());
        QLayout* page = w.TabSheetBasic->layout();
        const QList<QWidget*> order{w.CheckBoxSearchInSubfolders, w.CheckBoxAutoscrollList,
                                    w.CheckBoxShowFullPath,       w.CheckBoxShowSize,
                                    w.CheckBoxAnalysis,           w.CheckBoxOneFileSystem};
        for (int i = 0; i < order.size(); ++i) {
            QCOMPARE(page->indexOf(order[i]), i);
        }
    }

    void browseButtonPutsTheChosenFolderInThePathBox() {
        TMainForm::Services s = services();
        QStringList starts;
        QString answer;
        s.chooseFolder = [&](QWidget*, const QString& start) {
            starts << start;
            return answer;
        };
        TMainForm w({}, s);
        QVERIFY(w.ComboBoxPath->findText(QDir::homePath()) >= 0);
        QVERIFY(!w.ButtonBrowseFolder->toolTip().isEmpty());
        // Opened where the box points, or at home for a folder that does not exist.
        w.ComboBoxPath->setEditText(m_dir.path());
        answer = m_dir.path() + "/chosen";
        w.ButtonBrowseFolder->click();
        QCOMPARE(w.ComboBoxPath->currentText(), m_dir.path() + "/chosen");
        answer.clear(); // cancelled: the box keeps its text
        w.ButtonBrowseFolder->click();
        QCOMPARE(w.ComboBoxPath->currentText(), m_dir.path() + "/chosen");
        QCOMPARE(starts, (QStringList{m_dir.path(), QDir::homePath()}));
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

    void controlsWhileSearchingAndStopKeepsWhatWasFound() {
        const QString root = m_dir.path() + "/many";
        for (int i = 0; i < 400; ++i) {
            QDir().mkpath(root + "/" + QString::number(i));
            Sized(root + "/" + QString::number(i) + "/f.bin", 10);
        }
        TMainForm w({}, services());
        w.CheckBoxCompareCreated->setChecked(true);
        m_allow = 0;
        QSignalSpy rows(w.Model, &QAbstractItemModel::rowsInserted);
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        w.ComboBoxPath->setEditText(root);
        w.ComboBoxMinSize->setEditText("0");
        w.ButtonStartStop->click();
        // Searching: the inputs are locked, the display boxes and the button are not.
        QVERIFY(w.isSearching());
        for (QWidget* locked : std::initializer_list<QWidget*>{
                 w.ComboBoxPath, w.ButtonBrowseFolder, w.ComboBoxMinSize, w.SpeedButtonUpdateDrives,
                 w.CheckBoxSearchInSubfolders, w.CheckBoxOneFileSystem, w.CheckBoxAnalysis,
                 w.CheckBoxCompareCreated, w.ComboBoxCompareCreated, w.GroupBoxDetails}) {
            QVERIFY2(!locked->isEnabled(),
                     qPrintable(locked->objectName() + locked->metaObject()->className()));
        }
        for (QWidget* open :
             std::initializer_list<QWidget*>{w.ButtonStartStop, w.CheckBoxAutoscrollList,
                                             w.CheckBoxShowFullPath, w.CheckBoxShowSize}) {
            QVERIFY(open->isEnabled());
        }
        QVERIFY(!w.MenuSorting->menuAction()->isEnabled());
        QVERIFY(!w.MenuExport->isEnabled());
        QVERIFY(!w.MenuSettings->isEnabled());
        QCOMPARE(w.ButtonStartStop->text(), Row(RowStopSearch));
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowSearching) + " 0:00");
        QCOMPARE(w.StatusPanels[2]->text(), QString("Total size: 0 MiB (0 B)"));
        // While nothing is found, the clock and the folder being read show the walk going on.
        QTRY_VERIFY_WITH_TIMEOUT(w.StatusFolder->text().startsWith(Row(RowReadingFolder) + root),
                                 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusPanels[0]->text(), Row(RowSearching) + " 0:01", 5000);

        // The window answers while the walk is held at its gate: timers fire, boxes toggle,
        // and the walk is still held when they do.
        QTRY_VERIFY_WITH_TIMEOUT(m_seen.load() > 0, 10000); // a walker waits at the gate
        const int seenWhileHeld = m_seen.load();
        bool ticked = false;
        bool heldWhenTicked = false;
        QTimer::singleShot(10, this, [&] {
            ticked = true;
            heldWhenTicked = w.isSearching() && m_allow.load() == 0 && m_seen == seenWhileHeld;
        });
        QTRY_VERIFY_WITH_TIMEOUT(ticked, 10000);
        QVERIFY(heldWhenTicked);
        w.CheckBoxShowSize->setChecked(false);
        QVERIFY(!w.Settings.ShowSize);
        QVERIFY(w.isSearching());

        // Let a few files through, then Stop.
        m_allow = 5;
        QVERIFY(rows.count() > 0 || rows.wait(10000));
        w.ButtonStartStop->click();
        QVERIFY(!w.isSearching());
        QCOMPARE(w.ButtonStartStop->text(), Row(RowStartSearch));
        // Not "Ready": the list is partial, and stays called so when the last finds arrive.
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowSearchStopped));
        QCOMPARE(w.StatusFolder->text(), QString());
        QVERIFY(w.ComboBoxPath->isEnabled());
        QVERIFY(w.ComboBoxCompareCreated->isEnabled());
        QVERIFY(w.MenuSettings->isEnabled());
        m_allow = INT_MAX;
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowSearchStopped));
        w.LanguageItems[LangPolish]->trigger();
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowSearchStopped, LangPolish));
        w.LanguageItems[LangEnglish]->trigger();
        QVERIFY(w.Model->rowCount() > 0);
        QVERIFY(w.Model->rowCount() < 400);
        QCOMPARE(w.FoundCount, w.Model->rowCount());
        QCOMPARE(w.StatusPanels[1]->text(), QString("Files: %1").arg(w.Model->rowCount()));
        QVERIFY(w.MenuSorting->menuAction()->isEnabled());
    }

    void detailsShowAttributesAndAGoneFile() {
        const QString root = fixture();
        TMainForm w({}, services());
        QVERIFY(SearchTo(w, root, "1"));
        int hiddenRow = -1;
        int otherRow = -1;
        for (int r = 0; r < w.Model->rowCount(); ++r) {
            (w.Model->fileAt(r)->FileName == ".d.dll" ? hiddenRow : otherRow) = r;
        }
        w.ListBox->setCurrentIndex(w.Model->index(hiddenRow));
        QVERIFY(w.LabelReadOnly->isEnabled() && w.LabelReadOnly->font().bold());
        QVERIFY(w.LabelHidden->isEnabled() && w.LabelHidden->font().bold());
        QVERIFY(!w.LabelArchival->isEnabled() && !w.LabelArchival->font().bold());
        QVERIFY(!w.LabelSystem->isEnabled());
        QCOMPARE(w.LabelSizeInMiB->text(), QString("4.00 MiB"));
        QCOMPARE(w.LabelAttributes->text(), Row(RowAttributes));

        const std::optional<FileInfo> other = w.Model->fileAt(otherRow);
        QVERIFY(QFile::remove(QString::fromStdString(other->FullPath)));
        w.ListBox->setCurrentIndex(w.Model->index(otherRow));
        QCOMPARE(w.LabelAttributes->text(), Row(RowFileGone));
        QVERIFY(!w.LabelReadOnly->isEnabled() && !w.LabelHidden->isEnabled());
        QCOMPARE(w.LabelDateOfCreate->text(),
                 QString::fromUtf8(DateTimeText(other->CreationDate, w.UserLocale)));
    }

    void rowButtonsAndDoubleClickZones() {
        // Pure layout: without and with a scroll bar (the visible row is 18 pixels narrower).
        const QRect row(0, 36, 600, 18);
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
            QCOMPARE(ZoneAt(visibleRight - 30, plain), RowZone::Reveal);
            QCOMPARE(ZoneAt(100, plain), RowZone::Reveal);
        }

        const QString root = fixture();
        TMainForm w({}, services());
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        int unclassifiedRow = -1;
        for (int r = 0; r < w.Model->rowCount(); ++r) {
            if (w.Model->fileAt(r)->TypeClass == Unclassified) {
                unclassifiedRow = r;
            }
        }
        QVERIFY(unclassifiedRow >= 0);
        QWidget* viewport = w.ListBox->viewport();
        const QRect rect = w.ListBox->visualRect(w.Model->index(unclassifiedRow));
        w.ListBox->setCurrentIndex(w.Model->index(unclassifiedRow));
        viewport->repaint();
        const int right = viewport->width();
        const QByteArray path =
            QByteArray::fromStdString(w.Model->fileAt(unclassifiedRow)->FullPath);

        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(right - 9, rect.center().y()));
        QCOMPARE(m_rec.properties, QList<QByteArray>{path});
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(right - 27, rect.center().y()));
        // "c" has no extension: a message instead of a search.
        QCOMPARE(m_rec.messages, QStringList{Row(RowInformation) + ": " + Row(RowNoExtension)});
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(60, rect.center().y()));
        QCOMPARE(m_rec.revealed, QList<QByteArray>{path});
        // Below the last row nothing happens.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(60, viewport->height() - 3));
        QCOMPARE(m_rec.revealed.size(), 1);
        QCOMPARE(m_rec.properties.size(), 1);
    }

    void webSearchAddressKeepsTheExtensionInsideTheQuery() {
        const QString root = m_dir.path() + "/web";
        QDir().mkpath(root);
        Sized(root + "/data.XYZ", MiB);
        Sized(root + "/odd.a&b=c", MiB);
        TMainForm w({}, services());
        w.SearchEngineUrl = "https://search.example";
        QVERIFY(SearchTo(w, root, "1"));
        for (int r = 0; r < w.Model->rowCount(); ++r) {
            w.RowAction(RowZone::WebSearch, r);
        }
        QStringList got;
        for (const QUrl& u : m_rec.opened) {
            got << QString::fromLatin1(u.toEncoded());
        }
        got.sort();
        QCOMPARE(got, (QStringList{"https://search.example/search?q=filetype:%20.a%26b%3Dc",
                                   "https://search.example/search?q=filetype:%20.xyz"}));
    }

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
        w.Model->appendBatch({FileInfo("/x/a.mkv", "a.mkv", MiB, Video, -1, 0, 0, 0, 0),
                              FileInfo("/x/b", "b", MiB, Unclassified, -1, 9, 0, 0, 0)});
        w.Settings.Analyze = true;
        const QImage image = WindowDriver(w).paintedRow(1, 400);
        QCOMPARE(image.pixelColor(395, 1), QColor(245, 245, 245)); // stripe, right end
        bool red = false;
        bool icon = false;
        for (int x = 0; x < 400; ++x) {
            for (int y = 0; y < RowHeight; ++y) {
                const QColor c = image.pixelColor(x, y);
                red = red || (x > 20 && c.red() > 200 && c.green() < 80 && c.blue() < 80);
                icon = icon || (x >= 2 && x < 18 && c != QColor(245, 245, 245));
            }
        }
        QVERIFY(red);
        QVERIFY(icon);
    }

    void modelIsSound() {
        ResultListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.appendBatch({FileInfo("/a", "a", 3, Video, -1, 255, 0, 0, 0)});
        model.appendBatch({FileInfo("/b", "b", 1, Video, -1, 255, 0, 0, 0),
                           FileInfo("/c", "c", 2, Video, -1, 255, 0, 0, 0)});
        QVERIFY(model.sort(SortBySize + SortAscending, false));
        QCOMPARE(model.fileAt(0)->FileName, std::string("b"));
        QVERIFY(!model.sort(9, false));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void sortingByEveryKeyKeepsTheSelectionPosition() {
        const QString root = fixture();
        TMainForm w({}, services());
        QVERIFY(SearchTo(w, root, "1"));
        QVERIFY(!w.MenuFileSize->isChecked());
        w.ListBox->setCurrentIndex(w.Model->index(1));
        QAction* keys[] = {w.MenuFileSize, w.MenuCreationDate, w.MenuLastAccessDate,
                           w.MenuLastWriteDate, w.MenuFileType};
        for (QAction* direction : {w.MenuDescending, w.MenuAscending}) {
            direction->trigger();
            for (int k = 0; k < 5; ++k) {
                const std::vector<std::uint32_t> before = w.Model->order();
                keys[k]->trigger();
                QVERIFY(keys[k]->isChecked());
                // The rows in the order of the list's own sort of what it held before.
                std::vector<std::uint32_t> expected = before;
                QVERIFY(SortOrder(w.Model->files(), expected,
                                  k + (direction == w.MenuAscending ? SortAscending : 0), false));
                QVERIFY(w.Model->order() == expected);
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
                        return static_cast<double>(f.typeClass);
                    }
                };
                for (int i = 1; i < w.Model->rowCount(); ++i) {
                    const double a = key(w.Model->rowAt(i - 1));
                    const double b = key(w.Model->rowAt(i));
                    QVERIFY(direction == w.MenuAscending ? a <= b : a >= b);
                }
                QCOMPARE(w.ListBox->currentIndex().row(), 1);
                QCOMPARE(w.LabelSizeInMiB->text(),
                         QString::fromUtf8(ListSizeText(w.Model->fileAt(1)->FileSize, LangEnglish,
                                                        w.UserLocale)));
            }
        }
        w.MenuFileSize->trigger(); // ascending is on
        QCOMPARE(w.Model->fileAt(0)->FileSize, 1 * MiB);
        w.MenuDescending->trigger(); // re-sorts by the checked key
        QCOMPARE(w.Model->fileAt(0)->FileSize, 5 * MiB);
        // A new search unchecks the keys and keeps the direction.
        QVERIFY(SearchTo(w, root, "1"));
        QVERIFY(!w.MenuFileSize->isChecked());
        QVERIFY(w.MenuDescending->isChecked());
    }

    void everyLanguageReachesEveryControl() {
        const QString root = fixture();
        TMainForm w({}, services());
        QVERIFY(SearchTo(w, root, "1"));
        w.ListBox->setCurrentIndex(w.Model->index(0));
        w.ComboBoxCompareModified->setCurrentIndex(4);
        for (int lang :
             {LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish, LangEnglish}) {
            w.LanguageItems[lang]->trigger();
            QCOMPARE(w.Settings.Lang, lang);
            QVERIFY(w.LanguageItems[lang]->isChecked());
            const std::pair<QString, int> texts[] = {
                {w.MenuControl->title(), RowMenuControl},
                {w.MenuExport->text(), RowMenuExport},
                {w.MenuLanguage->title(), RowMenuLanguage},
                {w.MenuExit->text(), RowMenuExit},
                {w.MenuSorting->title(), RowMenuSortBy},
                {w.MenuFileSize->text(), RowMenuFileSize},
                {w.MenuCreationDate->text(), RowMenuCreationDate},
                {w.MenuLastAccessDate->text(), RowMenuLastAccessDate},
                {w.MenuLastWriteDate->text(), RowMenuLastWriteDate},
                {w.MenuFileType->text(), RowMenuFileType},
                {w.MenuAscending->text(), RowMenuAscending},
                {w.MenuDescending->text(), RowMenuDescending},
                {w.MenuHelp->title(), RowMenuHelp},
                {w.MenuHelpOnline->text(), RowMenuHelpOnline},
                {w.MenuCheckUpdate->text(), RowMenuCheckUpdate},
                {w.MenuAbout->text(), RowMenuAbout},
                {w.MenuSettings->text(), RowMenuSettings},
                {w.StatusPanels[0]->text(), RowReady},
                {w.LabelPathForSearch->text(), RowPathForSearch},
                {w.SpeedButtonUpdateDrives->toolTip(), RowUpdateDrives},
                {w.LabelMinimumSize->text(), RowMinimumSize},
                {w.LabelMiB->text(), RowStatusMiB},
                {w.PageControlHotSettings->tabText(0), RowPageBasic},
                {w.PageControlHotSettings->tabText(1), RowPageExtra},
                {w.CheckBoxSearchInSubfolders->text(), RowSearchInSubfolders},
                {w.CheckBoxOneFileSystem->text(), RowOneFileSystem},
                {w.CheckBoxAutoscrollList->text(), RowAutoscrollList},
                {w.CheckBoxShowFullPath->text(), RowShowFullPath},
                {w.CheckBoxShowSize->text(), RowShowSize},
                {w.CheckBoxAnalysis->text(), RowAnalysis},
                {w.CheckBoxAnalysis->toolTip(), RowDeletionLegend},
                {w.CheckBoxCompareCreated->text(), RowCreated},
                {w.CheckBoxCompareModified->text(), RowModified},
                {w.CheckBoxCompareAccessed->text(), RowAccessed},
                {w.GroupBoxDetails->title(), RowDetails},
                {w.LabelSize->text(), RowSize},
                {w.LabelCreated->text(), RowCreated},
                {w.LabelModified->text(), RowModified},
                {w.LabelAccessed->text(), RowAccessed},
                {w.LabelAttributes->text(), RowAttributes},
                {w.LabelReadOnly->text(), RowReadOnly},
                {w.LabelHidden->text(), RowHidden},
                {w.LabelArchival->text(), RowArchival},
                {w.LabelSystem->text(), RowSystem},
                {w.ButtonStartStop->text(), RowStartSearch}};
            for (const auto& [shown, row] : texts) {
                QCOMPARE(shown, Row(row, lang));
            }
            QCOMPARE(w.CheckBoxAnalysis->toolTip().count('\n'), 4);
            for (QComboBox* periods :
                 {w.ComboBoxCompareCreated, w.ComboBoxCompareModified, w.ComboBoxCompareAccessed}) {
                QCOMPARE(periods->count(), 6);
                QCOMPARE(periods->itemText(5), QString::fromUtf8(PeriodName(5, lang)));
            }
            QCOMPARE(w.ComboBoxCompareModified->currentIndex(), 4);
            QCOMPARE(w.StatusPanels[1]->text(), QString::fromUtf8(StatusCountText(4, lang)));
            QCOMPARE(w.StatusPanels[2]->text(),
                     QString::fromUtf8(StatusTotalText(13 * MiB, lang, w.UserLocale)));
            QCOMPARE(
                w.LabelSizeInMiB->text(),
                QString::fromUtf8(ListSizeText(w.Model->fileAt(0)->FileSize, lang, w.UserLocale)));
        }
    }

    // Qt's standard buttons speak the chosen language: Qt's own translation where the system
    // has one, the language table's rows where Qt has none (Belarusian); English again after.
    void standardButtonsFollowTheLanguage() {
        TMainForm w({}, services());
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
            w.LanguageItems[lang]->trigger();
            QTranslator qt;
            if (!qt.load(QString("qtbase_") + codes[lang],
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                QVERIFY(qt.isEmpty());
            }
            // Debian's Qt translates these four; the test would prove nothing without them.
            const bool qtHasIt = lang != LangEnglish && lang != LangBelarusian;
            QCOMPARE(!qt.translate("QPlatformTheme", "&Yes").isEmpty(), qtHasIt);
            QMessageBox question(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
            QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
            for (const auto& b : buttons) {
                QString expected = QString::fromLatin1(b.english);
                if (lang != LangEnglish) {
                    expected =
                        qtHasIt ? qt.translate("QPlatformTheme", b.english) : Row(b.row, lang);
                }
                QCOMPARE(Row(b.row, lang), expected); // the table agrees with Qt
                QAbstractButton* shown =
                    (b.button & (QDialogButtonBox::Yes | QDialogButtonBox::No)) != 0
                        ? question.button(QMessageBox::StandardButton(int(b.button)))
                        : box.button(b.button);
                QVERIFY(shown != nullptr);
                QCOMPARE(shown->text(), expected);
            }
        }
    }

    void languageSwitchDuringASearchKeepsItsState() {
        const QString root = fixture();
        TMainForm w({}, services());
        m_allow = 0;
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        w.ComboBoxPath->setEditText(root);
        w.ComboBoxMinSize->setEditText("0");
        w.ButtonStartStop->click();
        w.LanguageItems[LangGerman]->trigger();
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowSearching, LangGerman) + " 0:00");
        QCOMPARE(w.ButtonStartStop->text(), Row(RowStopSearch, LangGerman));
        m_allow = INT_MAX;
        QVERIFY(finished.wait(10000));
        QCOMPARE(w.StatusPanels[0]->text(), Row(RowReady, LangGerman));
    }

    void soundLoadingAndTheEndOfASearchOutOfSight() {
        // A missing sound is silent; one that is no WAV sound is reported once, in fixed English
        // under the language's own caption.
        TMainForm::Services missing = services();
        missing.soundCandidates = {m_dir.path() + "/nothing.wav"};
        TMainForm quiet({}, missing);
        QVERIFY(m_rec.messages.isEmpty());
        const QString broken = m_dir.path() + "/broken.wav";
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a sound");
        f.close();
        TMainForm::Services bad = services();
        bad.soundCandidates = {broken};
        TMainForm loud({}, bad);
        QCOMPARE(m_rec.messages, QStringList{"Error: Error #1. Reinstall programm"});
        // The caption in the stored language: the table has that row.
        m_rec.messages.clear();
        const QString store = m_dir.path() + "/russian-store";
        {
            Registry hive(store.toStdString());
            QVERIFY(WriteDefaultSettings(hive, LangRussian));
        }
        bad.settingsFolder = store.toStdString();
        TMainForm russian({}, bad);
        QCOMPARE(m_rec.messages,
                 QStringList{Row(RowError, LangRussian) + ": Error #1. Reinstall programm"});
        m_rec.messages.clear();

        // Without a tray, a search that ends while the window is out of sight says so through
        // a desktop notification with the balloon's texts.
        QStringList notified;
        TMainForm::Services s = services();
        s.notify = [&](const QString& title, const QString& text) { notified << title << text; };
        TMainForm w({}, s);
        const QString root = fixture();
        QVERIFY(SearchTo(w, root, "1")); // never shown: out of sight
        QCOMPARE(
            notified,
            (QStringList{Row(RowSearchCompleted),
                         QString::fromUtf8(BalloonText(4, 13 * MiB, LangEnglish, w.UserLocale))}));
        notified.clear();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        QVERIFY(notified.isEmpty()); // in the foreground: nothing
    }

    void sizeColumnDrag() {
        TMainForm w({}, services());
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* viewport = w.ListBox->viewport();
        const int boundary = w.Settings.PaddingForSize + 20;
        // No file yet: no boundary to drag.
        QVERIFY(!w.ListBox->onSizeBoundary(boundary));
        w.Model->appendBatch({FileInfo("/x/a", "a", 1, Unclassified, -1, 255, 0, 0, 0)});
        for (int x : {boundary - 1, boundary, boundary + 1}) {
            QVERIFY(w.ListBox->onSizeBoundary(x));
        }
        QVERIFY(!w.ListBox->onSizeBoundary(boundary + 2));
        QVERIFY(!w.ListBox->onSizeBoundary(boundary - 2));
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(boundary, 5));
        QVERIFY(w.ListBox->draggingSizeColumn());
        QMouseEvent move(QEvent::MouseMove, QPointF(101, 5), viewport->mapToGlobal(QPointF(101, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(w.Settings.PaddingForSize, 81);
        QMouseEvent tooFar(QEvent::MouseMove, QPointF(100, 5),
                           viewport->mapToGlobal(QPointF(100, 5)), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(viewport, &tooFar);
        QCOMPARE(w.Settings.PaddingForSize, 81); // never narrower than 81
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 5));
        QVERIFY(!w.ListBox->draggingSizeColumn());
        w.CheckBoxShowSize->setChecked(false);
        QVERIFY(!w.ListBox->onSizeBoundary(101)); // without the size column there is no boundary
    }

    void searchTakesItsInputsFromTheControls() {
        ScanOptions seen;
        TMainForm::Services s = services();
        s.adjustScan = [&](ScanOptions& o) { seen = o; };
        TMainForm w({}, s);
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        w.ComboBoxPath->setEditText(m_dir.path());
        w.ComboBoxMinSize->setEditText("0.5");
        w.CheckBoxSearchInSubfolders->setChecked(false);
        w.CheckBoxAnalysis->setChecked(true);
        w.CheckBoxCompareModified->setChecked(true);
        w.ComboBoxCompareModified->setCurrentIndex(PeriodThisMonth);
        w.CheckBoxCompareAccessed->setChecked(true);
        w.ComboBoxCompareAccessed->setCurrentIndex(PeriodEarlier);
        QVERIFY(w.ComboBoxCompareModified->isEnabled());
        w.CheckBoxCompareModified->setChecked(
            false); // unchecked again: its list is disabled, its pick kept
        QVERIFY(!w.ComboBoxCompareModified->isEnabled());
        QCOMPARE(w.ComboBoxCompareModified->currentIndex(), int{PeriodThisMonth});
        w.ButtonStartStop->click();
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(seen.root, m_dir.path().toStdString());
        QCOMPARE(seen.minSizeBytes, std::int64_t{524288});
        QVERIFY(!seen.searchInSubfolders);
        QVERIFY(seen.analyze);
        QVERIFY(!seen.dateFilters.CompareCreated);
        QVERIFY(!seen.dateFilters.CompareModified);
        QVERIFY(seen.dateFilters.CompareAccessed);
        QCOMPARE(seen.dateFilters.ModifiedPeriod, int{PeriodThisMonth});
        QCOMPARE(seen.dateFilters.AccessedPeriod, int{PeriodEarlier});
        QCOMPARE(seen.dateFilters.CreatedPeriod, 0);
    }

    void menuAddresses() {
        TMainForm w({}, services());
        w.LanguageItems[LangPolish]->trigger();
        w.MenuCheckUpdate->trigger();
        w.MenuHelpOnline->trigger();
        QCOMPARE(m_rec.opened.size(), 2);
        QCOMPARE(m_rec.opened[0].toString(),
                 w.WebsiteUrl + "/check_version.php?version=120&language=5");
        QCOMPARE(m_rec.opened[1].toString(), w.WebsiteUrl + "/help.html");
    }

    void listShowsRowsAndFollowsTheNewestAtEveryDelivery() {
        constexpr int Files = 50000;
        const QString root = manyFiles(Files);
        TMainForm w({}, services());
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With autoscroll the list follows the newest row; without it the user holds the list at
        // its end. Either way the rows must stay on screen while the list grows beneath them.
        for (const bool autoscroll : {true, false}) {
            w.CheckBoxAutoscrollList->setChecked(autoscroll);
            int samples = 0;
            int blank = 0;
            int behind = 0;
            // Each delivery is looked at on the next turn of the event loop, as the user sees it.
            const auto look = [&] {
                ++samples;
                blank += ShowsARow(w.ListBox) ? 0 : 1;
                const QModelIndex last = w.Model->index(w.Model->rowCount() - 1);
                const bool newestShown = w.ListBox->currentIndex() == last &&
                                         w.ListBox->selectionModel()->isSelected(last) &&
                                         lastRowInView(w);
                behind += autoscroll && !newestShown ? 1 : 0;
                if (!autoscroll) {
                    w.ListBox->scrollToBottom();
                }
            };
            int deliveries = 0;
            const auto watch = connect(w.Model, &QAbstractItemModel::rowsInserted, this, [&] {
                ++deliveries;
                QTimer::singleShot(0, this, look);
            });
            QSignalSpy finished(&w, &TMainForm::searchFinished);
            m_allow = 0;
            m_seen = 0;
            w.ComboBoxPath->setEditText(root);
            w.ComboBoxMinSize->setEditText("0");
            w.ButtonStartStop->click();
            for (int allowed = 2500; allowed < Files; allowed += 2500) {
                const int before = w.Model->rowCount();
                m_allow = allowed;
                QTRY_VERIFY_WITH_TIMEOUT(w.Model->rowCount() > before, 20000);
                QTRY_COMPARE(samples, deliveries);
            }
            m_allow = INT_MAX;
            QVERIFY(finished.count() > 0 || finished.wait(20000));
            QTRY_COMPARE(samples, deliveries);
            disconnect(watch);
            QCOMPARE(w.Model->rowCount(), Files);
            QVERIFY(samples >= 19);
            QCOMPARE(blank, 0);
            QCOMPARE(behind, 0);
            QVERIFY(ShowsARow(w.ListBox));
            if (autoscroll) {
                QVERIFY(lastRowInView(w));
                QCOMPARE(w.ListBox->currentIndex().row(), Files - 1);
                QCOMPARE(w.LabelSizeInMiB->text(), QString("0.00 MiB"));
            }
        }
        // Assistive technology still sees a list of rows.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.ListBox);
        QVERIFY(list != nullptr && list->role() == QAccessible::List);
        QCOMPARE(list->tableInterface()->rowCount(), Files);
    }

    void typedMinimumSizeIsWhatIsSearched() {
        std::int64_t searched = -1;
        TMainForm::Services s = services();
        s.adjustScan = [&](ScanOptions& o) { searched = o.minSizeBytes; };
        TMainForm w({}, s);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.ComboBoxPath->setEditText(fixture());
        const struct {
            const char* typed;
            std::int64_t bytes;
        } cases[] = {
            {"10", 10 * MiB}, {"5", 5 * MiB}, {"25", 25 * MiB}, {"1", MiB}, {"100", 100 * MiB}};
        for (const auto& c : cases) {
            QSignalSpy finished(&w, &TMainForm::searchFinished);
            w.ComboBoxMinSize->setFocus();
            w.ComboBoxMinSize->lineEdit()->clear();
            QTest::keyClicks(w.ComboBoxMinSize, c.typed);
            QCOMPARE(w.ComboBoxMinSize->currentText(), QString(c.typed));
            QTest::keyClick(w.ComboBoxMinSize, Qt::Key_Return);
            QVERIFY(finished.count() > 0 || finished.wait(10000));
            QCOMPARE(searched, c.bytes);
        }
    }

    void enterStartsTheSearchWhereverTheFocusIs() {
        TMainForm w({}, services());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QString root = fixture();
        w.ComboBoxPath->setEditText(root);
        w.ComboBoxMinSize->setEditText("1");
        QWidget* places[] = {
            w.ComboBoxPath,   w.ComboBoxMinSize,         w.CheckBoxShowSize,
            w.ListBox,        w.SpeedButtonUpdateDrives, w.PageControlHotSettings->tabBar(),
            w.ButtonStartStop};
        for (QWidget* place : places) {
            for (const auto& [key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                                 std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
                QSignalSpy started(&w, &TMainForm::searchStarted);
                QSignalSpy finished(&w, &TMainForm::searchFinished);
                place->setFocus();
                QTest::keyClick(QApplication::focusWidget(), key, modifiers);
                QVERIFY2(started.count() == 1, place->metaObject()->className());
                QVERIFY(finished.count() > 0 || finished.wait(10000));
            }
        }
        // Enter in an open drop-down list picks the item and starts nothing; the next Enter
        // searches for what was picked.
        w.ComboBoxPath->setEditText(root); // the update-drives button refilled the box
        std::int64_t searched = -1;
        connect(&w, &TMainForm::searchStarted, this, [&] { searched = w.MinSizeBytes; });
        QSignalSpy started(&w, &TMainForm::searchStarted);
        w.ComboBoxMinSize->setFocus();
        w.ComboBoxMinSize->showPopup();
        QAbstractItemView* list = w.ComboBoxMinSize->view();
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(list->model()->index(3, 0)); // "500"
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(started.count(), 0);
        QCOMPARE(w.ComboBoxMinSize->currentText(), QString("500"));
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(started.count(), 1);
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(searched, 500 * MiB);
    }

    void longSizeTextsNeverRunIntoThePath() {
        TMainForm w({}, services());
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 600, RowHeight);
        option.palette = w.ListBox->palette();
        option.font = w.ListBox->font();
        option.widget = w.ListBox;
        const QColor base = option.palette.color(QPalette::Base);
        // The ink columns of row 0 right of the picture, with the file's path and size given.
        const auto inkColumns = [&](const std::string& path, std::int64_t size) {
            FileInfo f(path, "n", size, Video, -1, 255, 0, 0, 0);
            ResultListModel model;
            model.appendBatch({f});
            QImage image(600, RowHeight, QImage::Format_ARGB32);
            image.fill(base);
            {
                QPainter p(&image);
                w.RowDelegate->paint(&p, option, model.index(0));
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
            w.Settings.PaddingForSize = c.padding;
            const std::vector<int> size = inkColumns("", c.bytes);
            const std::vector<int> both = inkColumns("/WWWW", c.bytes);
            QVERIFY(!size.empty());
            const int sizeRight = size.back();
            int pathLeft = -1;
            for (int x : both) {
                if (x > sizeRight) {
                    pathLeft = x;
                    break;
                }
            }
            const QString text =
                QString::fromUtf8(ListSizeText(c.bytes, LangEnglish, w.UserLocale));
            const QString what = text + " at " + QString::number(c.padding);
            // The whole size text is drawn, and the path begins clear of it.
            const QImage probe(1, 1, QImage::Format_ARGB32);
            const int textWidth = QFontMetrics(option.font, &probe).horizontalAdvance(text);
            QVERIFY2(sizeRight >= 20 + textWidth - 4, qPrintable(what));
            QVERIFY2(pathLeft >= sizeRight + 4, qPrintable(what));
            QVERIFY2(pathLeft >= 20 + c.padding, qPrintable(what));
            QCOMPARE(w.Settings.PaddingForSize, c.padding); // the stored column is never widened
        }
    }

    void pagePicturesFromTheFirstShowWithoutAShift() {
        TMainForm w({}, services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTabWidget* pages = w.PageControlHotSettings;
        QVERIFY(!pages->tabIcon(0).isNull());
        QVERIFY(!pages->tabIcon(1).isNull());
        const QRect details = w.GroupBoxDetails->geometry();
        QVERIFY(SearchTo(w, fixture(), "1"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(w.GroupBoxDetails->geometry(), details);
        // Where a language drops the pictures the pages keep their height.
        const int high = pages->tabBar()->sizeHint().height();
        pages->setTabIcon(0, QIcon());
        pages->setTabIcon(1, QIcon());
        QCOMPARE(pages->tabBar()->sizeHint().height(), high);
    }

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
        for (const char* name : {"C", "C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8"}) {
            QTest::newRow(name) << QString(name);
        }
    }

    void exportDialogWritesWhatTheCommandLineWrites() {
        QFETCH(QString, locale);
        if (qEnvironmentVariable("BRONTELIX_LOCALE_ROW") != locale) {
            runRowInLocale(locale);
            return;
        }
        const QString root = fixture();
        TMainForm w({}, services()); // its own locale, as the window builds it
        QVERIFY(SearchTo(w, root, "1"));
        w.MenuAscending->trigger();
        w.MenuFileSize->trigger();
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
            ExportInput base;
            base.files = &w.Model->files();
            base.order = &w.Model->order();
            base.searchRoot = w.SearchRoot;
            base.foundTotalSize = w.FoundTotalSize;
            base.lang = w.Settings.Lang;
            base.locale = w.UserLocale;
            base.today = NowLocal();
            base.websiteAddress = w.WebsiteAddress.toStdString();
            base.websiteUrl = w.WebsiteUrl.toStdString();
            TExportForm dialog(base, m_dir.path(),
                               [this](const QString& t, const QString& c, QMessageBox::Icon) {
                                   m_rec.messages << c + ": " + t;
                               });
            // Each pair writes over the last pair's file of the same format.
            dialog.AskYesNo = [](const QString&, const QString&, QMessageBox::Icon) {
                return true;
            };
            const int lang = w.Settings.Lang; // from the locale, as on the command line
            QVERIFY(dialog.EditPath->text().startsWith(m_dir.path() + "/" +
                                                       Row(RowListOfFoundFiles, lang) + " "));
            QVERIFY(dialog.EditPath->text().endsWith(".txt"));
            QVERIFY(!dialog.EditPath->text().mid(m_dir.path().size() + 1).contains('/'));
            QVERIFY(dialog.CheckBoxShowFullPath->isChecked());
            QVERIFY(!dialog.CheckBoxSizeInMiB->isChecked());
            dialog.ComboBoxFileFormat->setCurrentIndex(pair.format);
            dialog.ComboBoxCharacterEncoding->setCurrentIndex(pair.encoding);
            const QString mine = m_dir.path() + "/dialog" + pair.ext;
            dialog.EditPath->setText(mine);
            m_rec.messages.clear();
            QVERIFY(dialog.ButtonExportClick());
            QCOMPARE(m_rec.messages,
                     QStringList{Row(RowInformation, lang) + ": " + Row(RowExportCompleted, lang)});

            const QString theirs = m_dir.path() + "/cli" + pair.ext;
            const QString command =
                QString("%1 -q -s 1 --sort size --ascending %2 --export '%3' '%4'")
                    .arg(BRONTELIX_CLI, pair.args, theirs, root) +
                " >/dev/null";
            QCOMPARE(std::system(command.toLocal8Bit().constData()), 0);
            QFile a(mine);
            QFile b(theirs);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(a.readAll(), b.readAll());
        }
    }

    void exportDialogFailureAndFormatChange() {
        const FoundFiles none;
        ExportInput base;
        base.files = &none;
        TExportForm dialog(base, m_dir.path(),
                           [this](const QString& t, const QString& c, QMessageBox::Icon) {
                               m_rec.messages << c + ": " + t;
                           });
        dialog.EditPath->setText("/a.txt.files/list.txt");
        dialog.ComboBoxFileFormat->setCurrentIndex(1);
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
        QVERIFY(!dialog.ButtonExportClick());
        // The system's reason comes with the message.
        QCOMPARE(m_rec.messages, QStringList{Row(RowError) + ": " + Row(RowFileNotCreated) + "\n" +
                                             QString::fromLocal8Bit(ErrorText(ENOENT))});
        // Another user's link in a folder that everyone may write in: named, and not followed.
        if (const std::optional<uid_t> other = OtherUser()) {
            const QString shared = m_dir.path() + "/shared";
            QVERIFY(QDir().mkpath(shared));
            QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
            const QString victim = m_dir.path() + "/victim.txt";
            QFile::remove(victim);
            QVERIFY(QFile::link(victim, shared + "/list.txt"));
            QCOMPARE(::lchown(QFile::encodeName(shared + "/list.txt").constData(), *other,
                              static_cast<gid_t>(-1)),
                     0);
            m_rec.messages.clear();
            dialog.EditPath->setText(shared + "/list.txt");
            QVERIFY(!dialog.ButtonExportClick());
            QCOMPARE(m_rec.messages,
                     QStringList{Row(RowError) + ": " + Row(RowFileNotCreated) + "\n" + shared +
                                 "/list.txt: " + Row(RowForeignLink)});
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
        QTest::newRow("the name the extension rule gives")
            << QStringList{"old.htm"} << 1 << false << "old" << -1 << false << "old.htm" << false;
        QTest::newRow("another file of the same name")
            << QStringList{"old.txt"} << 0 << false << "old.csv" << -1 << false << "" << true;
        QTest::newRow("a folder is not replaced")
            << QStringList{"dir.txt/"} << 0 << false << "dir.txt" << -1 << true << "" << false;
        QTest::newRow("chosen in Browse")
            << QStringList{"old.txt"} << 0 << true << "old.txt" << -1 << false << "" << true;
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
        TExportForm dialog(base, folder.path(),
                           [this](const QString& t, const QString& c, QMessageBox::Icon) {
                               m_rec.messages << c + ": " + t;
                           });
        QStringList questions;
        dialog.AskYesNo = [&](const QString& t, const QString& c, QMessageBox::Icon icon) {
            questions << c + ": " + t;
            return icon == QMessageBox::Warning && yes;
        };
        int chooserRuns = 0;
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
        m_rec.messages.clear();
        QCOMPARE(dialog.ButtonExportClick(), written);

        const QStringList expectedQuestions =
            asked.isEmpty() ? QStringList{}
                            : QStringList{Row(RowExportTitle) + ": " + Row(RowReplaceFile) + "\n" +
                                          folder.filePath(asked)};
        QCOMPARE(questions, expectedQuestions);
        const bool declined = !asked.isEmpty() && !yes;
        if (declined) {
            // Nothing written, nothing said, and the dialog stays for another name.
            QVERIFY(m_rec.messages.isEmpty());
            QVERIFY(dialog.isVisible());
            QFile f(folder.filePath(asked));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        } else {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(m_rec.messages.size(), 1);
            QCOMPARE(m_rec.messages.constFirst().startsWith(Row(RowInformation) + ": "), written);
        }
        if (written) {
            QFile f(ExportTargetPath(dialog.EditPath->text().toStdString(),
                                     ExportExtension(static_cast<ExportFormat>(
                                         dialog.ComboBoxFileFormat->currentIndex())))
                        .c_str());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().startsWith("\xEF\xBB\xBF")); // the export, not the old file
        }
    }
    // A walker stuck in a system call (a dead network mount) must not freeze the window: a new
    // search starts at once, and the old walk ends on its own without touching the new list.
    void startWhileAStoppedWalkIsStuckDoesNotWait() {
        const QString root = fixture();
        std::atomic<bool> open{false};
        std::atomic<bool> held{false};
        std::atomic<bool> oldWalkGone{false}; // its options freed: its workers have ended
        int runs = 0;
        TMainForm::Services s = services();
        s.adjustScan = [&](ScanOptions& o) {
            if (++runs == 1) {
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
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        w.ComboBoxPath->setEditText(root);
        w.ComboBoxMinSize->setEditText("0");
        w.ButtonStartStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 10000);
        w.ButtonStartStop->click(); // Stop: the walker stays stuck
        // A watchdog, so that a window waiting for the walker fails instead of hanging.
        GateWatchdog watchdog(open);
        w.ButtonStartStop->click(); // Start again
        const bool startedWhileStuck = !open.load();
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(w.isSearching(), false, 10000);
        const int listed = w.Model->rowCount();
        open = true;
        watchdog.join();
        QVERIFY(startedWhileStuck);
        QVERIFY(!watchdog.opened());
        QCOMPARE(runs, 2);
        QCOMPARE(listed, 5);
        QCOMPARE(w.FoundCount, 5);
        // The old walk's end arrives late and changes nothing: once its workers are gone,
        // whatever they left for the window has been delivered.
        QTRY_VERIFY_WITH_TIMEOUT(oldWalkGone.load(), 10000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(w.Model->rowCount(), 5);
        QCOMPARE(w.FoundCount, 5);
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
            auto sentinel = std::make_shared<GoneFlag>(gone);
            o.beforeFolder = [&, sentinel](const std::string&) {
                held = true;
                while (!open) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            };
        };
        auto* w = new TMainForm({}, s);
        w->ComboBoxPath->setEditText(root);
        w->ComboBoxMinSize->setEditText("0");
        w->ButtonStartStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 10000);
        // A watchdog, so that a window waiting for the walker fails instead of hanging.
        GateWatchdog watchdog(open);
        w->close();
        delete w;
        const bool walkStillStuck = !open.load() && !gone.load();
        const bool programEndWouldWait = WaitForBackgroundFinishes(std::chrono::milliseconds(0));
        open = true;
        watchdog.join();
        QVERIFY(walkStillStuck);
        QVERIFY(!programEndWouldWait);
        QVERIFY(!watchdog.opened());
        QVERIFY(WaitForBackgroundFinishes(std::chrono::seconds(20)));
        QVERIFY(gone.load());
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
