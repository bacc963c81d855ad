// The tray on a real X server with a window manager: a tray (a panel) that starts after the
// program still gets the icon.

#include "QuietServices.h"
#include "UnitMain.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <climits>

namespace {} // namespace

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
        w.Settings.MinimizeToTray = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.TrayIcon == nullptr);

        m_tray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                "--width", "120", "--height", "24"});
        QVERIFY(m_tray.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(w.TrayIcon != nullptr && w.TrayIcon->isVisible(), 15000);
    }
};

QTEST_MAIN(TrayWindowTest)
#include "TrayWindowTest.moc"
