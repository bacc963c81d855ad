// The window as a screen reader meets it, offscreen through Qt's accessibility interfaces: a
// row's details as its description, the status bar's texts, the end of a search said unasked,
// and the row's own buttons and menu reached from the keyboard.

#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "TextFormat.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

namespace {

using Text = WindowDriver::Text;

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeDesktop m_desktop;
    std::atomic<int> m_allow{INT_MAX};

    TMainForm::Services services() {
        TMainForm::Services s = m_desktop.services();
        s.adjustScan = [this](ScanOptions& o) {
            auto seen = std::make_shared<std::atomic<int>>(0);
            o.findExtensionIcon = [this, seen](const std::string&) {
                const int n = ++*seen;
                while (n > m_allow.load()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return std::int32_t{-1};
            };
        };
        return s;
    }

    // Files of 1 to 4 MiB: a video, one of no known type, a hidden library and an image.
    QString fixture() {
        const QString root = m_dir.path() + "/tree";
        QDir().mkpath(root + "/sub");
        Sized(root + "/a.mkv", 3 * MiB);
        Sized(root + "/sub/data.xyz", 2 * MiB);
        Sized(root + "/.d.dll", 4 * MiB);
        Sized(root + "/e.iso", 1 * MiB);
        return root;
    }

    // What the details panel shows for the current row, read the way a sighted user reads it.
    static QString panelDetails(const WindowDriver& d, int lang) {
        QStringList set;
        for (Text t : {Text::ReadOnly, Text::Hidden, Text::Archival, Text::System}) {
            if (d.label(t)->isEnabled()) {
                set << d.text(t);
            }
        }
        if (set.isEmpty()) {
            set << Row(RowAttributesNone, lang);
        }
        return Row(RowSizeOnDisk, lang) + " " + d.details().sizeOnDisk.trimmed() + ", " +
               Row(RowCreated, lang) + " " + d.text(Text::DateOfCreate) + ", " +
               Row(RowModified, lang) + " " + d.text(Text::DateOfModified) + ", " +
               Row(RowAccessed, lang) + " " + d.text(Text::DateOfAccessed) + ", " +
               Row(RowAttributes, lang) + ": " + set.join(", ");
    }

    static QAccessibleInterface* cell(const WindowDriver& d, int row) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.listView());
        return list != nullptr && list->tableInterface() != nullptr
                   ? list->tableInterface()->cellAt(row, 0)
                   : nullptr;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // Every widget a reader reports as focusable has a name in the language chosen: also the
    // text fields inside the editable boxes and the settings pages, whose focus goes elsewhere;
    // a box's text field is named by the box's label (on Linux Qt names the box itself by its
    // value, and its label by a relation).
    void everyWidgetAReaderCanFocusHasAName() {
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (int lang :
             {LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish, LangEnglish}) {
            d.chooseLanguage(lang);
            for (QWidget* control : w.findChildren<QWidget*>()) {
                if (!control->isVisibleTo(&w) || control->focusPolicy() == Qt::NoFocus) {
                    continue;
                }
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
                QVERIFY(a != nullptr);
                const QString what =
                    QString("%1 in language %2").arg(control->metaObject()->className()).arg(lang);
                QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what));
            }
            QCOMPARE(
                QAccessible::queryAccessibleInterface(d.box(WindowDriver::Box::Path)->lineEdit())
                    ->text(QAccessible::Name),
                d.text(Text::PathForSearch).trimmed().chopped(1));
            QVERIFY(
                QAccessible::queryAccessibleInterface(d.box(WindowDriver::Box::MinSize)->lineEdit())
                    ->text(QAccessible::Name)
                    .startsWith(d.text(Text::MinimumSize).trimmed().chopped(1)));
        }
    }

    // A row's description is what the details panel shows for it, in the language chosen; a
    // file gone since the search says so instead of attributes.
    void aRowsDescriptionHoldsItsDetails() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, root, "1"));
        QCOMPARE(d.rowCount(), 4);
        for (int lang : {LangEnglish, LangGerman, LangRussian, LangPolish}) {
            d.chooseLanguage(lang);
            for (int r = 0; r < d.rowCount(); ++r) {
                d.moveToRow(r);
                QAccessibleInterface* a = cell(d, r);
                QVERIFY(a != nullptr);
                QCOMPARE(a->text(QAccessible::Description), panelDetails(d, lang));
            }
        }
        const int hidden = d.rowOf(".d.dll");
        QVERIFY(
            cell(d, hidden)->text(QAccessible::Description).endsWith(Row(RowHidden, LangPolish)));
        const int gone = d.rowOf("e.iso");
        QVERIFY(QFile::remove(root + "/e.iso"));
        QVERIFY(cell(d, gone)
                    ->text(QAccessible::Description)
                    .endsWith(", " + Row(RowFileGone, LangPolish)));
        d.chooseLanguage(LangEnglish);
    }

    // Each text of the status bar is a label that reads what it shows, whole where the bar
    // cuts it short, during a search and after it, and in the language chosen.
    void theStatusBarReadsWhatItShows() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.statusBar());
        QVERIFY(bar != nullptr);
        const auto check = [&](QLabel* label) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
            QVERIFY(a != nullptr);
            QCOMPARE(a->role(), QAccessible::StaticText);
            QVERIFY2(bar->indexOfChild(a) >= 0, qPrintable(label->text()));
            QVERIFY(!label->text().isEmpty());
            QCOMPARE(a->text(QAccessible::Name), label->text());
        };
        // Mid-way: the state, the count, the total and the folder being read.
        m_allow = 1;
        d.typeFolder(root);
        d.typeMinSize("1");
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.pressStartStop();
        QTRY_VERIFY_WITH_TIMEOUT(!d.statusFolder().isEmpty(), 20000);
        for (int lang : {LangGerman, LangEnglish}) {
            d.chooseLanguage(lang);
            for (int panel = 0; panel < 3; ++panel) {
                check(d.statusPanel(panel));
            }
            check(d.statusFolderLabel());
            QVERIFY(d.status(0).startsWith(Row(RowSearching, lang)));
        }
        m_allow = INT_MAX;
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        for (int lang : {LangUkrainian, LangEnglish}) {
            d.chooseLanguage(lang);
            for (int panel = 0; panel < 3; ++panel) {
                check(d.statusPanel(panel));
            }
        }
    }

    // The end of a search is said unasked, with the count and the total the balloon gives: a
    // notification in the status bar that starts showing with that text (AT-SPI readers speak
    // it then; the showing event itself is heard in x11_screen_reader, as offscreen Qt has no
    // accessibility bridge to send events to), hidden while a search runs, after Stop as well.
    void theEndOfASearchIsAnnounced() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto notification = [&w]() -> QAccessibleInterface* {
            QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w.statusBar());
            for (int i = 0; bar != nullptr && i < bar->childCount(); ++i) {
                QAccessibleInterface* child = bar->child(i);
                if (child != nullptr && child->role() == QAccessible::Notification) {
                    return child;
                }
            }
            return nullptr;
        };
        const auto said = [&]() -> QString {
            QAccessibleInterface* a = notification();
            return a != nullptr && !a->state().invisible ? a->text(QAccessible::Name) : QString();
        };
        QCOMPARE(said(), QString()); // nothing before a search
        QVERIFY(SearchTo(w, root, "1"));
        // Not at once: the burst of events that ends a search would bury it.
        QCOMPARE(said(), QString());
        QTRY_COMPARE(said(),
                     Row(RowSearchCompleted) + ". " +
                         QString::fromUtf8(BalloonText(4, 10 * MiB, LangEnglish, d.locale())));

        // Stopped mid-way, in Russian: said as stopped, with what was found.
        d.chooseLanguage(LangRussian);
        m_allow = 1;
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.pressStartStop();
        QTRY_VERIFY_WITH_TIMEOUT(!d.statusFolder().isEmpty(), 20000);
        QCOMPARE(said(), QString()); // nothing while it runs
        d.pressStartStop();
        m_allow = INT_MAX;
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        QTRY_VERIFY2(said().startsWith(Row(RowSearchStopped, LangRussian) + ". " +
                                       Row(RowFound, LangRussian)),
                     qPrintable(said()));
        d.chooseLanguage(LangEnglish);
    }

    // What a mouse does on a row, from the keyboard: Shift+F10 and the menu key open the
    // current row's menu, which holds the row's buttons (properties, and the web search for a
    // file of no known type); the row with the keyboard focus is framed.
    void theRowsButtonsAndMenuAreReachedByKeyboard() {
        const QString root = fixture();
        TMainForm w({}, services());
        WindowDriver d(w);
        d.setSearchEngine("https://search.example");
        QVERIFY(SearchTo(w, root, "1"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int unknown = d.rowOf("data.xyz");
        const int video = d.rowOf("a.mkv");
        const auto items = [](const QMenu* menu) {
            QStringList texts;
            for (const QAction* a : menu->actions()) {
                texts << a->text();
            }
            return texts;
        };
        struct Case {
            const char* name;
            int row;
            bool webSearch;
        };
        for (const Case& c : {Case{"no known type", unknown, true}, Case{"video", video, false}}) {
            d.listView()->setFocus();
            d.moveToRow(c.row);
            QTest::keyClick(d.listView(), Qt::Key_F10, Qt::ShiftModifier);
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY2(menu != nullptr, c.name);
            const QStringList texts = items(menu);
            menu->close();
            QVERIFY2(texts.contains(Row(RowMenuProperties)), c.name);
            QCOMPARE(texts.contains(Row(RowMenuWebSearch)), c.webSearch);
            QMenu* byMenuKey = d.pressMenuKey();
            QVERIFY2(byMenuKey != nullptr, c.name);
            QCOMPARE(items(byMenuKey), texts);
            byMenuKey->close();
        }
        // The web search item does what the row's button does.
        const std::unique_ptr<QMenu> menu = d.rowMenu(unknown);
        for (QAction* a : menu->actions()) {
            if (a->text() == Row(RowMenuWebSearch)) {
                a->trigger();
            }
        }
        QCOMPARE(m_desktop.opened,
                 QList<QUrl>{QUrl("https://search.example/search?q=filetype: .xyz")});
        // The focused row is framed, selected or not.
        for (QStyle::State selected : {QStyle::State_None, QStyle::State_Selected}) {
            QVERIFY(d.paintedRow(video, 400, std::nullopt, selected) !=
                    d.paintedRow(video, 400, std::nullopt, selected | QStyle::State_HasFocus));
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
