// The desktop's ways of opening a folder, a file or an address, tried in order, against helper
// programs of the test's own on PATH and without a session bus.

#include "ShellActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Records how one attempt ended and how often.
struct Outcome {
    // Counts how many times the callback ran, so a case can check it ran exactly once. The field
    // `opened` stays empty until the first call.
    int calls = 0;
    std::optional<bool> opened;
    // The returned callback captures `this`, so the Outcome must live until the attempt ends. Each
    // case keeps it on the stack until QTRY sees `calls` reach 1.
    OpenDone done() {
        return [this](bool ok) {
            ++calls;
            opened = ok;
        };
    }
};

// Gives an empty string when the file cannot be opened, so a helper that never ran matches an
// expected empty log.
QString ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class ShellActionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds PATH as it was before initTestCase, so cleanupTestCase can restore it.
    QByteArray m_path;

    // A helper named `name` on PATH that writes its arguments to `name`.log and ends with `status`.
    void helper(const QString& name, int status) {
        // The script appends to its log, so each run of the same helper within one case adds a
        // line.
        const QString script = m_dir.path() + "/bin/" + name;
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first arg() fills %1 and %2 with the folder and name, and the second fills %3. For
        // example, name "gio" with status 2 logs to <dir>/gio.log and ends with "exit 2".
        f.write(QString("#!/bin/sh\necho \"$@\" >> '%1/%2.log'\nexit %3\n")
                    .arg(m_dir.path(), name)
                    .arg(status)
                    .toUtf8());
        f.close();
        // PATH lookup runs only executable files; without ExeOwner the helper would act as
        // missing.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.path() + "/bin"));
        // Only the test's helpers: no file manager on a bus, no browser, no xdg-open of the
        // machine.
        m_path = qgetenv("PATH");
        // Points the session bus at a socket that is never created, so any bus attempt fails and
        // the code must fall back to helpers.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(m_dir.path()) + "/no-bus");
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        // Replaces PATH entirely, so programs found by name come only from the test's bin folder.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + "/bin");
    }
    void cleanupTestCase() { qputenv("PATH", m_path); }
    // Runs before each test function, and the loops below call it by hand to clear helpers and
    // logs between cases.
    void init() {
        for (const QString& name : QDir(m_dir.path() + "/bin").entryList(QDir::Files)) {
            QFile::remove(m_dir.path() + "/bin/" + name);
        }
        QFile::remove(m_dir.path() + "/xdg-open.log");
        QFile::remove(m_dir.path() + "/gio.log");
    }

    void waysAreTriedInTurnUntilOneTakesTheRequest() {
        // Direct ways answer at once; a helper counts when it ends with status 0; a helper that
        // is missing or fails passes on.
        const QString log = m_dir.path() + "/order.log";
        // A direct way: the callable answers at once and reports success only if it logged its
        // mark and `ok` is true.
        auto direct = [&](const QString& mark, bool ok) {
            return OpenWay{[=] {
                               QFile f(log);
                               return f.open(QIODevice::Append) &&
                                      f.write(mark.toUtf8() + "\n") > 0 && ok;
                           },
                           {}};
        };
        // A helper way: /bin/sh logs the mark and exits with `status`. The shell is named by
        // absolute path, so the replaced PATH does not hide it.
        auto helper = [&](const QString& mark, int status) {
            return OpenWay{
                {},
                {"/bin/sh",
                 {"-c", QString("echo %1 >> '%2'; exit %3").arg(mark, log).arg(status)}}};
        };
        // A program name found nowhere on PATH, so this way logs nothing and passes on.
        const OpenWay missing{{}, {"no-such-helper", {}}};
        struct Case {
            const char* name;
            std::vector<OpenWay> ways;
            bool opened;
            // Lists the marks expected in the log, in order. In "helpers in turn", `missing`
            // passes, a exits 4, b exits 0 and stops the search, so c never logs and the log reads
            // "a\nb\n".
            QString tried;
        } cases[] = {
            {"direct first",
             {direct("a", false), direct("b", true), helper("c", 0)},
             true,
             "a\nb\n"},
            {"helpers in turn",
             {missing, helper("a", 4), helper("b", 0), helper("c", 0)},
             true,
             "a\nb\n"},
            {"direct after helpers", {helper("a", 1), missing, direct("b", true)}, true, "a\nb\n"},
            {"all fail",
             {direct("a", false), helper("b", 1), missing, helper("c", 3), direct("d", false)},
             false,
             "a\nb\nc\nd\n"},
            {"none", {}, false, ""},
        };
        for (Case& c : cases) {
            QFile::remove(log);
            Outcome outcome;
            OpenByFirstWay(std::move(c.ways), outcome.done());
            // Helpers run asynchronously, so this waits up to 20 seconds for the callback.
            QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 20000);
            QVERIFY2(outcome.opened == std::optional<bool>(c.opened), c.name);
            // Handles pending events, so a late second callback would show in the checks below.
            QCoreApplication::processEvents();
            QCOMPARE(ReadAll(log), c.tried);
            QCOMPARE(outcome.calls, 1); // once only
        }
    }

    void revealFallsBackToTheFoldersHandlers() {
        // No bus, no xdg-open: the folder goes to gio, as an address that keeps odd bytes.
        const QByteArray file = QFile::encodeName(m_dir.path()) + "/caf\xe9 x/film.mkv";
        const QString folder = QString::fromLatin1(
            FileUrl(QFile::encodeName(m_dir.path()) + "/caf\xe9 x").toEncoded());
        // FileUrl percent-encodes the non-ASCII byte and the space, keeping the raw byte in the
        // address.
        QVERIFY(folder.endsWith("/caf%E9%20x"));
        for (int status : {0, 2}) {
            init();
            helper("gio", status);
            Outcome outcome;
            RevealInFileManager(file, outcome.done());
            QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 20000);
            QCOMPARE(outcome.opened, std::optional<bool>(status == 0));
            // gio receives "open" and the parent folder's address, not the file itself.
            QCOMPARE(ReadAll(m_dir.path() + "/gio.log"), "open " + folder + "\n");
        }
    }

    void addressesGoToXdgOpenThenGio() {
        const QUrl address("https://example.org/help.html");
        struct Case {
            // Each field holds the helper's exit status.
            int xdgOpen; // -1: not installed
            int gio;     // -1: not installed
            bool opened;
        } cases[] = {{-1, -1, false}, {-1, 0, true}, {-1, 1, false},
                     {0, -1, true},   {3, 0, true},  {4, 4, false}};
        for (const Case& c : cases) {
            init();
            if (c.xdgOpen >= 0) {
                helper("xdg-open", c.xdgOpen);
            }
            if (c.gio >= 0) {
                helper("gio", c.gio);
            }
            Outcome outcome;
            OpenAddress(address, outcome.done());
            QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, 20000);
            QCOMPARE(outcome.opened, std::optional<bool>(c.opened));
            const bool xdgRan = c.xdgOpen >= 0;
            // gio runs only when xdg-open is missing or fails. With {3, 0}, xdg-open exits 3, gio
            // exits 0, the request counts as opened, and gio.log holds the address.
            const bool gioRan = c.gio >= 0 && c.xdgOpen != 0;
            QCOMPARE(ReadAll(m_dir.path() + "/gio.log"),
                     gioRan ? QString("open https://example.org/help.html\n") : QString());
            if (!xdgRan) {
                QCOMPARE(ReadAll(m_dir.path() + "/xdg-open.log"), QString());
            }
        }
    }
};

// QTEST_MAIN provides the application and event loop that the asynchronous helpers and the QTRY
// waits depend on.
QTEST_MAIN(ShellActionsTest)
#include "ShellActionsTest.moc"
