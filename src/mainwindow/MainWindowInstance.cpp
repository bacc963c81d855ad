// One instance per user: the program's start and what the running window does with a second
// start's hand-over.

#include "MainWindowInstance.h"

#include "EndSignals.h"
#include "ExportCleanup.h"
#include "HandOver.h"
#include "LanguageTable.h"
#include "PathText.h"
#include "QtLocale.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QWindow>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

ProgramStart DefaultProgramStart() {
    ProgramStart start;
    start.channel = SingleInstance::DefaultChannel();
    start.warnRunning = ShowProgramIsRunning;
    start.services = TMainForm::DefaultServices();
    return start;
}

QString ProgramIsRunningCaption() {
    // No settings are read yet: the caption speaks the locale's language.
    const int lang = DefaultLanguage(LocaleFromQt(QLocale::system()).languageCode);
    return QString::fromUtf8(LanguageText(RowWarning, lang));
}

void ShowProgramIsRunning() {
    QMessageBox box(QMessageBox::Warning, ProgramIsRunningCaption(), "Program is running",
                    QMessageBox::Ok);
    box.exec();
}

void InitProgram() {
    InstallExportCleanupOnSignals();
    // Each walker thread would get a heap of its own, which keeps what a search's batches
    // passed through after the search ends; two heaps keep a search's memory at the first
    // search's figure, and the walkers allocate too little to contend for them.
    (void)mallopt(M_ARENA_MAX, 2);
    // Qt sets the C locale from the environment; numbers in our own texts come from Locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Brontelix");
    QApplication::setDesktopFileName("brontelix");
    QIcon::setFallbackThemeName("Adwaita");
}

void EndWithoutStuckWalks(int code) {
    if (!WaitForBackgroundFinishes(std::chrono::seconds(2))) {
        (void)std::fflush(nullptr);
        std::_Exit(code);
    }
}

int RunProgram(const QStringList& arguments, const ProgramStart& start) {
    SingleInstance instance(start.channel);
    const SingleInstance::Role role =
        instance.start(arguments, WorkingFolderText(), start.warnRunning);
    if (role == SingleInstance::Role::Second) {
        return 0;
    }
    if (!arguments.isEmpty() && arguments[0] == "/reset") {
        return ResetProgramSettings(start.services);
    }
    TMainForm window(arguments, start.services);
    QObject::connect(&instance, &SingleInstance::handOver, &window, &TMainForm::TakeHandOver);
    // SIGTERM and SIGHUP (a session, systemd or kill asking the program to end) close the
    // window as Exit does.
    EndSignals ends;
    QObject::connect(&ends, &EndSignals::endRequested, &window, &TMainForm::CloseAsExit);
    window.show();
    if (start.windowShown) {
        start.windowShown(window, role == SingleInstance::Role::First ? &instance : nullptr);
    }
    instance.serve();
    return QApplication::exec();
}

void TMainForm::BringToFront() {
    if (TrayIcon != nullptr && !Settings.ShowIconInTray) {
        TrayIcon->hide(); // it was shown only while the window was hidden to it
    }
    if (WasMaximized) {
        // Hidden to the tray while maximised: mapped maximised, in one step. Passing through
        // the normal state with the old bounds first let the window manager map it normal.
        WasMaximized = false;
        setWindowState(Qt::WindowMaximized);
    } else if (isMinimized() || !isVisible()) {
        // Back to what it was before: a maximised window comes back maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
    if (windowHandle() != nullptr) {
        windowHandle()->requestActivate();
    }
}

void TMainForm::TakeHandOver(const QStringList& arguments, const QString& workingFolder) {
    BringToFront();
    if (!m_search.takesHandOverFolder()) {
        return; // the search's folder and inputs stay as they are
    }
    HandOverMessage message{ExactPathBytes(workingFolder), {}};
    for (const QString& argument : arguments) {
        message.arguments.push_back(ExactPathBytes(argument));
    }
    if (const auto folder = HandOverFolder(message)) {
        ComboBoxPath->setEditText(ExactPathText(*folder));
    }
    if (const auto list = HandOverListFile(message)) {
        (void)OpenListFile(*list);
    }
}
