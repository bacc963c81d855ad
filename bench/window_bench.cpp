// The window itself, offscreen, searching a tree: the time to the end of the search and the
// longest gap between two turns of the event loop while it runs.

#include "UnitMain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: brontelix-window-bench FOLDER [MIN_SIZE_MIB]\n");
        return 2;
    }
    TMainForm::Services services = TMainForm::DefaultServices();
    services.messageBox = [](const QString& text, const QString&, QMessageBox::Icon) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    services.trayAvailable = false;
    services.notify = [](const QString&, const QString&) {};
    TMainForm window({}, services);
    window.resize(1000, 640);
    window.show();
    window.ComboBoxPath->setEditText(QString::fromLocal8Bit(argv[1]));
    window.ComboBoxMinSize->setEditText(argc > 2 ? argv[2] : "100");

    QElapsedTimer clock;
    QElapsedTimer sinceTurn;
    qint64 longestGap = 0;
    // A 1 ms timer: any longer gap between its ticks is time the event loop could not turn.
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(1);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    QObject::connect(&window, &TMainForm::searchFinished, [&] {
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        std::printf("window search: %.3f s, %lld files, longest event-loop gap %.1f ms\n", seconds,
                    static_cast<long long>(window.FoundCount), static_cast<double>(longestGap) / 1e6);
        QApplication::quit();
    });
    // Start once the window has been shown and painted, so start-up work is not counted.
    QTimer::singleShot(500, [&] {
        clock.start();
        sinceTurn.start();
        if (argc < 4) { // a third argument times the search without watching the event loop
            turns.start();
        }
        window.ButtonStartStop->click();
    });
    return QApplication::exec();
}
