#pragma once
// The program's start, shared by main() and the tests' stand-in for it: one instance per user
// (SingleInstance), then the window and the event loop.

#include "SingleInstance.h"
#include "UnitMain.h"

#include <functional>

struct ProgramStart {
    QString channel;
    // A second start's warning; in the program it waits until the user dismisses it.
    std::function<void()> warnRunning;
    TMainForm::Services services;
    // Called once the window is shown, before any hand-over is read (null: the channel is
    // unusable).
    std::function<void(TMainForm&, SingleInstance*)> windowShown;
};

// The user's channel, the real warning box, the real desktop.
[[nodiscard]] ProgramStart DefaultProgramStart();

// "Program is running" (fixed English: there is no such row in the language table) with the
// warning icon, captioned "Warning" in the locale's language: it is shown before any settings,
// and so the chosen language, are read.
void ShowProgramIsRunning();
[[nodiscard]] QString ProgramIsRunningCaption();

// A second start warns, hands `arguments` and the working folder over and returns 0. Otherwise
// the window is built with `arguments`, shown, and the event loop runs; its exit code is
// returned. "/reset" as the first argument resets the settings instead of building the window.
// Needs a QApplication.
[[nodiscard]] int RunProgram(const QStringList& arguments, const ProgramStart& start);

// What every start does once the application object exists, before RunProgram: the program's
// names, the cleanup of a half-written export on a fatal signal, the C locale for numbers.
void InitProgram();

// The program's end after RunProgram: a walk left finishing in the background gets a moment;
// one stuck in a system call (a dead network mount) does not keep the process alive, which
// then ends at once with `code` (everything the user made is saved by then).
void EndWithoutStuckWalks(int code);

// Deletes the program's stored settings and says so in the user's language through
// services.messageBox: 3 when done, 2 when the store cannot be reached.
[[nodiscard]] int ResetProgramSettings(const TMainForm::Services& services);
