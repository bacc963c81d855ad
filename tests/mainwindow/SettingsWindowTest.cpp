// The window's settings: the controls loaded from the store at start and stored on close.

#include "DarkPalette.h"
#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "ListShowsARow.h"
#include "QuietServices.h"
#include "ReadableColours.h"
#include "SettingsPersistence.h"
#include "UnitAbout.h"
#include "UnitExport.h"
#include "UnitMain.h"
#include "UnitSettings.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <utility>

namespace {

using Box = WindowDriver::Box;
using Item = WindowDriver::Item;
using Menu = WindowDriver::Menu;
using Option = WindowDriver::Option;

// The best contrast between what `label` draws for its text and what lies under it, as the
// dialog shows it: the dialog drawn with the label's text and without it, pixel by pixel.
// 0 when the text draws nothing.
double TextContrastOf(QWidget* dialog, QLabel* label) {
    // Grabs the dialog once with the label's text drawn. The text, geometry and both size limits
    // are saved first, so the label can be put back exactly after the second, textless grab.
    const QImage with = dialog->grab().toImage();
    const QString text = label->text();
    const QRect before = label->geometry();
    const QSize least = label->minimumSize();
    const QSize most = label->maximumSize();
    // Pinning the label to its current size stops the layout from shrinking it once the text is
    // gone. Without this, the two grabs would differ by layout shifts as well as by ink.
    label->setFixedSize(label->size()); // the same place without its text
    label->setText(QString());
    // Layout changes arrive as posted events. Sending them now makes the next grab show the dialog
    // as laid out without the text.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage without = dialog->grab().toImage();
    // If the label still moved or resized, a pixel compare would measure displaced widgets rather
    // than text, so this case returns 0 below.
    const bool kept = label->geometry() == before;
    label->setText(text);
    // Setting both limits back undoes the fixed size set above. This must happen before the next
    // label is measured, or the dialog would keep a frozen label.
    label->setMinimumSize(least);
    label->setMaximumSize(most);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // 0 stands for a label that could not be measured, so it cannot pass any positive contrast
    // threshold the caller checks.
    if (!kept || with.size() != without.size()) {
        return 0;
    }
    // Only the label's own rectangle is scanned, mapped into dialog coordinates and clipped to the
    // grabbed image. A label reaching past the image is measured on its visible part.
    const QRect area = QRect(label->mapTo(dialog, QPoint()), label->size()) & with.rect();
    double best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor ink = with.pixelColor(x, y);
            const QColor ground = without.pixelColor(x, y);
            // Pixels that match in both grabs belong to the ground. Each changed pixel pairs the
            // drawn ink with what lay under it. Only the highest ratio is kept, so the faint
            // antialiased edge pixels cannot lower the result.
            if (ink != ground) {
                best = std::max(best, ContrastRatio(ink, ground));
            }
        }
    }
    return best;
}

} // namespace

// Every window here is built from services(), and every Registry is opened on folder(), so all the
// settings files live under the temporary directory. Each test slot starts with that folder
// removed.
class SettingsWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Records the questions the window asks and supplies their answers. init() clears both and
    // empties the mounted volumes before each slot.
    FakeDesktop m_desktop; // no volumes

    // The settings folder inside the temporary directory. It need not exist; init() deletes it, so
    // every slot begins as a first run.
    std::string folder() const { return (m_dir.path() + "/brontelix").toStdString(); }

    // Returns a copy, so a test that needs more hooks (trayAvailable, adjustScan) can change its
    // own copy without touching the fake desktop.
    TMainForm::Services services() {
        TMainForm::Services s = m_desktop.services();
        s.settingsFolder = folder();
        return s;
    }

private slots:
    // QtTest calls init() before every slot. Removing the folder and clearing the recorded
    // questions keeps one slot's files and answers out of the next.
    void init() {
        QDir(QString::fromStdString(folder())).removeRecursively();
        m_desktop.clear();
        m_desktop.mounted.clear();
    }

    // The first window finds no store and opens with the defaults. What is changed inside the
    // block is stored when it closes, and the second window, on the same folder, must read all of
    // it back.
    void firstRunOpensAt100AndTheNextStartGetsWhatWasLeft() {
        {
            TMainForm w({}, services());
            WindowDriver d(w);
            QCOMPARE(w.pos(), QPoint(100, 100));
            QCOMPARE(w.size(), QSize(800, 585)); // the size the defaults store
            QVERIFY(!d.settingsUnavailable());
            w.show();
            d.setOption(Option::Analysis, true);
            QVERIFY(!d.optionOn(Option::OneFileSystem));
            d.setOption(Option::OneFileSystem, true);
            d.typeMinSize("2.5");
            d.pick(Box::ModifiedPeriod, 3);
            // Chosen last among the options, so the stored language and the menu's checked item
            // are both checked on the next start.
            d.chooseLanguage(LangPolish);
            w.move(140, 120);
            w.close();
        }
        // The first window was closed and destroyed at the end of the block, so this one reads
        // only what that close wrote.
        TMainForm again({}, services());
        WindowDriver dAgain(again);
        QVERIFY(dAgain.optionOn(Option::Analysis));
        QVERIFY(dAgain.settings().Analyze);
        QVERIFY(dAgain.optionOn(Option::OneFileSystem));
        QVERIFY(dAgain.settings().OneFileSystem);
        // The typed size matches no entry in the box, so the index is -1 while the text "2.5" is
        // kept as typed.
        QCOMPARE(dAgain.box(Box::MinSize)->currentIndex(), -1);
        QCOMPARE(dAgain.box(Box::MinSize)->currentText(), QString("2.5"));
        QCOMPARE(dAgain.box(Box::ModifiedPeriod)->currentIndex(), 3);
        QCOMPARE(dAgain.settings().Lang, int(LangPolish));
        QVERIFY(dAgain.languageItem(LangPolish)->isChecked());
        QCOMPARE(again.pos(), QPoint(140, 120));
        // Neither start asked anything, because the store was writable throughout.
        QVERIFY(m_desktop.questions.isEmpty());
    }

    // The language menu lists every language once, by a caption that no language changes.
    void languageMenuKeepsItsFixedCaptionsInTheirOrder() {
        // The captions in menu order, each paired with the language id that its action's data must
        // carry.
        const std::pair<const char*, int> expected[] = {
            {"&Belorussian (Беларуская)", LangBelarusian},
            {"&English", LangEnglish},
            {"&German (Deutsch)", LangGerman},
            {"&Polish (Polski)", LangPolish},
            {"&Russian (Русский)", LangRussian},
            {"&Ukrainian (Українська)", LangUkrainian},
        };
        TMainForm w({}, services());
        WindowDriver d(w);
        // The menu is checked after switching to English and again after German, which shows that
        // the captions do not follow the interface language.
        for (int lang : {LangEnglish, LangGerman}) {
            d.chooseLanguage(lang);
            const QList<QAction*> items = d.menu(Menu::Language)->actions();
            QCOMPARE(items.size(), qsizetype(std::size(expected)));
            for (std::size_t i = 0; i < std::size(expected); ++i) {
                QCOMPARE(items[qsizetype(i)]->text(), QString::fromUtf8(expected[i].first));
                QCOMPARE(items[qsizetype(i)]->data().toInt(), expected[i].second);
                // languageItem must return the very action that sits in the menu, not just one
                // with the same text.
                QCOMPARE(d.languageItem(expected[i].second), items[qsizetype(i)]);
            }
        }
    }

    // The path box offers the home folder and the folders searched last (newest first, each
    // once), and the next start opens on the last one unless the command line names another.
    void searchedFoldersAreOfferedAndTheLastComesBack() {
        const QString a = m_dir.path() + "/searched-a";
        const QString b = m_dir.path() + "/searched-b";
        // Both folders must exist, because searching a missing folder is not remembered (checked
        // below).
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        {
            TMainForm w({}, services());
            WindowDriver d(w);
            QVERIFY(d.box(Box::Path)->findText(QDir::homePath()) >= 0);
            // Searching a, then b, then a again must leave a once and newest, so RecentFolders
            // ends as {a, b} rather than {a, b, a}.
            for (const QString& folder : {a, b, a}) {
                QVERIFY(SearchTo(w, folder, "1"));
                QCOMPARE(d.folderText(), folder);
            }
            QCOMPARE(d.settings().RecentFolders,
                     (std::vector<std::string>{a.toStdString(), b.toStdString()}));
            QCOMPARE(d.box(Box::Path)->findText(a), d.box(Box::Path)->count() - 2);
            // A folder that cannot be searched is not remembered.
            d.typeFolder(m_dir.path() + "/missing");
            // The search of a missing folder is started but fails, and RecentFolders stays at its
            // two entries.
            d.pressStartStop();
            QCOMPARE(d.settings().RecentFolders.size(), std::size_t{2});
            // Shown and then closed, so the settings, the last folder among them, are written for
            // the next start.
            w.show();
            w.close();
        }
        TMainForm again({}, services());
        WindowDriver dAgain(again);
        // With no folder on the command line, the next start opens on the newest remembered
        // folder, a.
        QCOMPARE(dAgain.folderText(), a);
        QVERIFY(dAgain.box(Box::Path)->findText(b) >= 0);
        // The first argument stands for the program itself; the second names a folder, which wins
        // over the remembered one.
        TMainForm named({"/path", b}, services());
        QCOMPARE(WindowDriver(named).folderText(), b);
    }

    void aFileThatDoesNotParseIsKeptAsideAndTheDefaultsStored() {
        const QString dir = QString::fromStdString(folder());
        QVERIFY(QDir().mkpath(dir));
        {
            // A store file that cannot be parsed as a settings file.
            QFile f(dir + "/user.reg");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a hive\n");
        }
        TMainForm w({}, services());
        WindowDriver d(w);
        // The default position shows that the window started from the defaults rather than
        // failing.
        QCOMPARE(w.pos(), QPoint(100, 100));
        // The bad file is kept aside under one name beginning "user.reg.bad-", with its bytes
        // unchanged.
        const QStringList aside = QDir(dir).entryList({"user.reg.bad-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir + "/" + aside[0]);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("not a hive\n"));
        // A fresh Registry on the folder now loads, so the defaults were written where the bad
        // file was.
        Registry store(folder());
        QCOMPARE(store.state(), Registry::State::Loaded);
    }

    // A session checkpoint (or a logout then cancelled) stores the settings and ends nothing:
    // the search runs on, Stop stops it, the dialog and the close still store.
    void sessionCheckpointStoresAndEndsNothing() {
        const QString root = m_dir.path() + "/checkpoint";
        QVERIFY(QDir().mkpath(root + "/a") && QDir().mkpath(root + "/b"));
        // Two files in two folders. The walk reaches one before the other, so one of them can be
        // held back.
        Sized(root + "/a/one.bin", 2 * MiB);
        Sized(root + "/b/two.bin", 2 * MiB);
        // allow = 1 lets the first found file through. The second one waits inside
        // findExtensionIcon, which keeps the search running until allow rises.
        std::atomic<int> allow{1};
        // The custom deleter sets allow to INT_MAX whenever the test leaves, a failed check
        // included. A walk still waiting on the atomic is then let go instead of looping on a
        // counter that no longer changes.
        const std::unique_ptr<std::atomic<int>, void (*)(std::atomic<int>*)> release(
            &allow, [](std::atomic<int>* a) { *a = INT_MAX; });
        TMainForm::Services s = services();
        // FilesBeyondWait makes a new counter for each search it adjusts, so only this search's
        // files count toward allow.
        s.adjustScan = FilesBeyondWait(allow);
        TMainForm w({}, s);
        WindowDriver d(w);
        w.show();
        d.setOption(Option::Analysis, true);
        QSignalSpy started(&w, &TMainForm::searchStarted);
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.typeFolder(root);
        d.typeMinSize("1");
        d.pressStartStop();
        QVERIFY(d.searching());

        // The store is then opened separately from disk, so the check proves that the save reached
        // the file while the search was still held.
        d.sessionAsksToSave(); // what the session manager's request calls
        {
            Registry store(folder());
            QVERIFY(store.OpenKey(kBrontelixKey, false));
            QVERIFY(store.ReadBool("Analyze"));
        }
        QVERIFY(d.searching());
        QCOMPARE(d.startStopText(), Row(RowStopSearch));
        // After a save, Stop must still act as Stop. The spy must still count a single start.
        d.pressStartStop(); // Stop stops; it starts nothing new
        QVERIFY(!d.searching());
        QCOMPARE(started.count(), 1);
        // Raising allow frees the held file, so the stopped walk can end and emit searchFinished.
        // The signal may already have come, so the count is checked before waiting up to 10 s.
        allow = INT_MAX;
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        // Still one start: neither the save request nor Stop began another search.
        QCOMPARE(started.count(), 1);

        // The dialog's store and the close still reach the file.
        DialogSettings dialog;
        dialog.styleHotSettings = 2;
        dialog.showIconInTray = true;
        // The dialog's values are written through the window's own store and settings.
        QVERIFY(StoreDialogSettings(d.settingsStore(), d.editSettings(), dialog));
        // Turned off after that write, so reading false below shows that the close wrote the
        // settings again.
        d.setOption(Option::Analysis, false);
        w.close();
        Registry store(folder());
        QVERIFY(store.OpenKey(kBrontelixKey, false));
        QVERIFY(!store.ReadBool("Analyze"));
        // The dialog's style value is still 2 after the close, so the close's write kept what the
        // dialog had stored.
        QCOMPARE(store.ReadInteger("StyleHotSettings"), 2);
    }

    // Numbers in the store that parse but that the window cannot take: each gives a window that
    // lies on the screen, no larger than it, paints its rows, and keeps the file's other values.
    void hostileNumbersInTheStoreGiveAUsableWindow_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("stored");
        // Each row overwrites one key of an otherwise default store: sizes past 16 bits, the int
        // limits, a negative width, places on no screen, a huge size column, and period indexes
        // outside 0..5.
        QTest::newRow("a width of 65536") << "SizeX" << 0x10000;
        QTest::newRow("the largest width") << "SizeX" << 0x7fffffff;
        QTest::newRow("a negative width") << "SizeX" << -1;
        QTest::newRow("a height of 65536") << "SizeY" << 0x10000;
        QTest::newRow("a width beyond the screen") << "SizeX" << 16000;
        QTest::newRow("a place far right") << "PositionX" << 0x7fffffff;
        QTest::newRow("a place far up") << "PositionY" << int{INT32_MIN};
        QTest::newRow("a place on no screen") << "PositionX" << 30000;
        QTest::newRow("a size column of 2^31 - 1") << "PaddingForSize" << 0x7fffffff;
        QTest::newRow("a size column wider than the window") << "PaddingForSize" << 16000;
        QTest::newRow("a period of 6") << "CompareCreatedIndex" << 6;
        QTest::newRow("a period of -7") << "CompareAccessedIndex" << -7;
    }
    void hostileNumbersInTheStoreGiveAUsableWindow() {
        QFETCH(QString, value);
        QFETCH(int, stored);
        const QString files = m_dir.path() + "/hostile-files";
        QVERIFY(QDir().mkpath(files));
        // One file above the minimum size, so the search yields exactly one row to paint.
        Sized(files + "/big.bin", 2 * MiB);
        {
            Registry store(folder());
            // German, Analyze and PositionY 50 are the values the one bad number must not disturb
            // in the rest of the file.
            QVERIFY(WriteDefaultSettings(store, LangGerman));
            store.WriteBool("Analyze", true);
            store.WriteInteger("PositionY", 50);
            store.WriteInteger(value.toStdString(), stored);
            // Flushed, and the Registry closed when the block ends, before the window opens its
            // own store on the same folder.
            store.Flush();
        }
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(d.optionOn(Option::Analysis)); // the rest of the file is kept
        QCOMPARE(d.settings().Lang, int(LangGerman));
        // When PositionY is the bad value, y may be moved onto the screen, so 50 is expected only
        // for the other keys.
        if (value != "PositionY") {
            QCOMPARE(w.y(), 50);
        }
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY2(w.width() <= screen.width() && w.height() <= screen.height(),
                 qPrintable(QString("%1x%2").arg(w.width()).arg(w.height())));
        // A strip 32 pixels high, starting at the window's top-left corner and as wide as the
        // window, must overlap the screen's available area.
        QVERIFY2(screen.intersects(QRect(w.pos(), QSize(w.width(), 32))),
                 qPrintable(QString("%1,%2").arg(w.x()).arg(w.y())));
        // However large or negative the stored width, the size column ends between 0 and 16384.
        QVERIFY(d.settings().PaddingForSize >= 0 && d.settings().PaddingForSize <= 16384);
        for (QComboBox* period :
             {d.box(Box::CreatedPeriod), d.box(Box::ModifiedPeriod), d.box(Box::AccessedPeriod)}) {
            // Each period box must hold an index from 0 to 5, whatever index was stored.
            QVERIFY(period->currentIndex() >= 0 && period->currentIndex() <= 5);
        }
        QVERIFY(SearchTo(w, files, "1"));
        QCOMPARE(d.rowCount(), 1);
        // Grabbing forces a full paint, with an extreme size column or place in effect.
        QVERIFY(!w.grab().isNull());              // painted whole, the rows included
        (void)WindowDriver(w).paintedRow(0, 400); // a row alone, narrower than the size column
        // The file folder lies in the directory that every data row shares, so it is removed for
        // the next row.
        QDir(files).removeRecursively();
    }

    void closingMaximisedKeepsTheStoredPlace() {
        {
            TMainForm w({}, services());
            WindowDriver d(w);
            w.show();
            w.move(150, 160);
            // A normal close at 150,160 stores that place.
            w.close();
        }
        {
            TMainForm w({}, services());
            WindowDriver d(w);
            // Maximised and closed: Maximize is stored, but the normal place from the first run
            // must stay.
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
            w.close();
        }
        Registry store(folder());
        QVERIFY(store.OpenKey(kBrontelixKey, false));
        QVERIFY(store.ReadBool("Maximize"));
        // 150 shows that the maximised geometry did not replace the stored normal place.
        QCOMPARE(store.ReadInteger("PositionX"), 150);
        TMainForm w({}, services());
        WindowDriver d(w);
        // The next start opens maximised again.
        QVERIFY(w.windowState() & Qt::WindowMaximized);
    }

    void closingWhileHiddenToTheTrayKeepsItMaximised() {
        QPoint place;
        {
            TMainForm::Services s = services();
            // With a tray and MinimizeToTray, minimising hides the window, which is the case under
            // test.
            s.trayAvailable = true;
            TMainForm w({}, s);
            WindowDriver d(w);
            QVERIFY(d.hasTrayIcon());
            d.editSettings().MinimizeToTray = true;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            place = w.pos();
            QVERIFY(place.x() > 0); // else it could not be told from the maximised place
            w.showMaximized();
            QTRY_VERIFY(w.isMaximized());
            // Minimising to the tray hides the window completely, hence the wait for it to stop
            // being visible.
            w.showMinimized();
            QTRY_VERIFY(!w.isVisible());
            // Window managers drop the maximised flag of a window they iconify.
            w.setWindowState(Qt::WindowMinimized);
            // Closed while hidden and with only the minimised flag set; the stored state must
            // still be maximised.
            w.close();
        }
        Registry store(folder());
        QVERIFY(store.OpenKey(kBrontelixKey, false));
        QVERIFY(store.ReadBool("Maximize"));
        // The normal place from before maximising is kept, not a maximised or minimised geometry.
        QCOMPARE(store.ReadInteger("PositionX"), place.x());
    }

    void defaultsThatCannotBeStoredAskAndNoSavesNothing() {
        // The store's folder is a file: nothing can be read or written.
        QFile blocker(QString::fromStdString(folder()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // With the folder path taken by a file, the window marks its settings unavailable, asks
        // nothing and stores nothing.
        TMainForm unavailable({}, services());
        QVERIFY(WindowDriver(unavailable).settingsUnavailable()); // nothing asked, nothing stored
        QVERIFY(m_desktop.questions.isEmpty());
        unavailable.close();
        // Removes the blocking file, so the folder can be created below.
        QFile::remove(QString::fromStdString(folder()));

        // A store that reads but cannot write (a full disk): the defaults cannot be stored.
        const QByteArray old = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Brontelix]\n"
                               "\"Lang\"=dword:00000001\n";
        QVERIFY(QDir().mkpath(QString::fromStdString(folder())));
        const QString file = QString::fromStdString(folder()) + "/user.reg";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // The same store is tried twice: once answering No to the question and once Yes.
        for (const bool goOn : {false, true}) {
            m_desktop.questions.clear();
            m_desktop.answerWhenNoneLeft = goOn;
            rlimit saved{};
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default.
            // Ignoring it turns such a write into a failed write.
            std::signal(SIGXFSZ, SIG_IGN);
            // A 100-byte soft limit; the hard limit is kept so that the saved limit can be set
            // back.
            const rlimit tight{100, saved.rlim_max};
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
            // The limit applies only while the window is built and tries to store its defaults. It
            // is lifted right after, so a Yes answer can save on close.
            auto w = std::make_unique<TMainForm>(QStringList{}, services());
            WindowDriver d(*w);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
            // Exactly one question, whose text joins the two row texts.
            QCOMPARE(m_desktop.questionTexts(),
                     QStringList{Row(RowNoRegistryAccess) + ": " + Row(RowSettingsLoadingError)});
            // A change to the settings, so a saving close would rewrite the file.
            d.setOption(Option::Analysis, true);
            w->close(); // No: nothing is saved; Yes: saved as usual
            // Destroying the window ends anything done on close before the file is read back.
            w.reset();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // No leaves the old bytes in place; Yes rewrites the file.
            QCOMPARE(f.readAll() == old, !goOn);
        }
    }

    void settingsDialogStoresOnEveryClose() {
        Registry store(folder());
        QVERIFY(WriteDefaultSettings(store, LangGerman));
        // This path lies below user.reg, which is a file, so the store cannot be created there.
        Registry unavailable(folder() + "/user.reg/below-a-file");
        QVERIFY(!unavailable.available());
        // Each case names the store the dialog gets and whether the values should reach the
        // settings.
        struct Case {
            const char* name;
            Registry* store;
            bool stored;
        } cases[] = {{"with the store", &store, true},
                     {"a store that fails", &unavailable, false},
                     {"without a store", nullptr, true}};
        for (const Case& c : cases) {
            TSettings settings;
            settings.Lang = LangGerman;
            QStringList messages;
            TSettingsForm dialog(
                settings, c.store,
                [&messages](const QString& text, const QString& caption, QMessageBox::Icon) {
                    messages << caption + ": " + text;
                });
            // Three style names, each matching StyleName for German.
            QCOMPARE(dialog.ComboBoxStyleHotSettings->count(), 3);
            for (int k = 0; k < 3; ++k) {
                QCOMPARE(dialog.ComboBoxStyleHotSettings->itemText(k),
                         QString::fromUtf8(StyleName(k, LangGerman).data()));
            }
            QVERIFY(dialog.ButtonActivateIntegration->isEnabled());
            // Index 1 is what a default TSettings gives, so an unstored case must still read 1
            // afterwards.
            QCOMPARE(dialog.ComboBoxStyleHotSettings->currentIndex(), 1);
            dialog.show();
            dialog.CheckBoxMinimizeToTray->setChecked(true);
            dialog.CheckBoxShowIconInTray->setChecked(false);
            dialog.ComboBoxStyleHotSettings->setCurrentIndex(2);
            // Escape closes the dialog, and each close is when the dialog stores.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY2(!dialog.isVisible(), c.name);
            // With a failing store the settings keep their old values and one German error message
            // is shown. With no store at all, the values are still taken.
            QCOMPARE(settings.MinimizeToTray, c.stored);
            QCOMPARE(settings.ShowIconInTray, !c.stored);
            QCOMPARE(settings.StyleHotSettings, c.stored ? 2 : 1);
            QCOMPARE(messages.isEmpty(), c.stored);
            if (!c.stored) {
                QCOMPARE(
                    messages,
                    QStringList{
                        QString::fromUtf8(LanguageText(RowError, LangGerman).data()) + ": " +
                        QString::fromUtf8(LanguageText(RowNoRegistryAccess, LangGerman).data())});
            }
        }
        // Only the first case writes into folder(), so the file must hold its three values.
        Registry reread(folder());
        QVERIFY(reread.OpenKey(kBrontelixKey, false));
        QVERIFY(reread.ReadBool("MinimizeToTray"));
        QVERIFY(!reread.ReadBool("ShowIconInTray"));
        QCOMPARE(reread.ReadInteger("StyleHotSettings"), 2);
        // The window's menu item opens it.
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.item(Item::Settings)->isEnabled());
    }

    // The page "Search" edits the list of what is left out: a typed pattern (Enter adds it), a
    // picked folder (escaped, once only), a removal; closing stores the list.
    void settingsDialogEditsTheExcludedFolders() {
        Registry store(folder());
        // The store holds English defaults, but the captions must follow settings.Lang, which is
        // Polish.
        QVERIFY(WriteDefaultSettings(store, LangEnglish));
        TSettings settings;
        settings.Lang = LangPolish;
        settings.ExcludedFolders = {"node_modules", "old"};
        TSettingsForm dialog(settings, &store,
                             [](const QString&, const QString&, QMessageBox::Icon) {});
        const auto polish = [](int row) {
            return QString::fromUtf8(LanguageText(row, LangPolish).data());
        };
        QCOMPARE(dialog.PageControlSettings->count(), 2);
        QCOMPARE(dialog.PageControlSettings->tabText(1), polish(RowSettingsPageSearch));
        QCOMPARE(dialog.LabelExcludedFolders->text(), polish(RowExcludedFolders));
        QCOMPARE(dialog.ButtonAddExclude->text(), polish(RowAdd));
        QCOMPARE(dialog.ButtonRemoveExclude->text(), polish(RowRemove));
        QCOMPARE(dialog.ListBoxExcludedFolders->count(), 2);
        dialog.show();
        dialog.PageControlSettings->setCurrentIndex(1);
        bool asked = false;
        // Any question asked sets the flag. Pressing Enter in the pattern edit must not press a
        // button that asks.
        dialog.AskYesNo = [&asked](const QString&, const QString&) { return asked = true; };
        dialog.EditExcludePattern->setFocus();
        QTest::keyClicks(dialog.EditExcludePattern, "*.tmp/");
        // Enter adds the typed pattern and empties the edit; the dialog stays open.
        QTest::keyClick(dialog.EditExcludePattern, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY(!asked); // Enter pressed no other button
        QVERIFY(dialog.EditExcludePattern->text().isEmpty());
        int picks = 0;
        // The picker returns the same folder twice and then an empty string, as if cancelled. The
        // second pick is a duplicate and the third adds nothing, so one line is added.
        dialog.PickFolder = [&picks] { return ++picks < 3 ? QString("/home/u/[x] cache") : ""; };
        for (int click = 0; click < 3; ++click) {
            QTest::mouseClick(dialog.ButtonAddExclude, Qt::LeftButton);
        }
        QCOMPARE(picks, 3);
        // The line just added is selected, which enables Remove. Clearing the selection disables
        // it again.
        QVERIFY(dialog.ButtonRemoveExclude->isEnabled()); // the added line is selected
        dialog.ListBoxExcludedFolders->clearSelection();
        QVERIFY(!dialog.ButtonRemoveExclude->isEnabled());
        // Selecting "old" and pressing Remove takes it out. That leaves the three lines checked
        // below.
        dialog.ListBoxExcludedFolders->findItems("old", Qt::MatchExactly)
            .front()
            ->setSelected(true);
        QVERIFY(dialog.ButtonRemoveExclude->isEnabled());
        QTest::mouseClick(dialog.ButtonRemoveExclude, Qt::LeftButton);
        // Every line, loaded or added, can be corrected in place.
        QCOMPARE(dialog.ListBoxExcludedFolders->count(), 3);
        for (int i = 0; i < dialog.ListBoxExcludedFolders->count(); ++i) {
            QVERIFY(dialog.ListBoxExcludedFolders->item(i)->flags() & Qt::ItemIsEditable);
        }
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        // Loaded lines come first, then added ones in their order. The picked folder's [ and ] are
        // escaped with backslashes, so they match literally.
        const std::vector<std::string> expected = {"node_modules", "*.tmp/",
                                                   "/home/u/\\[x\\] cache"};
        QCOMPARE(settings.ExcludedFolders, expected);
        Registry reread(folder());
        QVERIFY(reread.OpenKey(kBrontelixKey, false));
        // The list is stored as one string, each entry ending in a newline.
        QCOMPARE(reread.ReadString("ExcludedFolders"),
                 std::string("node_modules\n*.tmp/\n/home/u/\\[x\\] cache\n"));
    }

    // The window's box and the dialog's list reach the search: a folder left out by name, one
    // by its full path, the file system as the box says.
    void excludedFoldersAndOneFileSystemReachTheSearch() {
        QTemporaryDir tree;
        // Three folders, each holding one empty file.
        for (const char* file : {"a/f1", "b/f2", "c/f3"}) {
            QVERIFY(QDir(tree.path()).mkpath(QFileInfo(tree.filePath(file)).path()));
            QFile f(tree.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        std::optional<ScanOptions> seen;
        TMainForm::Services s = services();
        // Records a copy of the options the search was given, so the file-system flag can be
        // checked afterwards.
        s.adjustScan = [&seen](ScanOptions& o) { seen = o; };
        TMainForm w({}, s);
        WindowDriver d(w);
        // "a" is left out by name and b by its full path, escaped as a glob, so only c/f3 is
        // found.
        d.editSettings().ExcludedFolders = {"a", GlobEscaped(tree.filePath("b").toStdString())};
        d.setOption(Option::OneFileSystem, true);
        // Minimum size "0", so the empty files count.
        QVERIFY(SearchTo(w, tree.path(), "0"));
        QVERIFY(seen.has_value());
        QVERIFY(seen->oneFileSystem);
        QCOMPARE(d.rowCount(), 1);
    }

    void aboutBoxOpensTheWebsiteOnEnterAndClosesOnEscape() {
        QList<QUrl> opened;
        // The URL opener only records what it is asked to open.
        TAboutForm about(LangRussian, "www.brontelix.org",
                         [&opened](const QUrl& url) { opened << url; });
        QCOMPARE(about.windowTitle(),
                 QString::fromUtf8(LanguageText(RowAboutTitle, LangRussian).data()));
        QCOMPARE(about.ButtonClose->text(),
                 QString::fromUtf8(LanguageText(RowClose, LangRussian).data()));
        // The version label must read like "<name> 1.2.3 (build 45)".
        QVERIFY(QRegularExpression("^Brontelix [0-9]+\\.[0-9]+\\.[0-9]+ \\(build [0-9]+\\)$")
                    .match(about.LabelVersion->text())
                    .hasMatch());
        // The developer line: the year and the authors.
        QVERIFY(about.LabelDeveloper->text().contains("2026"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Centred on the screen.
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // A tolerance of 2 pixels (Manhattan distance) allows for rounding when halving odd sizes.
        QVERIFY2((about.frameGeometry().center() - centre).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2")
                                .arg(about.frameGeometry().center().x())
                                .arg(about.frameGeometry().center().y())));
        // Enter opens the website, with the https scheme added to the bare address, and leaves the
        // dialog open.
        QTest::keyClick(&about, Qt::Key_Return);
        QCOMPARE(opened, QList<QUrl>{QUrl("https://www.brontelix.org")});
        QVERIFY(about.isVisible());
        // Escape closes the dialog without opening anything.
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        // Enter on the focused Close button closes; it opens nothing.
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        about.ButtonClose->setFocus();
        // Enter on the focused Close button presses that button, so the dialog closes and the
        // opener list stays at one.
        QTest::keyClick(about.ButtonClose, Qt::Key_Return);
        QVERIFY(!about.isVisible());
        QCOMPARE(opened.size(), 1);
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(d.item(Item::About)->isEnabled());
    }
    // The Settings dialog has no default button: Enter presses only a focused button.
    void enterInTheSettingsDialogPressesOnlyTheFocusedButton() {
        TSettings settings;
        // No store, so the dialog's closes here store nothing anywhere.
        TSettingsForm dialog(settings, nullptr,
                             [](const QString&, const QString&, QMessageBox::Icon) {});
        QStringList asked;
        dialog.AskYesNo = [&asked](const QString& text, const QString&) {
            asked << text;
            return false;
        };
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Enter on a check box or a combo box must neither close the dialog nor press the
        // integration button, whose press asks a question.
        for (QWidget* focus : std::initializer_list<QWidget*>{dialog.CheckBoxUseSystemIcon,
                                                              dialog.ComboBoxStyleHotSettings}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            QVERIFY(asked.isEmpty());
            QVERIFY(dialog.isVisible());
        }
        // Focused, the integration button is pressed by Enter and asks exactly once.
        dialog.ButtonActivateIntegration->setFocus();
        QTest::keyClick(dialog.ButtonActivateIntegration, Qt::Key_Return);
        QCOMPARE(asked.size(), 1);
        dialog.close();
    }

    // Every text of the program's dialogs is readable with a dark palette and with the
    // default light one, on every page.
    void dialogTextsAreReadableOnDarkAndLightPalettes() {
        // The application palette is process-wide. It is saved so that it can be restored after
        // the loop.
        const QPalette original = QApplication::palette();
        const std::pair<const char*, QPalette> palettes[] = {
            {"light", QApplication::style()->standardPalette()}, {"dark", DarkPalette()}};
        for (const auto& [name, palette] : palettes) {
            QApplication::setPalette(palette);
            TSettings settings;
            TSettingsForm settingsForm(settings, nullptr,
                                       [](const QString&, const QString&, QMessageBox::Icon) {});
            // Each of the three dialogs is built after setPalette, so each starts with that
            // palette.
            TAboutForm about(LangEnglish, "www.brontelix.org", [](const QUrl&) {});
            const FoundFiles none;
            ExportInput base;
            // An empty result list is enough for the export dialog to open.
            base.files = &none;
            TExportForm exportForm(base, m_dir.path(),
                                   [](const QString&, const QString&, QMessageBox::Icon) {});
            for (QDialog* dialog :
                 std::initializer_list<QDialog*>{&settingsForm, &about, &exportForm}) {
                dialog->show();
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                // In a dialog with pages, each page is shown in turn, because labels on hidden
                // pages are not visible and would be skipped.
                QList<QTabWidget*> pageSets = dialog->findChildren<QTabWidget*>();
                const int pages = pageSets.isEmpty() ? 1 : pageSets.first()->count();
                int checked = 0;
                for (int page = 0; page < pages; ++page) {
                    if (!pageSets.isEmpty()) {
                        pageSets.first()->setCurrentIndex(page);
                    }
                    for (QLabel* label : dialog->findChildren<QLabel*>()) {
                        // Hidden, disabled or empty labels have no text to measure.
                        if (!label->isVisible() || !label->isEnabled() || label->text().isEmpty()) {
                            continue;
                        }
                        const double contrast = TextContrastOf(dialog, label);
                        const QString what = QString("%1, %2: \"%3\" at %4")
                                                 .arg(name, dialog->windowTitle(), label->text())
                                                 .arg(contrast);
                        QVERIFY2(contrast >= TextContrast, qPrintable(what));
                        ++checked;
                    }
                }
                // At least two labels measured per dialog, so a dialog whose labels all went
                // unmeasured cannot pass.
                QVERIFY(checked >= 2);
                dialog->close();
            }
        }
        // Later slots run with the palette the application had at the start.
        QApplication::setPalette(original);
    }

    // Single-border dialogs: a resize by the window manager changes nothing, in any language.
    void settingsAndAboutHaveAFixedSize() {
        // Every language is tried, because longer captions could change the laid-out size.
        for (int lang = 0; lang < LanguageCount; ++lang) {
            TSettings settings;
            settings.Lang = lang;
            TSettingsForm settingsForm(settings, nullptr,
                                       [](const QString&, const QString&, QMessageBox::Icon) {});
            TAboutForm about(lang, "www.brontelix.org", [](const QUrl&) {});
            for (QDialog* dialog : std::initializer_list<QDialog*>{&settingsForm, &about}) {
                dialog->show();
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                const QSize size = dialog->size();
                // Minimum and maximum both equal the shown size, which fixes it.
                QCOMPARE(dialog->minimumSize(), size);
                QCOMPARE(dialog->maximumSize(), size);
                // A larger resize must be refused, as a window manager's resize would be.
                dialog->resize(size + QSize(300, 200));
                QCOMPARE(dialog->size(), size);
                dialog->close();
            }
        }
    }
};

// QTEST_MAIN makes the QApplication and runs the slots, with init before each. The moc include
// supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
