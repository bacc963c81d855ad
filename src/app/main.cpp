// Brontelix: the window.

#include "ExceptionGuard.h"
#include "MainWindowInstance.h"
#include "PathText.h"

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    InitProgram();
    // One window per user: a second start hands its arguments to the running one and ends.
    const int code =
        RunGuarded([&] { return RunProgram(ProgramArguments(argc, argv), DefaultProgramStart()); });
    EndWithoutStuckWalks(code);
    return code;
}
