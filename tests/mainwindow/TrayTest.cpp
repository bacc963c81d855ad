// The tray: minimising to it and coming back (the tray icon's click and a second start's
// hand-over), its menu in every language, and the requests to end (SIGTERM, SIGHUP) in a real
// process of the program's start (tests/mainwindow/InstanceProbe.cpp).

#include "LanguageTable.h"
#include "MainWindowInstance.h"
#include "QuietServices.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <climits>
#include <csignal>
#include <fstream>
#include <thread>

namespace {
// The text of language-table row `row` in language `lang`, decoded from UTF-8 so that it compares
// directly with a menu item's QString text.
QString Row(int row, int lang) {
    return QString::fromUtf8(LanguageText(row, lang));
}
} // namespace

class TrayTest : public QObject {
    Q_OBJECT

    using Tray = WindowDriver::TrayItem;

    // One scratch folder for the whole run. Each test makes its own entry below it (plain-file,
    // tree, store, run, config), so those names must stay distinct between tests.
    QTemporaryDir m_dir;
    std::atomic<int> m_allow{INT_MAX}; // found files beyond this many wait in the walk

    // `tray`: whether the desktop has a tray. The icon never reaches a desktop here: the test
    // plays the user's clicks on it.
    TMainForm::Services services(bool tray) { return QuietServices(m_allow, tray); }

private slots:
    // Every test writes below m_dir, so if that folder could not be made, the run stops here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Resets the walk's limit before each test. A test that leaves it at 0 would otherwise hold up
    // the next test's searches at their first found file.
    void init() { m_allow = INT_MAX; }

    // Each row gives the desktop, the two settings and the starting state, then what must hold
    // while minimised and after coming back. For example, in "ordinary minimise" toTray is false,
    // so the window stays visible while minimised, the icon shows because showIcon is true, and
    // the click leaves the state Minimized.
    void minimiseToTheTrayAndBack_data() {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("toTray");   // "Minimize to tray"
        QTest::addColumn<bool>("showIcon"); // "Show icon in tray"
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("handOver"); // brought back by a second start, not the icon
        QTest::addColumn<bool>("hidden");   // hidden to the tray once minimised
        QTest::addColumn<bool>("iconWhileHidden");
        QTest::addColumn<Qt::WindowStates>("after"); // once the icon was clicked
        QTest::addColumn<bool>("iconAfter");
        const auto normal = Qt::WindowStates(Qt::WindowNoState);
        const auto maximised = Qt::WindowStates(Qt::WindowMaximized);
        const auto minimised = Qt::WindowStates(Qt::WindowMinimized);
        QTest::newRow("icon only while in the tray")
            << true << true << false << false << false << true << true << normal << false;
        QTest::newRow("icon throughout")
            << true << true << true << false << false << true << true << normal << true;
        QTest::newRow("maximised comes back maximised")
            << true << true << false << true << false << true << true << maximised << false;
        QTest::newRow("a hand-over brings it back the same way")
            << true << true << true << true << true << true << true << maximised << true;
        QTest::newRow("ordinary minimise: the click does nothing")
            << true << false << true << false << false << false << true << minimised << true;
        QTest::newRow("no tray: minimised as usual")
            << false << true << true << false << false << false << false << minimised << false;
    }

    void minimiseToTheTrayAndBack() {
        QFETCH(bool, tray);
        QFETCH(bool, toTray);
        QFETCH(bool, showIcon);
        QFETCH(bool, maximised);
        QFETCH(bool, handOver);
        QFETCH(bool, hidden);
        QFETCH(bool, iconWhileHidden);
        QFETCH(Qt::WindowStates, after);
        QFETCH(bool, iconAfter);
        TMainForm w({}, services(tray));
        WindowDriver d(w);
        // The icon object exists exactly when the desktop has a tray. With none, the visibility
        // setting and the click below are skipped.
        QCOMPARE(d.hasTrayIcon(), tray);
        d.editSettings().MinimizeToTray = toTray;
        d.editSettings().ShowIconInTray = showIcon;
        if (d.hasTrayIcon()) {
            d.setTrayIconShown(showIcon);
        }
        // Fixed normal bounds, so that after a maximised round trip the restored geometry can be
        // compared with them exactly.
        const QRect bounds(120, 90, 900, 640);
        w.setGeometry(bounds);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (maximised) {
            w.showMaximized();
            // Waits until the geometry has left `bounds`, so that the minimise starts from a
            // window that really is maximised.
            QTRY_VERIFY(w.geometry() != bounds);
        }
        const auto iconShown = [&d] { return d.trayIconShown(); };

        w.showMinimized();
        // The loop is turned twice, so that work queued by the minimise, and work queued in turn
        // by that work, has run before the checks.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A window hidden to the tray must still report minimised; only its visibility differs
        // between the rows.
        QCOMPARE(w.isVisible(), !hidden);
        QVERIFY(w.isMinimized());
        QCOMPARE(iconShown(), iconWhileHidden);

        if (handOver) {
            // TakeHandOver plays a second start passing control to this one. The hand-over row
            // expects it to bring the window back maximised, as the icon's click would.
            w.TakeHandOver({}, "/");
        } else if (d.hasTrayIcon()) {
            d.clickTrayIcon();
        }
        QCoreApplication::processEvents();
        QVERIFY(w.isVisible());
        // WindowActive is masked out because whether the window has focus depends on the desktop,
        // not on the tray.
        QCOMPARE(w.windowState() & ~Qt::WindowActive, after);
        QCOMPARE(iconShown(), iconAfter);
        if (after == maximised) {
            // Restoring it gives the bounds it had before it was maximised.
            w.showNormal();
            // Equal to `bounds` shows that the pre-maximise bounds survived the trip through the
            // tray.
            QTRY_COMPARE(w.geometry(), bounds);
        }
    }

    // Without a settings store the icon stays hidden, whatever the defaults say.
    void noSettingsStoreNoIcon() {
        const QString plain = m_dir.path() + "/plain-file";
        // One byte, so that the path exists as a file and no folder can be created beneath it.
        std::ofstream(plain.toStdString()) << "x";
        TMainForm::Services s = services(true);
        s.settingsFolder = (plain + "/brontelix").toStdString(); // below a file: unreachable
        TMainForm w({}, s);
        WindowDriver d(w);
        QVERIFY(d.settingsUnavailable());
        // The tray exists, yet the icon is hidden. The second window, whose store is reachable,
        // shows its icon, so the hiding comes from the missing store and not from the defaults.
        QVERIFY(d.hasTrayIcon());
        QVERIFY(!d.trayIconShown());
        TMainForm::Services stored = services(true);
        stored.settingsFolder = (m_dir.path() + "/store").toStdString();
        TMainForm withStore({}, stored);
        WindowDriver store(withStore);
        QVERIFY(!store.settingsUnavailable());
        QVERIFY(store.trayIconShown());
    }

    void trayMenuSpeaksTheWindowsLanguage() {
        const QString root = m_dir.path() + "/tree";
        QVERIFY(QDir().mkpath(root));
        std::ofstream((root + "/a").toStdString()) << "x";
        TMainForm w({}, services(true));
        WindowDriver d(w);
        // A one-file tree with minimum size 0, so that a Start from the tray has a folder to walk
        // and finds the file "a".
        d.typeFolder(root);
        d.typeMinSize("0");
        w.show();
        // The icon opens the window's own tray menu, so the texts read from the TrayMenu actions
        // are the ones the icon shows.
        QCOMPARE(d.trayIconMenu(), d.trayMenu());
        // The loop ends on language LanguageCount - 1, which is why the search checks below expect
        // that language's texts.
        for (int lang = 0; lang < LanguageCount; ++lang) {
            d.chooseLanguage(lang);
            QCOMPARE(d.trayItemText(Tray::Show), Row(RowTrayShow, lang));
            QCOMPARE(d.trayItemText(Tray::StartStop), Row(RowStartSearch, lang));
            QCOMPARE(d.trayItemText(Tray::Exit), Row(RowMenuExit, lang));
        }
        // The middle item starts and stops a search, and says which it will do.
        m_allow = 0;
        // With the limit at 0 the walk holds at its first found file, so the search is still
        // running when checked, and Stop can be chosen from the tray.
        d.chooseTrayItem(Tray::StartStop);
        QVERIFY(d.searching());
        // aboutToShow is emitted as opening the menu would emit it; the item texts are refreshed
        // for the search state only then.
        d.openTrayMenu();
        QCOMPARE(d.trayItemText(Tray::StartStop), Row(RowStopSearch, LanguageCount - 1));
        d.chooseTrayItem(Tray::StartStop);
        QVERIFY(!d.searching());
        d.openTrayMenu();
        QCOMPARE(d.trayItemText(Tray::StartStop), Row(RowStartSearch, LanguageCount - 1));
        m_allow = INT_MAX;
    }

    void trayMenuShowsAndExits() {
        TMainForm w({}, services(true));
        WindowDriver d(w);
        d.editSettings().MinimizeToTray = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showMinimized();
        // QTRY, because hiding to the tray follows the minimise through the event loop.
        QTRY_VERIFY(!w.isVisible());
        d.chooseTrayItem(Tray::Show);
        QVERIFY(w.isVisible());
        QVERIFY(!w.isMinimized());
        // Exit from the tray closes the window and also hides the icon, so no icon is left behind.
        d.chooseTrayItem(Tray::Exit);
        QVERIFY(!w.isVisible());
        QVERIFY(!d.trayIconShown());
    }

    void anOpenDialogDoesNotKeepTheProgramFromEnding() {
        TMainForm w({}, services(true));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDialog dialog(&w);
        // The single shot fires inside dialog.exec()'s own event loop, so CloseAsExit runs while
        // the modal dialog is open. exec must then return Rejected, and the window must end up
        // closed.
        QTimer::singleShot(0, &w, [&w] { w.CloseAsExit(); });
        QCOMPARE(dialog.exec(), int{QDialog::Rejected});
        QVERIFY(!w.isVisible());
    }

    void endSignalsCloseTheWindowAsExitDoes_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("inTray");
        // SIGHUP is checked only with the window shown; the hidden-in-the-tray case uses SIGTERM.
        QTest::newRow("SIGTERM") << int{SIGTERM} << false;
        QTest::newRow("SIGHUP") << int{SIGHUP} << false;
        QTest::newRow("SIGTERM, hidden in the tray") << int{SIGTERM} << true;
    }

    void endSignalsCloseTheWindowAsExitDoes() {
        QFETCH(int, signal);
        QFETCH(bool, inTray);
        QVERIFY(QDir().mkpath(m_dir.path() + "/run"));
        // Owner-only permissions (0700), because Qt expects XDG_RUNTIME_DIR to have them.
        QVERIFY(QFile::setPermissions(m_dir.path() + "/run",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Offscreen, so that the probe needs no display. XDG_CONFIG_HOME keeps its settings inside
        // the scratch folder.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", m_dir.path() + "/run");
        env.insert("XDG_CONFIG_HOME", m_dir.path() + "/config");
        env.insert("BRONTELIX_PROBE_CHANNEL",
                   QString("brontelix-tray-test-%1").arg(QCoreApplication::applicationPid()));
        if (inTray) {
            // In tray mode the probe hides to the tray first and announces "in the tray" instead
            // of "first".
            env.insert("BRONTELIX_PROBE_TRAY", "1");
        }
        QProcess probe;
        probe.setProgram(BRONTELIX_INSTANCE_PROBE);
        probe.setProcessEnvironment(env);
        probe.start();
        QByteArray out;
        const QByteArray ready = inTray ? "in the tray\n" : "first\n";
        // Output is accumulated across polls because it may arrive in pieces. The signal goes out
        // only after the ready line, so it reaches a program that has finished starting.
        QTRY_VERIFY_WITH_TIMEOUT((out += probe.readAllStandardOutput()).contains(ready), 30000);
        QVERIFY(::kill(static_cast<pid_t>(probe.processId()), signal) == 0);
        QVERIFY(probe.waitForFinished(30000));
        out += probe.readAllStandardOutput();
        // A normal exit with code 0, plus "closing" in the output, shows that the signal led to
        // the same orderly close as Exit rather than death by the signal. The output is printed if
        // the check fails.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(out.contains("closing\n"), out.constData());
    }
};

// QTEST_MAIN supplies main() with the QApplication that these widgets need.
QTEST_MAIN(TrayTest)
#include "TrayTest.moc"
