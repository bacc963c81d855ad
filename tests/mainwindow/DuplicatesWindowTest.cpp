// Find duplicates in the window, offscreen, on files in a home folder of the test's own (its
// trash too): the groups and their counts, keeping the oldest or the newest copy and moving the
// others to the trash or deleting them, a kept copy changed since it was compared (its group
// keeps every file), the names of the kept file never marked, and no group marked whole. Also
// the run itself: its progress, the list locked while it reads, Stop, and a file that changed
// while it was read named at the end. And the window beside the list: its file rows drawn and
// read as the list's rows, choosing one or asking for its menu reaching its row in the list, and
// a new list closing it.

#include "DuplicatesView.h"
#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "QuietServices.h"
#include "TextFormat.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

Q_DECLARE_METATYPE(KeepRule)

namespace {
// `size` bytes of `fill`, modified at `seconds` after the epoch.
void Filled(const QString& path, std::int64_t size, char fill, std::int64_t seconds) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.write(QByteArray(static_cast<qsizetype>(size), fill)) == size);
    f.close();
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}
} // namespace

class DuplicatesWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_home;
    QString m_dataHome;
    FakeDesktop m_desktop;
    std::atomic<int> m_allow{INT_MAX};
    int m_fixture = 0;

    // Two groups: a1 (oldest), a2, sub/a3 (newest, with the hard link sub/a3-link) of 2 MiB;
    // b1 (older) and b2 of 3 MiB. Not duplicates: u of 2 MiB (other content), and h with its
    // hard link h-link (one file).
    QString fixture() {
        const QString root = m_home + "/dups" + QString::number(++m_fixture);
        const std::int64_t t = 1700000000;
        Filled(root + "/a1.bin", 2 * MiB, 'a', t);
        Filled(root + "/a2.bin", 2 * MiB, 'a', t + 100);
        Filled(root + "/sub/a3.bin", 2 * MiB, 'a', t + 200);
        Filled(root + "/b1.bin", 3 * MiB, 'b', t);
        Filled(root + "/b2.bin", 3 * MiB, 'b', t + 100);
        Filled(root + "/u.bin", 2 * MiB, 'u', t);
        Filled(root + "/h.bin", 3 * MiB, 'h', t);
        const auto link = [&root](const char* from, const char* to) {
            return ::link(QFile::encodeName(root + from).constData(),
                          QFile::encodeName(root + to).constData()) == 0;
        };
        if (!link("/sub/a3.bin", "/sub/a3-link.bin") || !link("/h.bin", "/h-link.bin")) {
            return {};
        }
        return root;
    }

    // The paths of group `g` of the view, as the list names its files.
    static QStringList pathsOf(const DuplicatesView& view, std::size_t g) {
        QStringList paths;
        for (const std::uint32_t row : view.groups()[g].rows) {
            paths << QString::fromStdString(view.files()->fullPath(row));
        }
        paths.sort();
        return paths;
    }

    static QStringList markedOf(const DuplicatesView& view, std::size_t g) {
        QStringList paths;
        for (std::size_t i = 0; i < view.groups()[g].rows.size(); ++i) {
            if (view.marks(g).marked(i)) {
                paths << QString::fromStdString(view.files()->fullPath(view.groups()[g].rows[i]));
            }
        }
        paths.sort();
        return paths;
    }

    bool inTrash(const QString& from) const {
        const QDir info(m_dataHome + "/Trash/info");
        for (const QString& entry : info.entryList({"*.trashinfo"}, QDir::Files)) {
            QFile record(info.filePath(entry));
            if (record.open(QIODevice::ReadOnly) &&
                QString::fromUtf8(record.readAll()).split('\n').contains("Path=" + from)) {
                return true;
            }
        }
        return false;
    }

    // The file a row of the groups' window shows, as the list lists it (its path, before any
    // mark after it, names it).
    static FileInfo fileOfItem(const WindowDriver& d, const QTreeWidgetItem* item) {
        return d.fileAt(
            d.rowOf(QFileInfo(item->text(0).section(" [", 0, 0)).fileName().toStdString()));
    }

    // The group and the index of the row of the groups' window that shows the file `name`.
    static std::pair<int, int> placeOf(const WindowDriver& d, const QString& name) {
        QTreeWidget* tree = d.duplicatesView()->tree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            for (int c = 0; c < tree->topLevelItem(g)->childCount(); ++c) {
                if (QFileInfo(tree->topLevelItem(g)->child(c)->text(0)).fileName() == name) {
                    return {g, c};
                }
            }
        }
        return {-1, -1};
    }

    // A window that searched `root` and found its duplicates.
    std::unique_ptr<TMainForm> foundIn(const QString& root) {
        TMainForm::Services s = m_desktop.services();
        s.adjustScan = FilesBeyondWait(m_allow);
        auto w = std::make_unique<TMainForm>(QStringList{}, s);
        WindowDriver d(*w);
        w->show();
        if (!d.search(root, "1") || !d.duplicatesItem()->isEnabled() || !d.findDuplicates() ||
            d.duplicatesView() == nullptr) {
            return nullptr;
        }
        return w;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_home = m_dir.path() + "/home";
        m_dataHome = m_home + "/.local/share";
        QVERIFY(QDir().mkpath(m_home));
        qputenv("HOME", QFile::encodeName(m_home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
    }

    void init() { m_desktop.clear(); }

    void findShowsEachGroupLargestCopiesFirst() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        TMainForm::Services s = m_desktop.services();
        TMainForm w({}, s);
        WindowDriver d(w);
        QVERIFY(!d.duplicatesItem()->isEnabled()); // nothing found yet
        w.show();
        QVERIFY(d.search(root, "1"));
        QCOMPARE(d.rowCount(), 9);
        QVERIFY(d.duplicatesItem()->isEnabled());
        QCOMPARE(d.duplicatesItem()->shortcut(), QKeySequence("F7"));
        QVERIFY(d.findDuplicates());
        QCOMPARE(d.startStopText(), Row(RowStartSearch));
        QVERIFY(m_desktop.messageTexts().isEmpty());
        DuplicatesView* view = d.duplicatesView();
        QVERIFY(view != nullptr && view->isVisible());
        QCOMPARE(view->groups().size(), std::size_t{2});
        // Two copies of 2 MiB beyond the first take more than one of 3 MiB.
        QCOMPARE(view->groups()[0].fileCount, 3U);
        QCOMPARE(view->groups()[0].copiesBytes(), 4 * MiB);
        QCOMPARE(pathsOf(*view, 0), (QStringList{root + "/a1.bin", root + "/a2.bin",
                                                 root + "/sub/a3-link.bin", root + "/sub/a3.bin"}));
        QCOMPARE(view->groups()[1].fileCount, 2U);
        QCOMPARE(pathsOf(*view, 1), (QStringList{root + "/b1.bin", root + "/b2.bin"}));
        // The tree: a line per group and one per name, the hard links marked as such.
        QCOMPARE(view->tree()->topLevelItemCount(), 2);
        QTreeWidgetItem* first = view->tree()->topLevelItem(0);
        QCOMPARE(first->childCount(), 4);
        int links = 0;
        for (int i = 0; i < first->childCount(); ++i) {
            links += first->child(i)->text(0).contains(Row(RowHardLinkMark)) ? 1 : 0;
        }
        QCOMPARE(links, 2);
        QVERIFY(first->text(0).contains("3")); // the count of files
    }

    void keepOneRemovesTheOtherCopies_data() {
        QTest::addColumn<KeepRule>("rule");
        QTest::addColumn<QString>("folder"); // under the fixture, for KeepRule::InFolder
        QTest::addColumn<bool>("permanently");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        // The newest a3 is kept with its other name; the oldest a1 takes a3's two names along.
        QTest::newRow("keep the newest, to the trash")
            << KeepRule::Newest << QString() << false
            << QStringList{"/a1.bin", "/a2.bin", "/b1.bin"}
            << QStringList{"/sub/a3.bin", "/sub/a3-link.bin", "/b2.bin", "/u.bin"};
        QTest::newRow("keep the oldest, deleted")
            << KeepRule::Oldest << QString() << true
            << QStringList{"/a2.bin", "/sub/a3.bin", "/sub/a3-link.bin", "/b2.bin"}
            << QStringList{"/a1.bin", "/b1.bin", "/u.bin"};
        // b has no copy in sub: its group is left alone.
        QTest::newRow("keep the one in a folder, to the trash")
            << KeepRule::InFolder << QString("/sub") << false << QStringList{"/a1.bin", "/a2.bin"}
            << QStringList{"/sub/a3.bin", "/sub/a3-link.bin", "/b1.bin", "/b2.bin"};
    }
    void keepOneRemovesTheOtherCopies() {
        QFETCH(KeepRule, rule);
        QFETCH(QString, folder);
        QFETCH(bool, permanently);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        m_desktop.chosenFolders = {root + folder};
        d.clickDuplicatesButton(rule == KeepRule::Newest   ? DuplicatesView::Button::KeepNewest
                                : rule == KeepRule::Oldest ? DuplicatesView::Button::KeepOldest
                                                           : DuplicatesView::Button::KeepInFolder);
        m_desktop.answers = {true};
        d.clickDuplicatesButton(permanently ? DuplicatesView::Button::DeletePermanently
                                            : DuplicatesView::Button::MoveToTrash);
        QCOMPARE(m_desktop.questionTexts().size(), 1);
        for (const QString& name : gone) {
            QVERIFY2(!QFile::exists(root + name), qPrintable(name));
            QCOMPARE(inTrash(root + name), !permanently);
            QCOMPARE(d.rowOf(QFileInfo(name).fileName().toStdString()), -1);
        }
        for (const QString& name : kept) {
            QVERIFY2(QFile::exists(root + name), qPrintable(name));
            QVERIFY(d.rowOf(QFileInfo(name).fileName().toStdString()) >= 0);
        }
        QCOMPARE(d.rowCount(), 9 - gone.size());
        QVERIFY(m_desktop.messageTexts().isEmpty());
        // A group down to one file leaves the view.
        QCOMPARE(d.duplicatesView()->groups().size(),
                 folder.isEmpty() ? std::size_t{0} : std::size_t{1});
    }

    void keptCopyChangedSinceComparedKeepsItsGroup() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        d.clickDuplicatesButton(DuplicatesView::Button::KeepNewest);
        // The copy to be kept is written over after it was compared.
        Filled(root + "/sub/a3.bin", 2 * MiB, 'x', 1700000300);
        m_desktop.answers = {true};
        d.clickDuplicatesButton(DuplicatesView::Button::MoveToTrash);
        for (const char* name : {"/a1.bin", "/a2.bin", "/sub/a3.bin", "/sub/a3-link.bin"}) {
            QVERIFY2(QFile::exists(root + name), qPrintable(name));
            QVERIFY(!inTrash(root + name));
        }
        QVERIFY(!QFile::exists(root + "/b1.bin")); // the other group went on
        QVERIFY(inTrash(root + "/b1.bin"));
        QCOMPARE(m_desktop.messageTexts().size(), 1);
        QVERIFY(m_desktop.messageTexts()[0].contains(Row(RowDuplicateKeptChanged)));
        // Named by the kept file (either of its names).
        QVERIFY(m_desktop.messageTexts()[0].contains(root + "/sub/a3"));
        QCOMPARE(d.rowCount(), 8);
        QCOMPARE(d.duplicatesView()->groups().size(), std::size_t{1}); // a's group stays
    }

    void noGroupCanBeMarkedWholeNorTheKeptFilesOtherName() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        DuplicatesView* view = d.duplicatesView();
        d.clickDuplicatesButton(DuplicatesView::Button::KeepNewest);
        QCOMPARE(markedOf(*view, 0), (QStringList{root + "/a1.bin", root + "/a2.bin"}));
        // Every box ticked as a user would: the last file's boxes spring back.
        for (int g = 0; g < view->tree()->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = view->tree()->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i) {
                group->child(i)->setCheckState(0, Qt::Checked);
            }
            QVERIFY(markedOf(*view, static_cast<std::size_t>(g)).size() < group->childCount());
            int unchecked = 0;
            for (int i = 0; i < group->childCount(); ++i) {
                unchecked += group->child(i)->checkState(0) == Qt::Unchecked ? 1 : 0;
            }
            QVERIFY(unchecked > 0);
        }
        // Both names of a3 are one file: marked together or not at all.
        const QStringList marked = markedOf(*view, 0);
        QCOMPARE(marked.contains(root + "/sub/a3.bin"), marked.contains(root + "/sub/a3-link.bin"));
        // Whatever is marked, Delete leaves a copy of each group.
        m_desktop.answers = {true};
        d.clickDuplicatesButton(DuplicatesView::Button::DeletePermanently);
        const bool aLeft = QFile::exists(root + "/a1.bin") || QFile::exists(root + "/a2.bin") ||
                           QFile::exists(root + "/sub/a3.bin");
        QVERIFY(aLeft);
        QVERIFY(QFile::exists(root + "/b1.bin") || QFile::exists(root + "/b2.bin"));
    }

    void runShowsProgressLocksTheListAndStops() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        // The reads wait at the first one until the test lets them go on.
        auto reached = std::make_shared<std::atomic<bool>>(false);
        auto release = std::make_shared<std::atomic<bool>>(false);
        const auto letGo = qScopeGuard([release] { *release = true; }); // also when a check fails
        TMainForm::Services s = m_desktop.services();
        s.adjustDuplicates = [reached, release](DuplicateOptions& options) {
            options.afterRead = [reached, release](std::uint32_t, std::int64_t) {
                *reached = true;
                while (!*release) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            };
        };
        TMainForm w({}, s);
        WindowDriver d(w);
        w.show();
        QVERIFY(d.search(root, "1"));
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        const long holders = d.sharedStore().use_count(); // the run holds the list meanwhile
        d.duplicatesItem()->trigger();
        // Bytes read of bytes to read, the rate and the time left, from the start on; as a
        // search: Stop, and nothing that changes the list.
        const QString prefix = Row(RowFindingDuplicates).section('%', 0, 0);
        const QString nothing =
            prefix + QString::fromStdString(SizeToText(false, false, 0, LangEnglish, d.locale()));
        QVERIFY(d.status(0).startsWith(nothing));
        QTRY_VERIFY_WITH_TIMEOUT(reached->load(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!d.status(0).startsWith(nothing), 20000);
        QVERIFY(d.status(0).startsWith(prefix));
        QCOMPARE(d.startStopText(), Row(RowStopSearch));
        QVERIFY(!d.duplicatesItem()->isEnabled());
        QVERIFY(!d.exportOffered());
        d.clickRow(0);
        m_desktop.answers = {true};
        d.pressDelete();
        QCOMPARE(m_desktop.questionTexts().size(), 0);
        QCOMPARE(d.rowCount(), 9);
        // Stop: idle at once; the run's late end shows nothing.
        d.pressStartStop();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(d.startStopText(), Row(RowStartSearch));
        QVERIFY(d.duplicatesItem()->isEnabled());
        *release = true;
        // The run ends and lets go of the list; what it posted changed nothing.
        QTRY_VERIFY_WITH_TIMEOUT(d.sharedStore().use_count() == holders, 20000);
        QVERIFY(d.duplicatesView() == nullptr);
        QVERIFY(m_desktop.messageTexts().isEmpty());
        QCOMPARE(finished.count(), 1);
    }

    void fileChangedWhileReadIsNamedAndLeftOut() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const QString b1 = root + "/b1.bin";
        auto done = std::make_shared<std::atomic<bool>>(false);
        auto store = std::make_shared<std::shared_ptr<const FoundFiles>>();
        TMainForm::Services s = m_desktop.services();
        s.adjustDuplicates = [done, store, b1](DuplicateOptions& options) {
            options.afterRead = [done, store, b1](std::uint32_t row, std::int64_t) {
                if (!*done && QString::fromStdString((*store)->fullPath(row)) == b1) {
                    *done = true;
                    Filled(b1, 3 * MiB, 'b', 1800000000); // same bytes, a new time
                }
            };
        };
        TMainForm w({}, s);
        WindowDriver d(w);
        w.show();
        QVERIFY(d.search(root, "1"));
        *store = d.sharedStore();
        QVERIFY(d.findDuplicates());
        QVERIFY(done->load());
        QCOMPARE(m_desktop.messageTexts().size(), 1);
        QVERIFY(m_desktop.messageTexts()[0].contains(Row(RowDuplicatesNotCompared)));
        QVERIFY(m_desktop.messageTexts()[0].contains(Row(RowDuplicateChanged) + b1));
        // b2 has no copy left to compare with; the group of a stays.
        QCOMPARE(d.duplicatesView()->groups().size(), std::size_t{1});
        QCOMPARE(d.duplicatesView()->groups()[0].fileCount, 3U);
    }

    void filesSortByDateWithTheirMarks() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        DuplicatesView* view = d.duplicatesView();
        // A click on the date column's head: the oldest first; another: the newest first. The
        // groups stay as they were, and Keep the newest ticks each file's own box.
        QHeaderView* head = view->tree()->header();
        const QString oldest = root + "/a1.bin";
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                              QPoint(head->sectionViewportPosition(1) + 5, head->height() / 2));
            QCOMPARE(head->sortIndicatorOrder(), order);
            d.clickDuplicatesButton(DuplicatesView::Button::KeepNewest);
            QTreeWidgetItem* first = view->tree()->topLevelItem(0);
            QCOMPARE(first->childCount(), 4);
            QCOMPARE(first->child(order == Qt::AscendingOrder ? 0 : 3)->text(0), oldest);
            QCOMPARE(view->tree()->topLevelItem(1)->childCount(), 2);
            for (int c = 0; c < first->childCount(); ++c) {
                const bool kept = first->child(c)->text(0).startsWith(root + "/sub/a3");
                QCOMPARE(first->child(c)->checkState(0), kept ? Qt::Unchecked : Qt::Checked);
            }
        }
    }

    void fileRowsAreDrawnAsTheListDrawsThemAndKeepTheirBoxes() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        TMainForm w({}, m_desktop.services());
        WindowDriver d(w);
        w.show();
        d.setAnalysis(true); // each file's text in its deletion-risk colour, as in the list
        QVERIFY(d.search(root, "1"));
        QVERIFY(d.findDuplicates());
        DuplicatesView* view = d.duplicatesView();
        QVERIFY(view != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QTreeWidget* tree = view->tree();
        const QImage shot = tree->viewport()->grab().toImage();
        const auto pixelsOf = [&shot](const QRect& rect, const QColor& colour) {
            int n = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    n += shot.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
                }
            }
            return n;
        };
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            QColor risk;
            for (int c = 0; c < group->childCount(); ++c) {
                QTreeWidgetItem* item = group->child(c);
                const FileInfo f = fileOfItem(d, item);
                QVERIFY(f.RiskScore != NotAnalysed);
                risk =
                    RowColoursFor(tree->palette(), c, item->isSelected(), RiskColour(f.RiskScore))
                        .text;
                QVERIFY2(pixelsOf(tree->visualItemRect(item), risk) > 20,
                         qPrintable(item->text(0)));
            }
            // The group's caption keeps the tree's own text colour.
            QCOMPARE(pixelsOf(tree->visualItemRect(group), risk), 0);
        }
        // Narrowed, a long path stops at its column: nothing of it over the date beside it.
        view->resize(320, view->height());
        QCoreApplication::processEvents();
        const QImage narrow = tree->viewport()->grab().toImage();
        QTreeWidgetItem* item = tree->topLevelItem(0)->child(0);
        const QRect date = tree->visualRect(tree->model()->index(0, 1, tree->model()->index(0, 0)));
        const QColor risk = RowColoursFor(tree->palette(), 0, item->isSelected(),
                                          RiskColour(fileOfItem(d, item).RiskScore))
                                .text;
        int over = 0;
        for (int y = date.top(); y <= date.bottom(); ++y) {
            for (int x = date.left(); x <= date.right(); ++x) {
                over += narrow.pixelColor(x, y).rgb() == risk.rgb() ? 1 : 0;
            }
        }
        QVERIFY(tree->columnWidth(0) < 300);
        QCOMPARE(over, 0);
        // The box of each file still marks it: a click, and the space bar on the current row;
        // the last unmarked copy of a group springs back.
        const int b = 1; // the group of b1 and b2, nothing marked yet
        QCOMPARE(d.duplicateRow(b, 0)->checkState(0), Qt::Unchecked);
        d.clickDuplicateBox(b, 0);
        QCOMPARE(d.duplicateRow(b, 0)->checkState(0), Qt::Checked);
        d.clickDuplicateBox(b, 0);
        QCOMPARE(d.duplicateRow(b, 0)->checkState(0), Qt::Unchecked);
        d.moveToDuplicateRow(b, 1);
        d.pressInDuplicates(Qt::Key_Space);
        QCOMPARE(d.duplicateRow(b, 1)->checkState(0), Qt::Checked);
        QCOMPARE(markedOf(*view, std::size_t{1}).size(), 1);
        d.clickDuplicateBox(b, 0);
        QCOMPARE(d.duplicateRow(b, 0)->checkState(0), Qt::Unchecked);
        QCOMPARE(markedOf(*view, std::size_t{1}).size(), 1);
    }

    void choosingAFileShowsItsListRowAndDetails() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        const auto [g, c] = placeOf(d, "a2.bin");
        QVERIFY(g >= 0 && c + 1 < d.duplicateRow(g)->childCount());
        const int a2 = d.rowOf("a2.bin");
        d.moveToRow(a2 == 0 ? 1 : 0);
        // A click on its row, as on its row in the list: selected, in view, in the details.
        d.clickDuplicateRow(g, c);
        QVERIFY(d.rowSelected(a2));
        QCOMPARE(d.selectedRows(), std::vector<int>{a2});
        QVERIFY(d.rowInView(a2));
        const FileInfo f = d.fileAt(a2);
        QCOMPARE(d.details().sizeInMiB,
                 QString::fromStdString(ListSizeText(f.FileSize, LangEnglish, d.locale())));
        QCOMPARE(d.text(WindowDriver::Text::DateOfModified),
                 QString::fromStdString(DateTimeText(f.LastWriteDate, d.locale())));
        // The arrow key to the next file: its row.
        d.pressInDuplicates(Qt::Key_Down);
        const FileInfo next = fileOfItem(d, d.duplicateRow(g, c + 1));
        QVERIFY(d.rowSelected(d.rowOf(next.FileName)));
        QCOMPARE(d.text(WindowDriver::Text::DateOfModified),
                 QString::fromStdString(DateTimeText(next.LastWriteDate, d.locale())));
        // A group's row stands for no row of the list.
        const int current = d.currentRow();
        d.clickDuplicateRow(g);
        QCOMPARE(d.currentRow(), current);
    }

    void fileRowMenuIsTheListsRowMenu_data() {
        QTest::addColumn<int>("way"); // 0 right button, 1 Menu key, 2 Shift+F10
        QTest::addColumn<bool>("onGroup");
        QTest::addColumn<bool>("trashedFirst"); // from the list, before the menu is asked for
        QTest::addColumn<bool>("menu");
        QTest::newRow("right button on a file") << 0 << false << false << true;
        QTest::newRow("Menu key on a file") << 1 << false << false << true;
        QTest::newRow("Shift+F10 on a file") << 2 << false << false << true;
        QTest::newRow("right button on a group") << 0 << true << false << false;
        QTest::newRow("Menu key on a group") << 1 << true << false << false;
        QTest::newRow("a file trashed from the list") << 0 << false << true << false;
    }
    void fileRowMenuIsTheListsRowMenu() {
        QFETCH(int, way);
        QFETCH(bool, onGroup);
        QFETCH(bool, trashedFirst);
        QFETCH(bool, menu);
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        QVERIFY(QTest::qWaitForWindowExposed(d.duplicatesView()));
        const auto [g, c] = placeOf(d, "b2.bin");
        QVERIFY(g >= 0);
        if (trashedFirst) {
            // Trashed from the list: it leaves its group, and the group, left with one file,
            // leaves the window, so that its last copy is not offered here. A group left with
            // two stays.
            d.clickRow(d.rowOf("b2.bin"));
            m_desktop.answers = {true};
            d.pressDelete();
            QVERIFY(inTrash(root + "/b2.bin"));
            QCOMPARE(d.rowOf("b2.bin"), -1);
            QTreeWidget* tree = d.duplicatesView()->tree();
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(placeOf(d, "b1.bin").first, -1);
            d.clickRow(d.rowOf("a2.bin"));
            m_desktop.answers = {true};
            d.pressDelete();
            QCOMPARE(placeOf(d, "a2.bin").first, -1);
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->childCount(), 3); // a1, a3 and its other name
            return;
        }
        const int other = d.rowOf("a1.bin");
        d.moveToRow(other);
        const int file = onGroup ? -1 : c;
        QMenu* opened = nullptr;
        if (way == 0) {
            opened = d.rightClickDuplicateRow(g, file);
        } else {
            d.moveToDuplicateRow(g, file);
            if (way == 1) {
                opened = d.pressMenuKeyInDuplicates();
            } else {
                d.pressInDuplicates(Qt::Key_F10, Qt::ShiftModifier);
                opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            }
        }
        const auto closeMenu = qScopeGuard([opened] {
            if (opened != nullptr) {
                opened->close();
            }
        });
        QCOMPARE(opened != nullptr, menu);
        if (!menu) {
            if (!trashedFirst && way != 0) {
                QCOMPARE(d.currentRow(), other); // nothing of the list changed
            }
            return;
        }
        // The list's menu of the file's row, that row made current as a right click in the
        // list would.
        const int row = d.rowOf("b2.bin");
        QVERIFY(d.rowSelected(row));
        const std::unique_ptr<QMenu> listMenu = d.rowMenu(row);
        QCOMPARE(opened->actions().size(), listMenu->actions().size());
        for (int i = 0; i < listMenu->actions().size(); ++i) {
            QCOMPARE(opened->actions()[i]->text(), listMenu->actions()[i]->text());
        }
    }

    // Every button says its text in the language chosen, Close too: Qt's own translations
    // have no Belarusian, and none are loaded here.
    void theButtonsSpeakTheLanguageChosen() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        const DuplicatesView* view = d.duplicatesView();
        using B = DuplicatesView::Button;
        const std::pair<B, int> buttons[] = {{B::KeepOldest, RowKeepOldest},
                                             {B::KeepNewest, RowKeepNewest},
                                             {B::KeepInFolder, RowKeepInFolder},
                                             {B::MoveToTrash, RowMenuMoveToTrash},
                                             {B::DeletePermanently, RowMenuDeletePermanently}};
        for (int lang = 0; lang < LanguageCount; ++lang) {
            d.chooseLanguage(lang);
            QCOMPARE(view->windowTitle(), Row(RowDuplicatesTitle, lang));
            for (const auto& [button, row] : buttons) {
                QCOMPARE(view->button(button)->text(), Row(row, lang));
            }
            QCOMPARE(view->closeButton()->text(), Row(RowClose, lang));
        }
        d.chooseLanguage(LangEnglish);
    }

    void rowsAreReadAsTheyShow() {
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        TMainForm w({}, m_desktop.services());
        WindowDriver d(w);
        w.show();
        d.setOption(WindowDriver::Option::ShowSize, true);
        d.setAnalysis(true);
        QVERIFY(d.search(root, "1"));
        QVERIFY(d.findDuplicates());
        QTreeWidget* tree = d.duplicatesView()->tree();
        for (const int lang : {int{LangEnglish}, int{LangGerman}}) {
            d.chooseLanguage(lang);
            QAccessibleInterface* table = QAccessible::queryAccessibleInterface(tree);
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.listView());
            QVERIFY(table != nullptr && table->tableInterface() != nullptr);
            QVERIFY(list != nullptr && list->tableInterface() != nullptr);
            int line = 0; // the tree's rows, each group followed by its files
            for (int g = 0; g < tree->topLevelItemCount(); ++g) {
                const DuplicateGroup& group =
                    d.duplicatesView()->groups()[static_cast<std::size_t>(g)];
                const auto size = [&d, lang](std::int64_t bytes) {
                    return QString::fromStdString(
                        SizeToText(false, false, bytes, lang, d.locale()));
                };
                const QString caption = Row(RowDuplicateGroup, lang)
                                            .arg(size(group.size))
                                            .arg(group.fileCount)
                                            .arg(size(group.copiesBytes()));
                QCOMPARE(table->tableInterface()->cellAt(line++, 0)->text(QAccessible::Name),
                         caption);
                QTreeWidgetItem* top = tree->topLevelItem(g);
                for (int c = 0; c < top->childCount(); ++c) {
                    QTreeWidgetItem* item = top->child(c);
                    const int row = d.rowOf(fileOfItem(d, item).FileName);
                    QString said = list->tableInterface()->cellAt(row, 0)->text(QAccessible::Name);
                    QVERIFY(
                        said.contains(QString::fromStdString(
                                          ListSizeText(d.fileAt(row).FileSize, lang, d.locale()))
                                          .trimmed()));
                    // Another name of the same file says so, as its row shows.
                    if (item->text(0).endsWith("[" + Row(RowHardLinkMark, lang) + "]")) {
                        said += " [" + Row(RowHardLinkMark, lang) + "]";
                    }
                    QCOMPARE(table->tableInterface()->cellAt(line++, 0)->text(QAccessible::Name),
                             said);
                }
            }
        }
    }

    void aNewListClosesTheGroups_data() {
        QTest::addColumn<int>("then"); // 0 a new search, 1 a folder that cannot be searched,
                                       // 2 the list sorted
        QTest::addColumn<bool>("closed");
        QTest::newRow("a new search") << 0 << true;
        QTest::newRow("a folder that cannot be searched") << 1 << false;
        QTest::newRow("the list sorted") << 2 << false;
    }
    void aNewListClosesTheGroups() {
        QFETCH(int, then);
        QFETCH(bool, closed);
        const QString root = fixture();
        QVERIFY(!root.isEmpty());
        const std::unique_ptr<TMainForm> w = foundIn(root);
        QVERIFY(w != nullptr);
        WindowDriver d(*w);
        DuplicatesView* view = d.duplicatesView();
        QVERIFY(view->isVisible());
        switch (then) {
        case 0:
            QVERIFY(d.search(root, "1"));
            break;
        case 1:
            d.typeFolder(root + "/none");
            d.pressStartStop();
            QCOMPARE(m_desktop.messageTexts().size(), 1);
            break;
        default:
            d.sortByType();
            break;
        }
        QCOMPARE(d.rowCount(), 9);
        QCOMPARE(view->isVisible(), !closed);
        if (closed) {
            // Nothing of the old list is kept, nor shown again.
            QVERIFY(view->files() == nullptr);
            QVERIFY(view->groups().empty());
            QCOMPARE(view->tree()->topLevelItemCount(), 0);
            // Find duplicates in the new list shows its own groups.
            QVERIFY(d.findDuplicates());
            QVERIFY(view->isVisible());
        }
        QVERIFY(view->files().get() == &d.store());
        QCOMPARE(view->groups().size(), std::size_t{2});
        QCOMPARE(view->tree()->topLevelItemCount(), 2);
    }
};

QTEST_MAIN(DuplicatesWindowTest)
#include "DuplicatesWindowTest.moc"
