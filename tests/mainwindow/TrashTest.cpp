// Moving found files to the trash from the window, offscreen, into a trash of the test's own
// (HOME and XDG_DATA_HOME point into a temporary folder whose data folder does not exist yet):
// the questions, the files in the trash, the list, count and total afterwards, a file replaced
// since the search, the second question for files of high deletion risk, and nothing of it
// while a search runs. Also what choosing several rows changes: the row actions of a
// double-click stay those of the row clicked.

#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "QuietServices.h"
#include "ResultRowDelegate.h"
#include "TextFormat.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>

class TrashTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_home;
    QString m_dataHome;
    FakeDesktop m_desktop;
    std::atomic<int> m_allow{INT_MAX};
    int m_fixture = 0;

    TMainForm::Services services() {
        TMainForm::Services s = m_desktop.services();
        s.adjustScan = FilesBeyondWait(m_allow);
        return s;
    }

    // A new folder in the home folder (the home trash's volume) with files of these sizes in
    // MiB, named by their keys.
    QString fixture(const std::vector<std::pair<QString, int>>& files) {
        const QString root = m_home + "/found" + QString::number(++m_fixture);
        for (const auto& [name, mib] : files) {
            QDir().mkpath(QFileInfo(root + "/" + name).path());
            Sized(root + "/" + name, mib * MiB);
        }
        return root;
    }

    static QAction* actionOf(QMenu* menu, int row) {
        for (QAction* a : menu->actions()) {
            if (a->text() == Row(row)) {
                return a;
            }
        }
        return nullptr;
    }

    QString trashed(const QString& name) const { return m_dataHome + "/Trash/files/" + name; }

    // In the trash, with the record of where it came from.
    bool inTrash(const QString& from) const {
        const QDir info(m_dataHome + "/Trash/info");
        for (const QString& entry : info.entryList({"*.trashinfo"}, QDir::Files)) {
            QFile record(info.filePath(entry));
            if (record.open(QIODevice::ReadOnly) &&
                QString::fromUtf8(record.readAll()).split('\n').contains("Path=" + from)) {
                return QFile::exists(trashed(entry.chopped(int(strlen(".trashinfo")))));
            }
        }
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The user's own trash stays untouched: home and data folder are the test's.
        m_home = m_dir.path() + "/home";
        m_dataHome = m_home + "/.local/share";
        QVERIFY(QDir().mkpath(m_home));
        qputenv("HOME", QFile::encodeName(m_home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
    }

    void init() {
        m_desktop.clear();
        m_allow = INT_MAX;
    }

    void selectedFilesGoToTheTrashAndLeaveTheList() {
        const QString root = fixture({{"a.bin", 2}, {"b.bin", 3}, {"c.bin", 4}});
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(900, 600);
        w.show();
        QVERIFY(d.search(root, "1"));
        QCOMPARE(d.rowCount(), 3);
        const int a = d.rowOf("a.bin");
        const int c = d.rowOf("c.bin");
        // Picked as the user does: a click, then a click with Ctrl.
        d.clickRow(a);
        d.clickRow(c, Qt::ControlModifier);
        QCOMPARE(d.selectedRows(), (std::vector<int>{std::min(a, c), std::max(a, c)}));
        QCOMPARE(d.currentRow(), c);
        // A right-click on one of them keeps both selected and makes it the current row.
        QMenu* popup = d.rightClickRow(a);
        QVERIFY(popup != nullptr);
        QVERIFY(actionOf(popup, RowMenuMoveToTrash)->isEnabled());
        popup->close();
        QCOMPARE(d.selectedRows().size(), std::size_t{2});
        QCOMPARE(d.currentRow(), a);

        // No: nothing moves.
        m_desktop.answers = {false};
        d.pressDelete();
        QCOMPARE(m_desktop.questionTexts().size(), 1);
        QVERIFY(QFile::exists(root + "/a.bin"));
        QCOMPARE(d.rowCount(), 3);

        // Yes: the question names both and their total; both land in the trash.
        m_desktop.questions.clear();
        m_desktop.answers = {true};
        d.pressDelete();
        QCOMPARE(m_desktop.questionTexts().size(), 1);
        const QStringList lines = m_desktop.questionTexts()[0].split('\n');
        QCOMPARE(lines[0], Row(RowMenuMoveToTrash) + ": " + Row(RowTrashConfirm));
        // As the list shows them: full paths here.
        QVERIFY(d.settings().ShowFullPath);
        QVERIFY(lines.contains(root + "/a.bin"));
        QVERIFY(lines.contains(root + "/c.bin"));
        QVERIFY(!lines.contains(root + "/b.bin"));
        QCOMPARE(lines.last(),
                 QString::fromUtf8(StatusTotalText(6 * MiB, LangEnglish, d.locale())));
        QVERIFY2(m_desktop.messageTexts().isEmpty(),
                 qPrintable(m_desktop.messageTexts().join('\n')));
        for (const QString name : {"a.bin", "c.bin"}) {
            QVERIFY(!QFile::exists(root + "/" + name));
            QVERIFY2(inTrash(root + "/" + name), qPrintable(name));
        }
        // The data folder was made for its owner only.
        QCOMPARE(QFileInfo(m_home + "/.local").permissions() & QFile::ReadOther,
                 QFile::Permissions());

        // The list, count, total and details follow.
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.fileAt(0).FileName, std::string("b.bin"));
        QCOMPARE(d.foundCount(), std::int64_t{1});
        QCOMPARE(d.foundTotalSize(), 3 * MiB);
        QCOMPARE(d.status(1), QString::fromUtf8(StatusCountText(1, LangEnglish)));
        QCOMPARE(d.status(2), QString::fromUtf8(StatusTotalText(3 * MiB, LangEnglish, d.locale())));
        QCOMPARE(d.currentRow(), 0);
        QCOMPARE(d.details().sizeInMiB,
                 QString::fromUtf8(ListSizeText(3 * MiB, LangEnglish, d.locale())));

        // The last one through the context menu: the list is empty, and so are the details.
        d.selectRows({0});
        m_desktop.answers = {true};
        const std::unique_ptr<QMenu> menu = d.rowMenu(0);
        QAction* trash = actionOf(menu.get(), RowMenuMoveToTrash);
        QVERIFY(trash->isEnabled());
        trash->trigger();
        QVERIFY(inTrash(root + "/b.bin"));
        QCOMPARE(d.rowCount(), 0);
        QCOMPARE(d.foundCount(), std::int64_t{0});
        QCOMPARE(d.foundTotalSize(), std::int64_t{0});
        QVERIFY(d.details().sizeInMiB.isEmpty());
        QVERIFY(!d.exportOffered());
    }

    void aFileReplacedSinceTheSearchIsRefusedAndKept() {
        const QString root = fixture({{"same.bin", 2}, {"other.bin", 3}});
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.search(root, "1"));
        QCOMPARE(d.rowCount(), 2);
        // Same name and size, another file (a new inode), as a program saving a copy would.
        Sized(root + "/new.tmp", 2 * MiB);
        QVERIFY(::rename(QFile::encodeName(root + "/new.tmp").constData(),
                         QFile::encodeName(root + "/same.bin").constData()) == 0);
        d.selectRows({d.rowOf("same.bin"), d.rowOf("other.bin")});
        m_desktop.answers = {true};
        d.pressDelete();
        QCOMPARE(m_desktop.messageTexts(),
                 QStringList{Row(RowError) + ": " + Row(RowTrashFileChanged) + root + "/same.bin"});
        QVERIFY(QFile::exists(root + "/same.bin"));
        QVERIFY(!QFile::exists(trashed("same.bin")));
        QVERIFY(inTrash(root + "/other.bin"));
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.fileAt(0).FileName, std::string("same.bin"));
        QCOMPARE(d.foundCount(), std::int64_t{1});
        QCOMPARE(d.foundTotalSize(), 2 * MiB);
    }

    // A trash that cannot be used: the file stays, and the message names it and says why.
    void aFileThatCannotBeTrashedIsNamedAndKept_data() {
        QTest::addColumn<bool>("linked");
        QTest::newRow("a file where the trash folder should be") << false;
        QTest::newRow("the trash folder a link to another folder") << true;
    }
    void aFileThatCannotBeTrashedIsNamedAndKept() {
        QFETCH(bool, linked);
        const QString root = fixture({{"stays.bin", 2}});
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.search(root, "1"));
        const QString blocked = m_dir.path() + "/blocked" + QString::number(m_fixture);
        QVERIFY(QDir().mkpath(blocked));
        QString reason;
        if (linked) {
            // Somewhere else, which the user never chose as a trash.
            QVERIFY(QDir().mkpath(blocked + "/elsewhere"));
            QVERIFY(QFile::link(blocked + "/elsewhere", blocked + "/Trash"));
            reason = Row(RowTrashUnsafeFolder) + blocked + "/Trash";
        } else {
            Sized(blocked + "/Trash", 0);
            reason = blocked + "/Trash: " + QString::fromLocal8Bit(strerror(ENOTDIR));
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
        d.selectRows({0});
        m_desktop.answers = {true};
        d.pressDelete();
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
        QCOMPARE(m_desktop.messageTexts().size(), 1);
        QVERIFY2(m_desktop.messageTexts()[0].startsWith(Row(RowError) + ": " + Row(RowTrashFailed) +
                                                        root + "/stays.bin"),
                 qPrintable(m_desktop.messageTexts()[0]));
        QCOMPARE(m_desktop.messageTexts()[0].split('\n').value(1), reason);
        QVERIFY(QFile::exists(root + "/stays.bin"));
        QVERIFY(QDir(blocked + "/elsewhere").isEmpty());
        QCOMPARE(d.rowCount(), 1);
        QCOMPARE(d.foundCount(), std::int64_t{1});
        QCOMPARE(d.foundTotalSize(), 2 * MiB);
    }

    void filesOfHighRiskNeedTheirOwnYes_data() {
        QTest::addColumn<bool>("secondAnswer");
        QTest::newRow("second question answered No") << false;
        QTest::newRow("second question answered Yes") << true;
    }
    void filesOfHighRiskNeedTheirOwnYes() {
        QFETCH(bool, secondAnswer);
        // Fonts score 8; a plain file 0.
        const QString root = fixture({{"share/fonts/big.ttf", 2}, {"plain.bin", 3}});
        TMainForm w({}, services());
        WindowDriver d(w);
        d.setAnalysis(true);
        QVERIFY(d.search(root, "1"));
        const int font = d.rowOf("big.ttf");
        QVERIFY(d.fileAt(font).RiskScore >= 7);
        QCOMPARE(d.fileAt(d.rowOf("plain.bin")).RiskScore, 0);
        d.selectRows({0, 1});
        m_desktop.answers = {true, secondAnswer};
        d.pressDelete();
        QCOMPARE(m_desktop.questionTexts().size(), 2);
        // A plain question first; the risk needs the warning's own sign.
        QCOMPARE(m_desktop.questionIcons(),
                 (QList<QMessageBox::Icon>{QMessageBox::Question, QMessageBox::Warning}));
        QCOMPARE(m_desktop.questionTexts()[1], Row(RowMenuMoveToTrash) + ": " +
                                                   Row(RowTrashRiskWarning) + "\n\n" + root +
                                                   "/share/fonts/big.ttf");
        QVERIFY(inTrash(root + "/plain.bin"));
        QCOMPARE(QFile::exists(root + "/share/fonts/big.ttf"), !secondAnswer);
        QCOMPARE(d.rowCount(), secondAnswer ? 0 : 1);

        // A safe file alone is asked about once.
        if (!secondAnswer) {
            const QString safe = fixture({{"alone.bin", 2}});
            QVERIFY(d.search(safe, "1"));
            d.selectRows({0});
            m_desktop.questions.clear();
            m_desktop.answers = {true};
            d.pressDelete();
            QCOMPARE(m_desktop.questionTexts().size(), 1);
            QVERIFY(inTrash(safe + "/alone.bin"));
        }
    }

    // Where the second question begins: the file as the analysis would have scored it.
    void theSecondQuestionBeginsAtRiskSeven_data() {
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("questions");
        QTest::newRow("6: one question") << 6 << 1;
        QTest::newRow("7: a second question") << 7 << 2;
        QTest::newRow("10: a second question") << 10 << 2;
        QTest::newRow("not analysed: one question") << int{NotAnalysed} << 1;
    }
    void theSecondQuestionBeginsAtRiskSeven() {
        QFETCH(int, score);
        QFETCH(int, questions);
        const QString root = fixture({{"scored.bin", 2}});
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.search(root, "1"));
        QCOMPARE(d.rowCount(), 1);
        FileInfo scored = d.fileAt(0);
        scored.RiskScore = static_cast<std::uint8_t>(score);
        d.replaceRows({scored});
        d.selectRows({0});
        m_desktop.answers = {true, true};
        d.pressDelete();
        QCOMPARE(m_desktop.questionTexts().size(), questions);
        QVERIFY(inTrash(root + "/scored.bin"));
    }

    void aDoubleClickUsesTheButtonsOfItsOwnRow() {
        // A file of a known type and one of none (which alone has the web-search button).
        const QString root = fixture({{"a.mkv", 2}, {"b", 3}});
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(d.search(root, "1"));
        d.sortAscending();
        d.sortByType(); // the unclassified file last
        QCOMPARE(d.fileAt(1).FileName, std::string("b"));
        // Both selected, the other one current, the list painted whole (the unclassified row
        // last); then a double-click on the current row.
        d.selectRows({1, 0});
        QCOMPARE(d.currentRow(), 0);
        QWidget* viewport = d.list()->viewport();
        viewport->repaint();
        // Where the unclassified row has its web-search button, the other row has none.
        const QRect row = d.rowRect(0);
        const int webSearchX = RowButtonsFor(row, viewport->width(), true).webSearchX;
        d.doubleClickAt(QPoint(webSearchX + 8, row.center().y()));
        QVERIFY(m_desktop.opened.isEmpty());
        QCOMPARE(m_desktop.revealed, QList<QByteArray>{QFile::encodeName(root + "/a.mkv")});
    }

    void nothingIsOfferedWhileASearchRuns() {
        // In two folders: the walk hands over what a folder held once it is done with it.
        const QString root = fixture({{"a/one.bin", 2}, {"b/two.bin", 3}});
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        m_allow = 1;
        // Let the walk go on whatever happens here, or the window would wait for it forever.
        const std::unique_ptr<std::atomic<int>, void (*)(std::atomic<int>*)> release(
            &m_allow, [](std::atomic<int>* allow) { *allow = INT_MAX; });
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.typeFolder(root);
        d.typeMinSize("1");
        d.pressStartStop();
        QTRY_COMPARE(d.rowCount(), 1);
        QVERIFY(d.searching());
        d.selectRows({0});
        m_desktop.answers = {true, true};
        const std::unique_ptr<QMenu> menu = d.rowMenu(0);
        QVERIFY(!actionOf(menu.get(), RowMenuMoveToTrash)->isEnabled());
        QVERIFY(!actionOf(menu.get(), RowMenuDeletePermanently)->isEnabled());
        d.pressDelete();
        d.pressShiftDelete();
        d.callMoveSelectedToTrash();
        d.callDeleteSelectedPermanently();
        QVERIFY(m_desktop.questionTexts().isEmpty());
        m_allow = INT_MAX;
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        QCOMPARE(d.rowCount(), 2);
        QVERIFY(QFile::exists(root + "/a/one.bin"));
        QVERIFY(QFile::exists(root + "/b/two.bin"));
        // Once it has ended, the same menu offers it.
        const std::unique_ptr<QMenu> after = d.rowMenu(0);
        QVERIFY(actionOf(after.get(), RowMenuMoveToTrash)->isEnabled());
        QVERIFY(actionOf(after.get(), RowMenuDeletePermanently)->isEnabled());
    }

    // Shift+Delete: the same questions with a warning sign, the same identity check, and the
    // file is gone for good, not in the trash. A name with a line feed is shown with a visible
    // mark in the question; the exact name is what goes.
    void shiftDeleteRemovesForGoodAfterItsQuestion() {
        const QString root =
            fixture({{"keep.bin", 2}, {"new\nline.bin", 3}, {"sparse.bin", 4}, {"swap.bin", 5}});
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(d.search(root, "1"));
        QCOMPARE(d.rowCount(), 4);
        const int odd = d.rowOf("new\nline.bin");
        const int sparse = d.rowOf("sparse.bin");
        const int swap = d.rowOf("swap.bin");

        // The details tell what deleting frees: nothing, for a file made only of holes.
        d.clickRow(sparse);
        QCOMPARE(d.details().sizeOnDisk,
                 QString::fromUtf8(ListSizeText(0, LangEnglish, d.locale())));
        QCOMPARE(d.details().sizeOnDiskTip, Row(RowSparseFile));

        d.selectRows({odd, swap});
        // Replaced since the search: refused and kept, as for the trash.
        QVERIFY(QFile::remove(root + "/swap.bin"));
        Sized(root + "/swap.bin", 5 * MiB);
        m_desktop.answers = {false};
        d.pressShiftDelete();
        QCOMPARE(m_desktop.questionTexts().size(), 1);
        QCOMPARE(m_desktop.questionIcons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
        QVERIFY(m_desktop.questionTexts()[0].startsWith(Row(RowMenuDeletePermanently) + ": " +
                                                        Row(RowDeleteConfirm)));
        QVERIFY2(m_desktop.questionTexts()[0].split('\n').contains(root + "/new\\nline.bin"),
                 qPrintable(m_desktop.questionTexts()[0]));
        QVERIFY(QFile::exists(root + "/new\nline.bin"));

        m_desktop.answers = {true};
        d.pressShiftDelete();
        QVERIFY(!QFile::exists(root + "/new\nline.bin"));
        QVERIFY(!inTrash(root + "/new\nline.bin"));
        QVERIFY(!QDir(m_dataHome + "/Trash/files").exists("new\nline.bin"));
        QVERIFY(QFile::exists(root + "/swap.bin"));
        QCOMPARE(m_desktop.messageTexts().size(), 1);
        QVERIFY(
            m_desktop.messageTexts()[0].contains(Row(RowTrashFileChanged) + root + "/swap.bin"));
        QCOMPARE(d.rowCount(), 3);
        QCOMPARE(d.foundCount(), std::int64_t{3});
        QCOMPARE(d.foundTotalSize(), 11 * MiB);
    }
};

QTEST_MAIN(TrashTest)
#include "TrashTest.moc"
