// The program's start as main() does it, for the tests' real processes: the same RunProgram, on
// the user's channel (in XDG_RUNTIME_DIR) or one the test names (BRONTELIX_PROBE_CHANNEL), with a
// warning that does not wait for a user. It reports on standard output, one line each: "warned" (a
// second start's warning), "first" or "alone" (it runs the window), "path: TEXT" (the path box
// after each hand-over), "closing" (the window's close path runs). With BRONTELIX_PROBE_TRAY set
// the window has a tray and minimises itself to it at once, then says "in the tray".

#include "ExceptionGuard.h"
#include "MainWindowInstance.h"
#include "PathText.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <cstdio>

namespace {
void Say(const QString& line) {
    (void)std::fputs(qPrintable(line + "\n"), stdout);
    (void)std::fflush(stdout);
}

void Say(const QString& head, const std::string& bytes) {
    (void)std::fputs(qPrintable(head.left(head.indexOf(':') + 2)), stdout);
    (void)std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    (void)std::fputs("\n", stdout);
    (void)std::fflush(stdout);
}

class CloseWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            Say("closing");
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    InitProgram();
    ProgramStart start = DefaultProgramStart();
    if (qEnvironmentVariableIsSet("BRONTELIX_PROBE_CHANNEL")) {
        start.channel = qEnvironmentVariable("BRONTELIX_PROBE_CHANNEL");
    }
    start.warnRunning = [] { Say("warned"); };
    start.services.messageBox = [](const QString& text, const QString& caption, QMessageBox::Icon) {
        (void)std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    };
    start.services.soundCandidates.clear();
    start.services.notify = [](const QString&, const QString&) {};
    const bool tray = qEnvironmentVariableIsSet("BRONTELIX_PROBE_TRAY");
    start.services.trayAvailable = tray;
    start.windowShown = [tray](TMainForm& window, SingleInstance* instance) {
        window.installEventFilter(new CloseWatch(&window));
        if (tray) {
            WindowDriver(window).editSettings().MinimizeToTray = true;
            window.showMinimized();
            QTimer::singleShot(0, &window, [&window] {
                if (!window.isVisible()) {
                    Say("in the tray");
                }
            });
        }
        if (instance == nullptr) {
            Say("alone");
            return;
        }
        QObject::connect(instance, &SingleInstance::handOver, &window, [&window] {
            // The folder's own bytes, which need not be UTF-8.
            const WindowDriver driver(window);
            Say("path: " + driver.folderText(), ExactPathBytes(driver.folderText()));
        });
        Say("first");
    };
    const int code = RunGuarded([&] { return RunProgram(ProgramArguments(argc, argv), start); });
    EndWithoutStuckWalks(code);
    return code;
}
