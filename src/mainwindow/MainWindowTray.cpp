// The tray icon: shown while the setting asks for it, animated while a search runs.

#include "AppIcons.h"
#include "UnitMain.h"

#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

void TMainForm::BuildTray() {
    m_trayFrames = TrayFrames();
    m_trayTimer = new QTimer(this);
    m_trayTimer->setInterval(100);
    connect(m_trayTimer, &QTimer::timeout, this, [this] {
        // Frames 1..7 make one loop; frame 0 is the resting icon.
        m_trayFrame = m_trayFrame % 7 + 1;
        if (TrayIcon != nullptr) {
            TrayIcon->setIcon(m_trayFrames[static_cast<std::size_t>(m_trayFrame)]);
        }
    });
    if (!m_services.trayAvailable) {
        return; // no tray: the end of a search becomes a desktop notification
    }
    TrayIcon = new QSystemTrayIcon(m_trayFrames[0], this);
    TrayIcon->setToolTip("Brontelix");
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    showNormal();
                    raise();
                    activateWindow();
                }
            });
    TrayIcon->setVisible(Settings.ShowIconInTray);
}

void TMainForm::StartTrayAnimation() {
    m_trayFrame = 0;
    m_trayTimer->start();
}

void TMainForm::StopTrayAnimation() {
    m_trayTimer->stop();
    m_trayFrame = 0;
    if (TrayIcon != nullptr) {
        TrayIcon->setIcon(m_trayFrames[0]);
    }
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimising to the tray only where a tray exists to bring the window back.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && Settings.MinimizeToTray &&
        TrayIcon != nullptr && TrayIcon->isVisible()) {
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}
