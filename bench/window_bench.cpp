// The window itself, offscreen, searching a tree: the time to the end of the search, the
// processor time of the window's own thread meanwhile (steady on a busy machine, where the
// wall-clock figures are not), the longest gap between two turns of the event loop while it
// runs, and what the list shows: its viewport is grabbed every 100 ms, and a sample that shows
// no row while rows are listed counts as blank. At the end the newest row must be in view
// (autoscroll is on by default).
//
// Each search also reports the process's memory (RSS and PSS from /proc/self/smaps_rollup)
// against the figure before the first search, per listed row, beside what the list's store
// holds. Further modes, after the first search: every sort of the Sorting menu (each key, both
// directions) timed from the click to the list's sorted() signal, and the export files written
// from the window's list. Lines starting with "=" carry one figure each ("=name value") for
// bench/scale.sh.
//
// The window reads its settings from $XDG_CONFIG_HOME/brontelix: run it with a private one
// (bench/scale.sh does) so that a user's stored options do not change what is measured.

#include "ExportWriters.h"
#include "ListShowsARow.h"
#include "MainWindowInstance.h"
#include "MapView.h"
#include "TDateTime.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Seconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

bool NewestRowInView(const WindowDriver& window) {
    const int last = window.rowCount() - 1;
    return window.currentRow() == last && window.rowInView(last);
}

// Resident and proportional set sizes of this process, in KiB.
struct Memory {
    long long rssKb = 0;
    long long pssKb = 0;
};

Memory MemoryNow() {
    Memory m;
    std::ifstream in("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        long long kb = 0;
        if (std::sscanf(line.c_str(), "Rss: %lld kB", &kb) == 1) {
            m.rssKb = kb;
        } else if (std::sscanf(line.c_str(), "Pss: %lld kB", &kb) == 1) {
            m.pssKb = kb;
        }
    }
    return m;
}

struct Options {
    QString folder;
    QString minSize = "100";
    bool watch = true;
    int searches = 1;
    bool sort = false;
    std::string exportFolder;
    bool analysis = false;
    bool systemIcons = false;
    bool map = false;
};

[[noreturn]] void Usage() {
    std::fprintf(
        stderr,
        "usage: brontelix-window-bench FOLDER [MIN_SIZE_MIB] [OPTIONS]\n"
        "  --no-watch       time the search alone: no event-loop gaps, no viewport samples\n"
        "  --searches N     N searches in a row, each reported (memory, time)\n"
        "  --sort           after the first search, each key of the Sorting menu both ways\n"
        "  --export FOLDER  after the first search, the txt, htm and csv files of the list\n"
        "                   written there (and removed)\n"
        "  --analysis       the Analysis box ticked (deletion risk)\n"
        "  --system-icons   the registered file-type icons shown\n"
        "  --map            the map of the space shown beside the list while the search runs\n");
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--no-watch") {
            o.watch = false;
        } else if (a == "--searches" && hasValue) {
            o.searches = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--sort") {
            o.sort = true;
        } else if (a == "--export" && hasValue) {
            o.exportFolder = argv[++i];
        } else if (a == "--analysis") {
            o.analysis = true;
        } else if (a == "--system-icons") {
            o.systemIcons = true;
        } else if (a == "--map") {
            o.map = true;
        } else if (a.starts_with("--")) {
            Usage();
        } else if (positional == 0) {
            o.folder = QString::fromLocal8Bit(argv[i]);
            ++positional;
        } else if (positional == 1) {
            o.minSize = QString::fromLocal8Bit(argv[i]);
            ++positional;
        } else {
            Usage();
        }
    }
    if (positional == 0) {
        Usage();
    }
    return o;
}

// The longest time the event loop did not turn: a 1 ms timer, any longer gap between its ticks.
class GapWatch {
public:
    GapWatch() {
        m_turns.setTimerType(Qt::PreciseTimer);
        m_turns.setInterval(1);
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTurn.nsecsElapsed());
            m_sinceTurn.restart();
        });
    }
    void start() {
        m_longest = 0;
        m_sinceTurn.start();
        m_turns.start();
    }
    // Stops after one more turn, so that a block just before is counted; milliseconds.
    double stop() {
        QSignalSpy tick(&m_turns, &QTimer::timeout);
        (void)tick.wait(1000);
        m_turns.stop();
        return static_cast<double>(m_longest) / 1e6;
    }

private:
    QTimer m_turns;
    QElapsedTimer m_sinceTurn;
    qint64 m_longest = 0;
};

class Bench {
public:
    Bench(TMainForm& window, WindowDriver& driver, Options options)
        : m_window(window), m_driver(driver), m_o(std::move(options)) {
        m_look.setInterval(100);
        QObject::connect(&m_look, &QTimer::timeout, [this] {
            if (m_driver.rowCount() == 0) {
                return; // nothing to show yet
            }
            ++m_samples;
            m_blank += ShowsARow(m_driver.listView()) ? 0 : 1;
        });
    }

    void run() {
        m_driver.typeFolder(m_o.folder);
        m_driver.typeMinSize(m_o.minSize);
        if (m_o.analysis) {
            m_driver.setAnalysis(true);
        }
        if (m_o.systemIcons) {
            m_driver.editSettings().UseSystemIcon = true;
        }
        // The window remembers the map from the last run: shown exactly when asked for.
        if (m_o.map != m_driver.map()->isVisible()) {
            m_driver.choose(WindowDriver::Item::Map);
        }
        m_before = MemoryNow();
        std::printf("before the first search: RSS %.1f MB, PSS %.1f MB\n", Mb(m_before.rssKb),
                    Mb(m_before.pssKb));
        for (int s = 1; s <= m_o.searches; ++s) {
            if (!search(s)) {
                return;
            }
            if (s == 1 && m_o.sort) {
                sorts();
            }
            if (s == 1 && !m_o.exportFolder.empty()) {
                exports();
            }
        }
    }

private:
    static double Mb(long long kb) { return static_cast<double>(kb) / 1024.0; }

    // Memory now against the figure before the first search: "what" per row.
    void reportMemory(const char* what, const std::string& key) {
        const Memory now = MemoryNow();
        const double rows = std::max(1, m_driver.rowCount());
        const double rssPerRow = static_cast<double>(now.rssKb - m_before.rssKb) * 1024 / rows;
        const double pssPerRow = static_cast<double>(now.pssKb - m_before.pssKb) * 1024 / rows;
        const double heldPerRow = static_cast<double>(m_driver.store().bytesHeld()) / rows;
        std::printf("  memory %s: RSS +%.1f MB (%.1f B/row), PSS +%.1f MB (%.1f B/row), "
                    "store %.1f B/row\n",
                    what, Mb(now.rssKb - m_before.rssKb), rssPerRow, Mb(now.pssKb - m_before.pssKb),
                    pssPerRow, heldPerRow);
        std::printf("=%s_rss_per_row %.1f\n=%s_pss_per_row %.1f\n=%s_store_per_row %.1f\n",
                    key.c_str(), rssPerRow, key.c_str(), pssPerRow, key.c_str(), heldPerRow);
    }

    bool search(int number) {
        QSignalSpy finished(&m_window, &TMainForm::searchFinished);
        m_samples = 0;
        m_blank = 0;
        if (m_o.watch) {
            m_gaps.start();
            m_look.start();
        }
        QElapsedTimer clock;
        clock.start();
        const double threadAtStart = ThreadSeconds();
        QSignalSpy laidOut(m_driver.map(), &MapView::laidOut);
        m_driver.pressStartStop();
        if (finished.count() == 0 && !finished.wait(600000)) {
            std::fprintf(stderr, "search %d did not end within 600 s\n", number);
            return false;
        }
        const double seconds = Seconds(clock);
        const double busy = ThreadSeconds() - threadAtStart;
        m_look.stop();
        const double gap = m_o.watch ? m_gaps.stop() : 0;
        std::printf("search %d: %.3f s, %lld files, window thread busy %.3f s", number, seconds,
                    static_cast<long long>(m_driver.foundCount()), busy);
        if (m_o.watch) {
            std::printf(", longest event-loop gap %.1f ms", gap);
        }
        std::printf("\n=search%d_seconds %.3f\n=search%d_thread_seconds %.3f\n=search%d_rows %d\n",
                    number, seconds, number, busy, number, m_driver.rowCount());
        if (m_o.watch) {
            const bool inView = NewestRowInView(m_driver) && ShowsARow(m_driver.listView());
            std::printf("  list: %d viewport samples while rows were listed, %d showing no row; "
                        "newest row in view at the end: %s\n",
                        m_samples, m_blank, inView ? "yes" : "no");
            std::printf("=search%d_gap_ms %.1f\n", number, gap);
        }
        if (m_o.map) {
            // The last layout, of the whole list, after the search's end.
            QElapsedTimer settle;
            settle.start();
            m_gaps.start();
            const bool settled = m_driver.waitForMap();
            const double settleGap = m_gaps.stop();
            std::printf("  map: %lld layouts shown while searching, the last one %.3f s after the "
                        "end (%s), %zu tiles, longest event-loop gap meanwhile %.1f ms\n",
                        static_cast<long long>(laidOut.count()), Seconds(settle),
                        settled ? "settled" : "NOT settled", m_driver.map()->tileCount(),
                        settleGap);
            std::printf("=search%d_map_layouts %lld\n=search%d_map_settle_seconds %.3f\n"
                        "=search%d_map_settle_gap_ms %.1f\n",
                        number, static_cast<long long>(laidOut.count()), number, Seconds(settle),
                        number, settleGap);
        }
        reportMemory("after the search", "search" + std::to_string(number));
        return true;
    }

    // Each key of the Sorting menu clicked, then the other direction: ten sorts.
    void sorts() {
        auto* model = qobject_cast<ResultListModel*>(m_driver.listView()->model());
        if (model == nullptr) {
            std::fprintf(stderr, "the list's model is not a ResultListModel\n");
            return;
        }
        struct Key {
            WindowDriver::Item item;
            const char* name;
        };
        const Key keys[] = {{WindowDriver::Item::FileSize, "size"},
                            {WindowDriver::Item::CreationDate, "created"},
                            {WindowDriver::Item::LastAccessDate, "accessed"},
                            {WindowDriver::Item::LastWriteDate, "modified"},
                            {WindowDriver::Item::FileType, "type"}};
        std::printf("sorting %d rows (from the click to the sorted list):\n", m_driver.rowCount());
        bool first = true;
        double slowest = 0;
        double widestGap = 0;
        for (const Key& key : keys) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool ascending = m_driver.item(WindowDriver::Item::Ascending)->isChecked();
                // The key first, in the direction checked; then the other direction.
                const bool nowAscending = turn == 0 ? ascending : !ascending;
                const WindowDriver::Item click =
                    turn == 0 ? key.item
                              : (nowAscending ? WindowDriver::Item::Ascending
                                              : WindowDriver::Item::Descending);
                QSignalSpy done(model, &ResultListModel::sorted);
                m_gaps.start();
                QElapsedTimer clock;
                clock.start();
                m_driver.choose(click);
                if (done.count() == 0 && !done.wait(600000)) {
                    std::fprintf(stderr, "sort by %s did not end\n", key.name);
                    return;
                }
                const double seconds = Seconds(clock);
                const double gap = m_gaps.stop();
                const char* direction = nowAscending ? "ascending" : "descending";
                std::printf("  %-8s %-10s %.3f s, longest event-loop gap %.1f ms\n", key.name,
                            direction, seconds, gap);
                std::printf("=sort_%s_%s_seconds %.3f\n=sort_%s_%s_gap_ms %.1f\n", key.name,
                            direction, seconds, key.name, direction, gap);
                slowest = std::max(slowest, seconds);
                widestGap = std::max(widestGap, gap);
                if (first) {
                    reportMemory("after the first sort", "sorted");
                    first = false;
                }
            }
        }
        std::printf("=sort_slowest_seconds %.3f\n=sort_widest_gap_ms %.1f\n", slowest, widestGap);
    }

    // The three export files of the list, as the Export dialog would write them.
    void exports() {
        ExportInput in;
        in.files = &m_driver.store();
        const std::vector<std::uint32_t> order = m_driver.order();
        in.order = &order;
        in.searchRoot = m_driver.searchRoot();
        in.foundTotalSize = m_driver.foundTotalSize();
        in.lang = m_driver.settings().Lang;
        in.today = NowLocal();
        const double millions = static_cast<double>(order.size()) / 1e6;
        std::printf("export of %zu rows:\n", order.size());
        for (const ExportFormatRow& f : kFormats) {
            const std::string path = m_o.exportFolder + "/window-export" + std::string(f.extension);
            QElapsedTimer clock;
            clock.start();
            const bool written = WriteExport(path, f.format, ExportEncoding::Utf8, in);
            const double seconds = Seconds(clock);
            if (!written) {
                std::fprintf(stderr, "export to %s failed: %s\n", path.c_str(),
                             std::strerror(errno));
                continue;
            }
            const double mb = static_cast<double>(QFile(QString::fromStdString(path)).size()) / 1e6;
            std::printf("  %s: %.3f s (%.3f s per million rows), %.1f MB\n",
                        std::string(f.cliWord).c_str(), seconds, seconds / millions, mb);
            std::printf("=export_%s_seconds_per_million %.3f\n", std::string(f.cliWord).c_str(),
                        seconds / millions);
            QFile::remove(QString::fromStdString(path));
        }
    }

    TMainForm& m_window;
    WindowDriver& m_driver;
    Options m_o;
    Memory m_before;
    GapWatch m_gaps;
    QTimer m_look;
    int m_samples = 0;
    int m_blank = 0;
};
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitProgram(); // the program's own start, as main() does it
    const Options options = ParseOptions(argc, argv);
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
    Bench bench(window, driver, options);
    // Start once the window has been shown and painted, so start-up work is not counted.
    QTimer::singleShot(500, [&] {
        bench.run();
        std::fflush(stdout);
        QApplication::quit();
    });
    return QApplication::exec();
}
