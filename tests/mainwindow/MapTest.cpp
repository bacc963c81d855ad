// The map of where the space goes beside the list, offscreen: chosen from the menu and
// remembered, a tile per found file of an area that follows its size, a tile and its row tied
// both ways (a click picks the row, the selected rows are outlined), the hover's text, a zoom
// into a folder and back, the row actions on a tile, and a new search drawn afresh.

#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "MapView.h"
#include "TextFormat.h"
#include "TypeClasses.h"
#include "TypeSummaryBar.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

class MapTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeDesktop m_desktop;
    QString m_root;

    // Sizes in MiB by name; two subfolders and a file of their own.
    static constexpr std::pair<const char*, int> kFiles[] = {
        {"a/big.mkv", 40}, {"a/half.bin", 20}, {"b/c.iso", 30}, {"b/d.mkv", 10}, {"e.bin", 5}};

    TMainForm::Services services(const QString& settings = {}) {
        TMainForm::Services s = m_desktop.services();
        s.settingsFolder = settings.toStdString();
        return s;
    }

    // The window searched over the fixture with the map shown and drawn.
    static void searchWithMap(WindowDriver& d, const QString& root) {
        d.window().resize(1200, 700);
        d.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&d.window()));
        if (!d.map()->isVisible()) {
            d.choose(WindowDriver::Item::Map);
        }
        QVERIFY(d.search(root, "1"));
        QVERIFY(d.waitForMap());
    }

    static QPoint centre(const QRectF& r) { return r.center().toPoint(); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
    }

    void init() {
        m_desktop.clear();
        m_root = m_dir.path() + "/tree" + QString::number(QRandomGenerator::global()->generate());
        for (const auto& [name, mib] : kFiles) {
            QVERIFY(QDir().mkpath(QFileInfo(m_root + "/" + name).path()));
            Sized(m_root + "/" + name, mib * MiB);
        }
    }

    void theMenuShowsTheMapAndItIsRemembered() {
        const QString settings = m_dir.path() + "/settings-map";
        {
            TMainForm w({}, services(settings));
            WindowDriver d(w);
            w.show();
            QVERIFY(!d.map()->isVisible());
            QCOMPARE(d.item(WindowDriver::Item::Map)->shortcut(), QKeySequence(Qt::Key_F9));
            QCOMPARE(d.item(WindowDriver::Item::Map)->text(), Row(RowMenuMap));
            d.choose(WindowDriver::Item::Map);
            QVERIFY(d.map()->isVisible());
            QVERIFY(d.item(WindowDriver::Item::Map)->isChecked());
            w.close();
        }
        {
            TMainForm w({}, services(settings));
            WindowDriver d(w);
            w.show();
            QVERIFY(d.map()->isVisible());
            QVERIFY(d.item(WindowDriver::Item::Map)->isChecked());
            d.choose(WindowDriver::Item::Map);
            QVERIFY(!d.map()->isVisible());
            w.close();
        }
        TMainForm w({}, services(settings));
        WindowDriver d(w);
        w.show();
        QVERIFY(!d.map()->isVisible());
    }

    void eachFileHasATileOfItsSizeTiedToItsRow() {
        TMainForm w({}, services());
        WindowDriver d(w);
        searchWithMap(d, m_root);
        const QString mapName = d.map()->canvas()->accessibleName();
        QCOMPARE(d.rowCount(), 5);
        const QRectF canvas(QPointF(0, 0), QSizeF(d.map()->canvas()->size()));
        std::vector<QRectF> tiles;
        for (int row = 0; row < d.rowCount(); ++row) {
            const auto tile = d.tileOfRow(row);
            QVERIFY2(tile.has_value(), d.fileAt(row).FullPath.c_str());
            QVERIFY(canvas.adjusted(-0.01, -0.01, 0.01, 0.01).contains(*tile));
            tiles.push_back(*tile);
        }
        // Area per byte is the same for every file, and no two tiles overlap.
        const double perByte = tiles[0].width() * tiles[0].height() / d.fileAt(0).FileSize;
        for (int row = 0; row < d.rowCount(); ++row) {
            const double area = tiles[row].width() * tiles[row].height();
            QVERIFY2(std::abs(area / d.fileAt(row).FileSize / perByte - 1) < 0.02,
                     d.fileAt(row).FullPath.c_str());
            for (int other = 0; other < row; ++other) {
                const QRectF both = tiles[row].intersected(tiles[other]);
                QVERIFY(both.width() * both.height() < 1);
            }
        }

        // A click on a tile picks its row, which comes into view.
        for (int row = 0; row < d.rowCount(); ++row) {
            d.clickMap(centre(tiles[row]));
            QVERIFY(d.rowSelected(row));
            QVERIFY(d.rowInView(row));
        }

        // The rows selected in the list are outlined on the map, and only they.
        const int big = d.rowOf("big.mkv");
        const int c = d.rowOf("c.iso");
        const int e = d.rowOf("e.bin");
        d.selectRows({big, c});
        const QImage picture = d.mapPicture();
        const QColor highlight = d.map()->palette().color(QPalette::Highlight);
        const auto outlined = [&](int row) {
            const QRectF& t = tiles[row];
            return picture.pixelColor(QPoint(static_cast<int>(t.left()) + 1,
                                             static_cast<int>(t.center().y()))) == highlight;
        };
        QVERIFY(outlined(big));
        QVERIFY(outlined(c));
        QVERIFY(!outlined(e));

        // The mouse over a tile names its file and size, in the status bar too.
        d.hoverMap(centre(tiles[c]));
        const QString expected =
            m_root + "/b/c.iso (" +
            QString::fromUtf8(ListSizeText(30 * MiB, LangEnglish, d.locale())) + ")";
        QCOMPARE(d.statusMessage(), expected);
        QCOMPARE(d.map()->canvas()->toolTip(), expected);
        // A tile picked is heard as its file: the map's one child, which takes the focus (the
        // focus event itself needs a bridge, which offscreen Qt lacks: heard with Orca).
        d.clickMap(centre(tiles[c]));
        QAccessibleInterface* map = QAccessible::queryAccessibleInterface(d.map()->canvas());
        QCOMPARE(map->text(QAccessible::Name), mapName);
        QCOMPARE(map->childCount(), 1);
        QCOMPARE(map->child(0)->text(QAccessible::Name), expected);
        QVERIFY(map->child(0)->state().focused);
        QCOMPARE(map->focusChild(), map->child(0));

        // Without a mouse: the arrow keys step through every file and back, each picked as a
        // click picks it (its row chosen, heard as its file).
        for (int i = 0; i < d.rowCount(); ++i) {
            d.pressOnMap(Qt::Key_Left);
        }
        QSet<QString> stepped;
        QAccessible::Id last = 0;
        for (int i = 0; i < d.rowCount(); ++i) {
            if (i > 0) {
                d.pressOnMap(i % 2 == 0 ? Qt::Key_Right : Qt::Key_Down);
            }
            // A new object each time: a reader told of a focus it already has says nothing.
            QVERIFY(QAccessible::uniqueId(map->child(0)) != last);
            last = QAccessible::uniqueId(map->child(0));
            const QString said = map->child(0)->text(QAccessible::Name);
            const QString chosen = QString::fromStdString(d.fileAt(d.currentRow()).FullPath);
            QVERIFY2(said.startsWith(chosen + " ("), qPrintable(said + " / " + chosen));
            stepped.insert(said);
        }
        QCOMPARE(stepped.size(), d.rowCount());
        d.pressOnMap(Qt::Key_Up);
        QVERIFY(stepped.contains(map->child(0)->text(QAccessible::Name)));
    }

    void aDoubleClickZoomsIntoItsFolderAndBackspaceComesBack() {
        TMainForm w({}, services());
        WindowDriver d(w);
        searchWithMap(d, m_root);
        const int big = d.rowOf("big.mkv");
        const int c = d.rowOf("c.iso");
        const QRectF before = *d.tileOfRow(big);
        d.doubleClickMap(centre(before));
        QCOMPARE(QString::fromStdString(d.map()->zoom()), m_root + "/a");
        QVERIFY(d.waitForMap());
        // Only the folder's own files, each larger than before.
        QVERIFY(!d.tileOfRow(c).has_value());
        QVERIFY(!d.tileOfRow(d.rowOf("e.bin")).has_value());
        const QRectF zoomed = *d.tileOfRow(big);
        QVERIFY(zoomed.width() * zoomed.height() > 1.5 * before.width() * before.height());
        QVERIFY(d.tileOfRow(d.rowOf("half.bin")).has_value());

        d.pressOnMap(Qt::Key_Backspace);
        QCOMPARE(d.map()->zoom(), std::string());
        QVERIFY(d.waitForMap());
        for (int row = 0; row < d.rowCount(); ++row) {
            QVERIFY(d.tileOfRow(row).has_value());
        }
    }

    void aTileIsActedOnAsItsRow() {
        TMainForm w({}, services());
        WindowDriver d(w);
        searchWithMap(d, m_root);
        const int c = d.rowOf("c.iso");
        // The right button opens the row's own menu.
        d.clickMap(centre(*d.tileOfRow(c)), Qt::RightButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QVERIFY(d.rowSelected(c));
        bool offersTrash = false;
        for (QAction* a : menu->actions()) {
            offersTrash = offersTrash || (a->text() == Row(RowMenuMoveToTrash) && a->isEnabled());
        }
        QVERIFY(offersTrash);
        menu->close();

        // Shift+Delete on the map: the same question, and the tile goes with the row.
        const std::uint32_t stored = d.order()[static_cast<std::size_t>(c)];
        m_desktop.answers = {true};
        d.pressOnMap(Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(m_desktop.questionTexts().size(), 1);
        QVERIFY(!QFile::exists(m_root + "/b/c.iso"));
        QCOMPARE(d.rowCount(), 4);
        QCOMPARE(d.rowOf("c.iso"), -1);
        QVERIFY(d.waitForMap());
        QVERIFY(!d.map()->tileOf(stored).has_value());
        for (int row = 0; row < d.rowCount(); ++row) {
            QVERIFY(d.tileOfRow(row).has_value());
        }
    }

    void theSummaryGivesEachClassItsShareAndAClickShowsOnlyIt() {
        TMainForm w({}, services());
        WindowDriver d(w);
        searchWithMap(d, m_root);
        // Largest first: video 50 MiB in two files, the disc image 30, the programs 25 in two.
        const std::vector<TypeTotal>& totals = d.summaryBar()->totals();
        QCOMPARE(totals.size(), std::size_t{3});
        const std::pair<int, int> expected[] = {{Video, 50}, {DiscImage, 30}, {Executable, 25}};
        for (std::size_t i = 0; i < totals.size(); ++i) {
            QCOMPARE(totals[i].typeClass, expected[i].first);
            QCOMPARE(totals[i].bytes, expected[i].second * MiB);
            QCOMPARE(totals[i].count, std::uint64_t{i == 1 ? 1U : 2U});
        }
        const double video = d.summaryBar()->partOf(Video).width();
        QVERIFY(std::abs(d.summaryBar()->partOf(DiscImage).width() / video - 30.0 / 50) < 0.05);

        const std::uint32_t iso = d.order()[static_cast<std::size_t>(d.rowOf("c.iso"))];
        d.clickSummaryPart(Video);
        QCOMPARE(d.rowCount(), 2);
        for (int row = 0; row < d.rowCount(); ++row) {
            QCOMPARE(d.rowAt(row).typeClass, std::uint8_t{Video});
        }
        QVERIFY(d.filterShown());
        QCOMPARE(d.filterText(), Row(RowShowingOnly) + " Video (" + Row(RowFiles) + "2)");
        // The map shows what the list shows; the summary keeps every class.
        QVERIFY(d.waitForMap());
        QVERIFY(!d.map()->tileOf(iso).has_value());
        QVERIFY(d.tileOfRow(0).has_value());
        QCOMPARE(d.summaryBar()->totals().size(), std::size_t{3});
        // In the window's language.
        d.chooseLanguage(LangGerman);
        QCOMPARE(d.filterText(),
                 Row(RowShowingOnly, LangGerman) + " Video (" + Row(RowFiles, LangGerman) + "2)");
        d.chooseLanguage(LangEnglish);

        // Sorted and thinned while filtered: both reach the whole list.
        d.choose(WindowDriver::Item::FileSize);
        d.sortAscending();
        d.clickRow(d.rowOf("d.mkv"));
        m_desktop.answers = {true};
        d.pressShiftDelete();
        QVERIFY(!QFile::exists(m_root + "/b/d.mkv"));
        QCOMPARE(d.rowCount(), 1);
        QVERIFY(d.waitForMap());
        QCOMPARE(d.filterText(), Row(RowShowingOnly) + " Video (" + Row(RowFiles) + "1)");

        // Another click on the class, or Show all, shows every file again.
        d.clickSummaryPart(Video);
        QVERIFY(!d.filterShown());
        QCOMPARE(d.rowCount(), 4);
        d.clickSummaryPart(Executable);
        QCOMPARE(d.rowCount(), 2);
        d.clickShowAll();
        QVERIFY(!d.filterShown());
        QCOMPARE(d.rowCount(), 4);
        QCOMPARE(d.rowOf("d.mkv"), -1);
        for (int row = 1; row < d.rowCount(); ++row) {
            QVERIFY(d.rowAt(row - 1).size <= d.rowAt(row).size);
        }
        QVERIFY(d.waitForMap());
        QVERIFY(d.map()->tileOf(iso).has_value());
    }

    void everyClassHasANameInEveryLanguage() {
        for (int lang = 0; lang < LanguageCount; ++lang) {
            for (int typeClass = 0; typeClass < TypeClassCount; ++typeClass) {
                QVERIFY(!TypeClassName(typeClass, lang).empty());
            }
            QVERIFY(TypeClassName(TypeClassCount, lang).empty());
        }
    }

    void aNewSearchIsDrawnAfresh() {
        TMainForm w({}, services());
        WindowDriver d(w);
        searchWithMap(d, m_root);
        d.clickMap(centre(*d.tileOfRow(d.rowOf("big.mkv"))));
        QAccessibleInterface* map = QAccessible::queryAccessibleInterface(d.map()->canvas());
        QCOMPARE(map->childCount(), 1);
        d.doubleClickMap(centre(*d.tileOfRow(d.rowOf("big.mkv"))));
        QVERIFY(!d.map()->zoom().empty());
        // Another folder: the zoom into the old list is gone, no old file is heard, and the
        // new files are drawn.
        QVERIFY(d.search(m_root + "/b", "1"));
        QVERIFY(d.waitForMap());
        QCOMPARE(d.map()->zoom(), std::string());
        QCOMPARE(map->childCount(), 0);
        QCOMPARE(d.rowCount(), 2);
        for (int row = 0; row < d.rowCount(); ++row) {
            QVERIFY(d.tileOfRow(row).has_value());
        }
    }
};

QTEST_MAIN(MapTest)
#include "MapTest.moc"
