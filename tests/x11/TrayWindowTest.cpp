// The tray on a real X server with a window manager: a tray (a panel) that starts after the
// program still gets the icon, and a window hidden to it maximised comes back maximised.

#include "QuietServices.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <climits>

namespace {
// What the X server holds for the window, read as another client reads it.
QString Property(const QWidget& w, const char* name) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(w.winId()), name});
    xprop.waitForFinished(5000);
    return QString::fromUtf8(xprop.readAllStandardOutput());
}

bool MaximisedOnTheServer(const QWidget& w) {
    const QString state = Property(w, "_NET_WM_STATE");
    return Property(w, "WM_STATE").contains("Normal") &&
           state.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
           state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}
} // namespace

class TrayWindowTest : public QObject {
    Q_OBJECT

    std::atomic<int> m_allow{INT_MAX};
    QProcess m_tray;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        if (QGuiApplication::platformName() != "xcb") {
            QSKIP("needs a real X server: run through tests/x11/with_x_session.sh");
        }
        if (QStandardPaths::findExecutable("trayer").isEmpty()) {
            QSKIP("needs trayer (apt-get install trayer)");
        }
    }

    void cleanupTestCase() {
        m_tray.kill();
        m_tray.waitForFinished(5000);
    }

    void aLateTrayGetsTheIcon() {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable()); // the session starts without one
        TMainForm::Services s = QuietServices(m_allow, false);
        s.trayAvailableNow = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
        QTemporaryDir store;
        s.settingsFolder = store.path().toStdString(); // without a store the icon stays hidden
        TMainForm w({}, s);
        WindowDriver d(w);
        d.editSettings().MinimizeToTray = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!d.hasTrayIcon());

        m_tray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                "--width", "120", "--height", "24"});
        QVERIFY(m_tray.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(d.trayIconShown(), 15000);
    }

    void backFromTheTrayMaximised() {
        if (QStandardPaths::findExecutable("xprop").isEmpty() ||
            QStandardPaths::findExecutable("xdotool").isEmpty()) {
            QSKIP("needs xprop and xdotool (apt-get install x11-utils xdotool)");
        }
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 15000);
        TMainForm::Services s = QuietServices(m_allow, true);
        QTemporaryDir store;
        s.settingsFolder = store.path().toStdString();
        TMainForm w({}, s);
        WindowDriver d(w);
        d.editSettings().MinimizeToTray = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect normal = w.geometry();
        w.showMaximized();
        QTRY_VERIFY2_WITH_TIMEOUT(
            MaximisedOnTheServer(w),
            qPrintable(Property(w, "_NET_WM_STATE") + Property(w, "WM_STATE")), 10000);
        // Each round trip, not only the later ones: the window manager forgets a withdrawn
        // window's state, and the first maps after a start were where it went wrong.
        for (int round = 1; round <= 3; ++round) {
            // Minimised as the user does it: through the window manager.
            QVERIFY(QProcess::execute("xdotool", {"windowminimize", QString::number(w.winId())}) ==
                    0);
            QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!Property(w, "WM_STATE").contains("Normal"), 10000);
            d.clickTrayIcon();
            QTRY_VERIFY2_WITH_TIMEOUT(MaximisedOnTheServer(w),
                                      qPrintable(QString::number(round) + " " +
                                                 Property(w, "_NET_WM_STATE") +
                                                 Property(w, "WM_STATE")),
                                      10000);
            // It stays so once the window manager has mapped it: no later step undoes it.
            for (int look = 0; look < 10; ++look) {
                QTest::qWait(100);
                QVERIFY2(MaximisedOnTheServer(w), qPrintable(QString::number(round)));
            }
            QVERIFY(w.isMaximized());
        }
        // Restoring then gives the bounds it had before it was maximised.
        w.showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!Property(w, "_NET_WM_STATE").contains("MAXIMIZED"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w.geometry().size(), normal.size(), 10000);
    }
};

QTEST_MAIN(TrayWindowTest)
#include "TrayWindowTest.moc"
