// Lists written by brontelix-cli --print json (or by hand) opened in the window, offscreen: from
// the menu (the file chooser answered by the test), from the command line and from a second
// start; the rows, count and total against a search of the same folder; a bad line said with the
// file and the line while the list shown stays; rows of another machine and rows whose file was
// replaced offer only the copies; an opened list sorts and exports as a search's does.

#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "ListOnDisk.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <sys/time.h>

class OpenListTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeDesktop m_desktop;
    QStringList m_chosenLists; // what the file chooser answers, one per Open list...
    int m_fixture = 0;

    TMainForm::Services services() {
        TMainForm::Services s = m_desktop.services();
        s.chooseListFile = [this](QWidget*) {
            return m_chosenLists.isEmpty() ? QString() : m_chosenLists.takeFirst();
        };
        return s;
    }

    // A new folder with files of these sizes in MiB, named by their keys.
    QString fixture(const std::vector<std::pair<QString, int>>& files) {
        const QString root = m_dir.path() + "/tree" + QString::number(++m_fixture);
        for (const auto& [name, mib] : files) {
            QDir().mkpath(QFileInfo(root + "/" + name).path());
            Sized(root + "/" + name, mib * MiB);
        }
        return root;
    }

    // brontelix-cli's JSON lines of `root` (files of 1 MiB and more) in a file; its path.
    QString cliList(const QString& root, const QString& extra = {}) {
        const QString list = m_dir.path() + "/list" + QString::number(++m_fixture) + ".json";
        const QString command =
            QString("%1 -q -s 1 --print json %2 '%3' > '%4'").arg(BRONTELIX_CLI, extra, root, list);
        if (std::system(command.toLocal8Bit().constData()) != 0) {
            return {};
        }
        return list;
    }

    QString written(const QString& name, const QByteArray& text) {
        const QString path = m_dir.path() + "/" + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            return {};
        }
        return path;
    }

    static QStringList pathsOf(const WindowDriver& d) {
        QStringList paths;
        for (const FileInfo& f : d.files()) {
            paths << QString::fromStdString(f.FullPath) + " " + QString::number(f.FileSize);
        }
        paths.sort();
        return paths;
    }

    static bool enabled(QMenu& menu, int row) {
        for (QAction* a : menu.actions()) {
            if (a->text() == Row(row)) {
                return a->isEnabled();
            }
        }
        return false;
    }

    // The context menu of row `row` offers exactly the copies (false), or everything (true).
    static void checkOffers(WindowDriver& d, int row, bool fileActions) {
        d.clickRow(row);
        const std::unique_ptr<QMenu> menu = d.rowMenu(row);
        for (const int item : {RowMenuShowInFolder, RowMenuOpen, RowMenuProperties,
                               RowMenuMoveToTrash, RowMenuDeletePermanently}) {
            QVERIFY2(enabled(*menu, item) == fileActions, qPrintable(Row(item)));
        }
        QVERIFY(enabled(*menu, RowMenuCopyFullPath));
        QVERIFY(enabled(*menu, RowMenuCopyName));
    }

    // Every action that needs the file tried on row `row`: none reaches the desktop or the
    // disk, and each is refused with a message naming `says`.
    void checkRefused(WindowDriver& d, int row, const QString& says) {
        const QString path = QString::fromStdString(d.fileAt(row).FullPath);
        m_desktop.clear();
        d.clickRow(row);
        d.actOnRow(RowZone::Reveal, row);
        d.actOnRow(RowZone::Properties, row);
        d.openFileOfRow(row);
        m_desktop.answerWhenNoneLeft = true;
        d.pressDelete();
        d.pressShiftDelete();
        QVERIFY(m_desktop.revealed.isEmpty());
        QVERIFY(m_desktop.propertiesAsked.isEmpty());
        QVERIFY(m_desktop.opened.isEmpty());
        QVERIFY(m_desktop.questions.isEmpty());
        QCOMPARE(m_desktop.messages.size(), 5);
        for (const QString& m : m_desktop.messageTexts()) {
            QVERIFY2(m.contains(says), qPrintable(m));
        }
        QVERIFY(QFile::exists(path));
        QVERIFY(d.text(WindowDriver::Text::Attributes).contains(says));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/data"));
    }

    void openedListShowsWhatASearchOfTheFolderShows_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the menu") << "menu";
        QTest::newRow("the command line") << "command line";
        QTest::newRow("a second start") << "hand-over";
    }
    void openedListShowsWhatASearchOfTheFolderShows() {
        QFETCH(QString, how);
        const QString root =
            fixture({{"a.iso", 3}, {"sub/b.mkv", 5}, {"sub/deeper/c.zip", 2}, {"small.txt", 0}});
        const QString list = cliList(root);
        QVERIFY(!list.isEmpty());

        TMainForm searched({}, services());
        WindowDriver s(searched);
        QVERIFY(s.search(root, "1"));
        QCOMPARE(s.rowCount(), 3);

        m_desktop.clear();
        std::unique_ptr<TMainForm> opened;
        if (how == "command line") {
            opened = std::make_unique<TMainForm>(QStringList{"--open", list}, services());
            WindowDriver d(*opened);
            QVERIFY(d.searching() || d.rowCount() == 3);
            QVERIFY(d.andWaitForEnd([] {}));
        } else {
            opened = std::make_unique<TMainForm>(QStringList{}, services());
            WindowDriver d(*opened);
            if (how == "menu") {
                m_chosenLists = {list};
                QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
            } else {
                QVERIFY(d.andWaitForEnd([&] {
                    opened->TakeHandOver({"--open", QFileInfo(list).fileName()}, m_dir.path());
                }));
            }
        }
        WindowDriver d(*opened);
        QVERIFY2(m_desktop.messages.isEmpty(), qPrintable(m_desktop.messageTexts().join('\n')));
        QCOMPARE(pathsOf(d), pathsOf(s));
        QCOMPARE(d.status(1), s.status(1));
        QCOMPARE(d.status(2), s.status(2));
        QCOMPARE(d.status(0), Row(RowReady));
        QCOMPARE(d.startStopText(), Row(RowStartSearch));
        QVERIFY(d.exportOffered());
        QVERIFY(d.menu(WindowDriver::Menu::Sorting)->menuAction()->isEnabled());
        QVERIFY(d.openListItem()->isEnabled());
        // Files of this machine that are still the ones listed offer every action.
        for (int r = 0; r < d.rowCount(); ++r) {
            checkOffers(d, r, true);
        }
    }

    void badListSaysFileAndLineAndKeepsTheListShown() {
        const QString root = fixture({{"keep.iso", 2}});
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.search(root, "1"));
        QCOMPARE(d.rowCount(), 1);
        const QString count = d.status(1);
        const QString total = d.status(2);
        const QString good = cliList(fixture({{"x.bin", 1}, {"y.bin", 2}}));
        QFile g(good);
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray lines = g.readAll();
        const QString bad = written("bad.json", lines.left(lines.indexOf('\n') + 1) +
                                                    "{\"path\": \"/x\", \"size\": \"big\"}\n");

        m_desktop.clear();
        m_chosenLists = {bad};
        QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
        QCOMPARE(m_desktop.messages.size(), 1);
        QVERIFY2(m_desktop.messageTexts()[0].contains(bad + ":2: "),
                 qPrintable(m_desktop.messageTexts()[0]));
        QVERIFY(m_desktop.messageTexts()[0].contains(Row(RowCannotReadList)));
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.fileName(0), std::string("keep.iso"));
        QCOMPARE(d.status(1), count);
        QCOMPARE(d.status(2), total);
        QCOMPARE(d.startStopText(), Row(RowStartSearch));

        // A file that cannot be read at all is said the same way.
        m_desktop.clear();
        m_chosenLists = {m_dir.path() + "/no such list.json"};
        QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
        QCOMPARE(m_desktop.messages.size(), 1);
        QVERIFY(m_desktop.messageTexts()[0].contains(m_dir.path() + "/no such list.json: "));
        QCOMPARE(d.rowCount(), 1);
    }

    void stopEndsTheReadAndKeepsTheListShown() {
        // A pipe with no writer yet holds the read where it is, without any timing.
        const QString root = fixture({{"kept.iso", 2}});
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.search(root, "1"));
        const QString fifo = m_dir.path() + "/pipe.json";
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        m_desktop.clear();
        m_chosenLists = {fifo};
        d.chooseMenu(RowMenuOpenList);
        QVERIFY(d.searching());
        QCOMPARE(d.startStopText(), Row(RowStopSearch));
        QVERIFY(!d.openListItem()->isEnabled());
        QVERIFY(!d.exportOffered());
        QVERIFY(d.status(0).startsWith(Row(RowReadingList)));
        QVERIFY(d.andWaitForEnd([&d] { d.pressStartStop(); }));
        QVERIFY(!d.searching());
        QVERIFY(d.openListItem()->isEnabled());
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.fileName(0), std::string("kept.iso"));
        // The worker, let go with a bad line, ends without a word; the next list opens.
        {
            std::ofstream writer(QFile::encodeName(fifo).toStdString());
            writer << "{}\n";
        }
        m_chosenLists = {cliList(fixture({{"next.bin", 1}}))};
        QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.fileName(0), std::string("next.bin"));
        QVERIFY2(m_desktop.messages.isEmpty(), qPrintable(m_desktop.messageTexts().join('\n')));
    }

    void rowOfAnotherMachineOffersOnlyTheCopies() {
        // The path exists here too: only the host tells that the list's file is not this one.
        const QString root = fixture({{"there.iso", 2}});
        const QString list = cliList(root, "--host elsewhere-machine-0");
        QVERIFY(!list.isEmpty());
        TMainForm w({}, services());
        WindowDriver d(w);
        m_chosenLists = {list};
        QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
        QCOMPARE(d.rowCount(), 1);
        checkOffers(d, 0, false);
        checkRefused(d, 0, Row(RowFileOnOtherHost) + "elsewhere-machine-0: " + root + "/there.iso");
    }

    void listNamingThisMachineActsOnItsFiles() {
        const QString root = fixture({{"here.iso", 2}});
        const QString list =
            cliList(root, "--host '" + QString::fromStdString(ThisHostName()) + "'");
        TMainForm w({}, services());
        WindowDriver d(w);
        m_chosenLists = {list};
        QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
        QCOMPARE(d.rowCount(), 1);
        checkOffers(d, 0, true);
        m_desktop.clear();
        d.actOnRow(RowZone::Reveal, 0);
        QCOMPARE(m_desktop.revealed, QList<QByteArray>{QFile::encodeName(root + "/here.iso")});
    }

    void rowWhoseFileWasReplacedOffersOnlyTheCopies_data() {
        QTest::addColumn<bool>("beforeOpening");
        QTest::newRow("replaced before the list was opened") << true;
        QTest::newRow("replaced after the list was opened") << false;
    }
    void rowWhoseFileWasReplacedOffersOnlyTheCopies() {
        QFETCH(bool, beforeOpening);
        const QString root = fixture({{"swap.bin", 2}, {"same.bin", 3}});
        const QString list = cliList(root);
        const auto replace = [&root] {
            // Another file of the same size at the same path (it may well get the freed inode
            // number), last written an hour earlier.
            const QString path = root + "/swap.bin";
            QVERIFY(QFile::remove(path));
            Sized(root + "/other.tmp", 2 * MiB);
            QVERIFY(QFile::rename(root + "/other.tmp", path));
            const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
            QCOMPARE(::utimes(QFile::encodeName(path).constData(), hourAgo), 0);
        };
        if (beforeOpening) {
            replace();
        }
        TMainForm w({}, services());
        WindowDriver d(w);
        m_chosenLists = {list};
        QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
        QCOMPARE(d.rowCount(), 2);
        if (!beforeOpening) {
            replace();
        }
        const int swapped = d.rowOf("swap.bin");
        checkOffers(d, swapped, false);
        checkRefused(d, swapped, Row(RowFileNotAsListed) + root + "/swap.bin");
        checkOffers(d, d.rowOf("same.bin"), true);
    }

    void openedListSortsAndExports() {
        const QString root = fixture({{"m.bin", 3}, {"s.bin", 1}, {"l.bin", 7}});
        const QString list = cliList(root);
        TMainForm w({}, services());
        WindowDriver d(w);
        m_chosenLists = {list};
        QVERIFY(d.andWaitForEnd([&d] { d.chooseMenu(RowMenuOpenList); }));
        QCOMPARE(d.rowCount(), 3);
        d.sortAscending();
        d.choose(WindowDriver::Item::FileSize);
        QCOMPARE(d.fileName(0), std::string("s.bin"));
        QCOMPARE(d.fileName(1), std::string("m.bin"));
        QCOMPARE(d.fileName(2), std::string("l.bin"));
        bool exportShown = false;
        QVERIFY(d.exportWith([&exportShown](TExportForm&) { exportShown = true; }));
        QVERIFY(exportShown);
    }
};

QTEST_MAIN(OpenListTest)
#include "OpenListTest.moc"
