// The tray icon: shown while the setting asks for it (and while the window is hidden to it),
// animated while a search runs; minimising to the tray and coming back; closing on request.

#include "AppIcons.h"
#include "LanguageTable.h"
#include "UnitMain.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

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
        // No tray yet: the end of a search becomes a desktop notification. A panel often
        // starts after a program started with the session: the icon goes there once it does.
        if (m_services.trayAvailableNow) {
            auto* watch = new QTimer(this);
            watch->setInterval(TrayWatchIntervalMs);
            connect(watch, &QTimer::timeout, this, [this, watch] {
                if (m_services.trayAvailableNow()) {
                    watch->stop();
                    watch->deleteLater();
                    CreateTrayIcon();
                    TrayIcon->setVisible(Settings.ShowIconInTray && !SettingsUnavailable);
                }
            });
            watch->start();
        }
        return;
    }
    CreateTrayIcon();
    TrayIcon->setVisible(Settings.ShowIconInTray);
}

void TMainForm::CreateTrayIcon() {
    TrayIcon = new QSystemTrayIcon(m_trayFrames[0], this);
    TrayIcon->setToolTip("Brontelix");
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    TrayIconClick();
                }
            });

    TrayMenu = new QMenu(this);
    TrayShow = TrayMenu->addAction(QString());
    TrayStartStop = TrayMenu->addAction(QString());
    TrayMenu->addSeparator();
    TrayExit = TrayMenu->addAction(QString());
    connect(TrayShow, &QAction::triggered, this, &TMainForm::BringToFront);
    connect(TrayStartStop, &QAction::triggered, this, &TMainForm::ButtonStartStopClick);
    connect(TrayExit, &QAction::triggered, this, &TMainForm::CloseAsExit);
    // Start or Stop as the search stands when the menu opens.
    connect(TrayMenu, &QMenu::aboutToShow, this, &TMainForm::RetextTrayMenu);
    connect(this, &TMainForm::searchStarted, this, &TMainForm::RetextTrayMenu);
    connect(this, &TMainForm::searchFinished, this, &TMainForm::RetextTrayMenu);
    TrayIcon->setContextMenu(TrayMenu);
    RetextTrayMenu();
    if (m_trayTimer->isActive()) {
        TrayIcon->setIcon(m_trayFrames[static_cast<std::size_t>(m_trayFrame)]);
    }
}

void TMainForm::RetextTrayMenu() {
    if (TrayMenu == nullptr) {
        return;
    }
    TrayShow->setText(Text(RowTrayShow));
    TrayStartStop->setText(Text(m_search.searching() ? RowStopSearch : RowStartSearch));
    TrayExit->setText(Text(RowMenuExit));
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
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (isMaximized() && !isMinimized() && !(old & (Qt::WindowMaximized | Qt::WindowMinimized))) {
        // The user maximised a normal window: what it comes back to from the tray.
        RestoreBounds = normalGeometry();
    }
    // Minimising to the tray only where a tray exists to bring the window back.
    if (isMinimized() && !(old & Qt::WindowMinimized) && Settings.MinimizeToTray &&
        TrayIcon != nullptr) {
        // Window managers drop the maximised flag of an iconified window; the old state has it.
        WasMaximized = isMaximized() || (old & Qt::WindowMaximized);
        TrayIcon->show();
        // Hidden, a window has no taskbar entry; after the minimise has been carried out.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                hide();
            }
        });
    }
}

void TMainForm::TrayIconClick() {
    if (!Settings.MinimizeToTray) {
        return; // the icon only shows the search's progress then
    }
    BringToFront();
}

void TMainForm::CloseAsExit() {
    // An open dialog must not keep the program from ending: it is cancelled first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == this || !modal->close()) {
            break;
        }
    }
    const bool hidden = !isVisible();
    if (close() && hidden) {
        // Qt ends the event loop when the last visible window closes; a window hidden to the
        // tray is not visible, so the program is ended here.
        QCoreApplication::quit();
    }
}
