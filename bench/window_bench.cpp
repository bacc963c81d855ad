// The window itself, offscreen, searching a tree: the time to the end of the search, the
// processor time of the window's own thread meanwhile (steady on a busy machine, where the
// wall-clock figures are not), the longest gap between two turns of the event loop while it
// runs, and what the list shows: its
// viewport is grabbed every 100 ms, and a sample that shows no row while rows are listed counts
// as blank. At the end the newest row must be in view (autoscroll is on by default).

#include "ListShowsARow.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

bool NewestRowInView(const WindowDriver& window) {
    const int last = window.rowCount() - 1;
    return window.currentRow() == last && window.rowInView(last);
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: brontelix-window-bench FOLDER [MIN_SIZE_MIB] [--no-watch]\n"
            "  --no-watch   time the search alone: no event-loop gaps, no viewport samples\n");
        return 2;
    }
    TMainForm::Services services = TMainForm::DefaultServices();
    services.messageBox = [](const QString& text, const QString&, QMessageBox::Icon) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    };
    services.trayAvailable = false;
    services.notify = [](const QString&, const QString&) {};
    TMainForm window({}, services);
    WindowDriver driver(window);
    window.resize(1000, 640);
    window.show();
    driver.typeFolder(QString::fromLocal8Bit(argv[1]));
    driver.typeMinSize(argc > 2 ? argv[2] : "100");
    const bool watch = argc < 4; // a third argument times the search without watching

    QElapsedTimer clock;
    double threadAtStart = 0;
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
    int samples = 0;
    int blank = 0;
    QTimer look;
    look.setInterval(100);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (driver.rowCount() == 0) {
            return; // nothing to show yet
        }
        ++samples;
        blank += ShowsARow(driver.listView()) ? 0 : 1;
    });
    QObject::connect(&window, &TMainForm::searchFinished, [&] {
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        look.stop();
        const double busy = ThreadSeconds() - threadAtStart;
        std::printf("window search: %.3f s, %lld files, window thread busy %.3f s, longest "
                    "event-loop gap %.1f ms\n",
                    seconds, static_cast<long long>(driver.foundCount()), busy,
                    static_cast<double>(longestGap) / 1e6);
        if (watch) {
            const bool inView = NewestRowInView(driver) && ShowsARow(driver.listView());
            std::printf("list: %d viewport samples while rows were listed, %d showing no row; "
                        "newest row in view at the end: %s\n",
                        samples, blank, inView ? "yes" : "no");
        }
        QApplication::quit();
    });
    // Start once the window has been shown and painted, so start-up work is not counted.
    QTimer::singleShot(500, [&] {
        clock.start();
        threadAtStart = ThreadSeconds();
        sinceTurn.start();
        if (watch) {
            turns.start();
            look.start();
        }
        driver.pressStartStop();
    });
    return QApplication::exec();
}
