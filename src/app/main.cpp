// Brontelix: the window.

#include "ExceptionGuard.h"
#include "ExportCleanup.h"
#include "MainWindowInstance.h"
#include "PathText.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    InstallExportCleanupOnSignals();
    // Qt sets the C locale from the environment; numbers in our own texts come from Locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Brontelix");
    QApplication::setDesktopFileName("brontelix");
    QIcon::setFallbackThemeName("Adwaita");
    // One window per user: a second start hands its arguments to the running one and ends.
    return RunGuarded(
        [&] { return RunProgram(ProgramArguments(argc, argv), DefaultProgramStart()); });
}
