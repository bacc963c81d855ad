// One window per user: what the running window does with a hand-over, and real processes of
// the program's start (tests/mainwindow/InstanceProbe.cpp) meeting on the user's channel, the
// socket file in their runtime folder.

#include "LanguageTable.h"
#include "MainWindowInstance.h"
#include "PathText.h"
#include "QuietServices.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <thread>

// Two kinds of check: TakeHandOver called on a window in this process, and separate processes of
// the instance probe whose output lines ("first", "warned", "path: ...") are read back here. init
// gives each test a fresh runtime folder, so processes of different tests never find each other's
// socket.
class InstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Passed by reference to QuietServices; lowering it to 0 holds the walk after its first find,
    // and init resets it to INT_MAX for the next test.
    std::atomic<int> m_allow{INT_MAX}; // found files beyond this many wait in the walk
    // Everything read so far from each process's standard output, kept because
    // readAllStandardOutput drains the pipe and a later call would not see earlier lines again.
    QHash<QProcess*, QByteArray> m_out;
    QList<QProcess*> m_processes;
    // Set by init, and again inside a test that needs a group of processes which must not meet an
    // earlier one.
    QString m_runtime; // XDG_RUNTIME_DIR of the processes: each runtime folder, its own channel

    TMainForm::Services services() { return QuietServices(m_allow, false); }

    // Each process runs offscreen on the current m_runtime, so the socket it makes or finds is in
    // that folder; configHome falls back to a shared config folder, and language to the inherited
    // locale. program lets a test put /bin/sh in front of the probe. The process is parented to
    // the test and listed for cleanup.
    QProcess* launch(const QStringList& arguments, const QString& workingFolder,
                     const QString& configHome = {}, const QString& language = {},
                     const QString& program = BRONTELIX_INSTANCE_PROBE) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", m_runtime);
        env.insert("XDG_CONFIG_HOME", configHome.isEmpty() ? m_dir.path() + "/config" : configHome);
        if (!language.isEmpty()) {
            // LC_ALL decides the language of the program's messages, which the reset test reads in
            // German.
            env.insert("LC_ALL", language);
        }
        auto* process = new QProcess(this);
        process->setProgram(program);
        process->setArguments(arguments);
        process->setWorkingDirectory(workingFolder);
        process->setProcessEnvironment(env);
        process->start();
        m_processes << process;
        return process;
    }

    // Every line the process has written so far.
    QStringList lines(QProcess* process) {
        // Appended, never replaced; see m_out.
        m_out[process] += process->readAllStandardOutput();
        // Decoded as UTF-8 only to match lines; a name that is not UTF-8 is checked against the
        // raw bytes in m_out instead.
        return QString::fromUtf8(m_out[process]).split('\n', Qt::SkipEmptyParts);
    }

    QStringList pathLines(QProcess* process) {
        // Only the hand-over reports, whatever else the process printed.
        return lines(process).filter(QRegularExpression("^path: "));
    }

    static int finished(const QList<QProcess*>& processes) {
        // Counts the processes that have exited, so a test can wait until all but the window have.
        return static_cast<int>(std::count_if(processes.begin(), processes.end(), [](QProcess* p) {
            return p->state() == QProcess::NotRunning;
        }));
    }

    // A runtime folder of the user's own (0700), new for each group of processes.
    QString freshRuntime() {
        // Static, so every call in the run, across tests, gives a new name: run-1, run-2 and so
        // on.
        static int count = 0;
        const QString folder = m_dir.path() + QString("/run-%1").arg(++count);
        // Owner-only permissions, as a runtime folder has; an empty return tells the caller that
        // making it failed.
        if (!QDir().mkpath(folder) ||
            !QFile::setPermissions(folder,
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            return {};
        }
        return folder;
    }

private slots:
    void initTestCase() {
        // Keeps the standard folders of windows made in this process away from the user's real
        // ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void init() {
        m_allow = INT_MAX;
        // A fresh channel per test: a probe left from an earlier test, or its socket file, cannot
        // answer here.
        m_runtime = freshRuntime();
        QVERIFY(!m_runtime.isEmpty());
    }
    void cleanup() {
        // Processes still running, such as the first start of a group, are killed and waited for
        // before deletion, so none outlives its test.
        for (QProcess* process : std::as_const(m_processes)) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
            delete process;
        }
        m_processes.clear();
        m_out.clear();
    }

    void handOverPutsTheFolderIntoThePathBox() {
        // The window starts with a path from its own arguments; each step then feeds TakeHandOver
        // on the same window and checks the box.
        TMainForm w(QStringList{"/path", "/srv/start"}, services());
        WindowDriver d(w);
        w.show();
        // Words after /path are joined with spaces ("My", "Videos" gives "My Videos"), a relative
        // name is resolved against the working folder ("../x" from /home/u gives /home/x), and
        // "/path" alone empties the box. "/PATH" in capitals, "/reset" and no arguments leave the
        // box as it was.
        const struct {
            QStringList arguments;
            QString workingFolder;
            QString pathBox;
        } steps[] = {
            {{"/path", "My", "Videos"}, "/home/u", "/home/u/My Videos"},
            {{"/PATH", "/srv"}, "/home/u", "/home/u/My Videos"},
            {{"/reset"}, "/home/u", "/home/u/My Videos"},
            {{}, "/home/u", "/home/u/My Videos"},
            {{"/path", "/srv/Видео"}, "/home/u", "/srv/Видео"},
            {{"/path", "../x"}, "/home/u", "/home/x"},
            // Names that are not UTF-8 keep their bytes, from the argument and the working folder.
            {{"/path", ExactPathText("/srv/bad_\xFF")}, "/", ExactPathText("/srv/bad_\xFF")},
            {{"/path", "x"}, ExactPathText("/home/\xFE"), ExactPathText("/home/\xFE/x")},
            {{"/path"}, "/home/u", ""},
        };
        for (const auto& step : steps) {
            // The steps run in order, so a step that changes nothing expects the text left by the
            // step before.
            w.TakeHandOver(step.arguments, step.workingFolder);
            QCOMPARE(d.folderText(), step.pathBox);
        }
        QVERIFY(!d.searching()); // a hand-over never starts a search
    }

    void aFolderWhoseNameIsNotUtf8IsSearchedByItsBytes() {
        // The name holds a byte that is not valid UTF-8; the literal is split so that "dir" is not
        // read as more hex digits of the escape.
        const std::string root = m_dir.path().toStdString() + "/bad_\xFF"
                                                              "dir";
        QVERIFY(QDir().mkpath(m_dir.path()));
        std::filesystem::create_directory(root);
        // A file whose name is not UTF-8 either, with two bytes of content; the minimum size "0"
        // below lets it be found.
        std::ofstream(root + "/f\xFE") << "xy";
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QSignalSpy finishedSpy(&w, &TMainForm::searchFinished);
        // The folder arrives as ExactPathText of the raw bytes, the form a hand-over from the
        // command line carries.
        w.TakeHandOver({"/path", ExactPathText(root)}, "/");
        d.typeMinSize("0");
        d.pressStartStop();
        // The spy may already hold the signal if the search ended during the clicks; only
        // otherwise is it waited for.
        QVERIFY(finishedSpy.count() > 0 || finishedSpy.wait(20000));
        QCOMPARE(d.rowCount(), 1);
        // The found path holds the original bytes, so the walk read the raw name, not a re-encoded
        // one.
        QCOMPARE(d.fileAt(0).FullPath, root + "/f\xFE");
        std::filesystem::remove_all(root);
    }

    // Each row gives the window state before the hand-over, whether the window is hidden as in the
    // tray, and the state expected after; minimised from maximised must come back maximised.
    void handOverBringsTheWindowBack_data() {
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<Qt::WindowStates>("after");
        QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << false
                                << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << false
                                   << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("minimised from maximised") << (Qt::WindowMinimized | Qt::WindowMaximized)
                                                  << false << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("hidden in the tray")
            << Qt::WindowStates(Qt::WindowMinimized) << true << Qt::WindowStates(Qt::WindowNoState);
    }

    void handOverBringsTheWindowBack() {
        QFETCH(Qt::WindowStates, before);
        QFETCH(bool, hidden);
        QFETCH(Qt::WindowStates, after);
        TMainForm w({}, services());
        w.show();
        w.setWindowState(before);
        if (hidden) {
            w.hide();
        }
        // Another window takes the activation first, so the last check shows that the hand-over
        // activated w rather than that w kept focus.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        w.TakeHandOver({}, "/");
        QVERIFY(w.isVisible());
        // WindowActive is masked out; activation is checked on the next line, with retries.
        QCOMPARE(w.windowState() & ~Qt::WindowActive, after);
        QTRY_COMPARE(QApplication::activeWindow(), &w);
    }

    void duringASearchOnlyRestores() {
        const QString root = m_dir.path() + "/tree";
        QVERIFY(QDir().mkpath(root));
        std::ofstream((root + "/a").toStdString()) << "x";
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        // Holds the walk at its first find, so the search still runs when the hand-over comes.
        m_allow = 0;
        QSignalSpy finishedSpy(&w, &TMainForm::searchFinished);
        d.typeFolder(root);
        d.typeMinSize("0");
        d.pressStartStop();
        QVERIFY(d.searching());
        w.showMinimized();
        w.TakeHandOver({"/path", "/elsewhere"}, "/");
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());
        // The box keeps the root, not /elsewhere: while searching, the state takes no hand-over
        // folder.
        QCOMPARE(d.folderText(), root);
        QVERIFY(d.searching());
        // Released; after the walk ends the box still shows the root, so the refused folder was
        // not kept for later.
        m_allow = INT_MAX;
        QVERIFY(finishedSpy.count() > 0 || finishedSpy.wait(20000));
        QCOMPARE(d.folderText(), root);
    }

    // A running probe comes first, then one second start per step in a folder with a space in its
    // name; each must print only "warned" and exit 0, and its arguments must appear in the first's
    // path lines, resolved against the second's working folder.
    void secondStartHandsOverToTheRunningOne() {
        const QString work = m_dir.path() + "/work place";
        QVERIFY(QDir().mkpath(work));
        // Compared in canonical form, as the scratch path may pass through a link.
        const QString workFolder = QDir(work).canonicalPath();
        QProcess* first = launch({}, m_dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(lines(first).contains("first"), 30000);
        const struct {
            QStringList arguments;
            QString pathBox;
        } steps[] = {
            {{"/path", "sub dir"}, workFolder + "/sub dir"},
            {{"/PATH", "/srv"}, workFolder + "/sub dir"},
            {{"/path", "/srv/Видео и фото"}, "/srv/Видео и фото"},
            {{"/path"}, ""},
        };
        int handed = 0;
        for (const auto& step : steps) {
            QProcess* second = launch(step.arguments, work);
            QVERIFY(second->waitForFinished(30000));
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
            QCOMPARE(lines(second), QStringList{"warned"});
            // The second start ends only after the running one has taken its message.
            ++handed;
            // handed counts the hand-overs sent, so waiting for exactly that many path lines ties
            // each check to its own step.
            QTRY_COMPARE_WITH_TIMEOUT(pathLines(first).size(), handed, 30000);
            QCOMPARE(pathLines(first).last(), "path: " + step.pathBox);
        }
        // A folder whose name is not UTF-8, from the command line's bytes to the path box.
        QProcess* bytes = launch(
            {"-c", R"sh(exec "$0" /path "$(printf 'bad_\377dir')")sh", BRONTELIX_INSTANCE_PROBE},
            work, {}, {}, "/bin/sh");
        // The shell replaced itself with the probe by exec, so this is the probe's own exit;
        // printf's octal escape gave it a raw byte that a QString argument could not carry.
        QVERIFY(bytes->waitForFinished(30000));
        QCOMPARE(lines(bytes), QStringList{"warned"});
        QTRY_COMPARE_WITH_TIMEOUT(pathLines(first).size(), handed + 1, 30000);
        // Checked on the raw bytes in m_out, since decoding as UTF-8 would have lost the byte.
        QVERIFY2(m_out[first].contains("path: " + QFile::encodeName(workFolder) +
                                       "/bad_\xFF"
                                       "dir\n"),
                 m_out[first].constData());
        // After all the hand-overs the first start still runs and never printed "warned" itself.
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(lines(first).filter("warned"), QStringList{});
    }

    void startAfterACrashRunsTheWindowAndTakesHandOvers() {
        // Killed, not closed, so its socket file stays behind; the next start must treat the stale
        // file as no running instance.
        QProcess* crashed = launch({}, m_dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(lines(crashed).contains("first"), 30000);
        crashed->kill(); // no chance to remove its socket file
        QVERIFY(crashed->waitForFinished(10000));
        // The channel's socket file in the runtime folder, left there by the kill.
        QVERIFY(QFileInfo(m_runtime + "/brontelix-instance").exists());

        QProcess* next = launch({}, m_dir.path());
        QTRY_VERIFY_WITH_TIMEOUT(lines(next).contains("first"), 30000);
        // Only "first": the stale file did not make it act as a second start.
        QCOMPARE(lines(next), QStringList{"first"});
        QProcess* second = launch({"/path", "/srv"}, m_dir.path());
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(lines(second), QStringList{"warned"});
        QTRY_COMPARE_WITH_TIMEOUT(pathLines(next), QStringList{"path: /srv"}, 30000);
    }

    // The settings store is a text file in the config home with the program's key and another key;
    // /reset must drop only the program's key, show no window and exit with 3, and a store that
    // cannot be reached gives 2.
    void resetDeletesTheProgramsSettingsWithoutAWindow() {
        const QString config = m_dir.path() + "/reset-config";
        QVERIFY(QDir().mkpath(config + "/brontelix"));
        const QString file = config + "/brontelix/user.reg";
        std::ofstream(file.toStdString()) << "Windows Registry Editor Version 5.00\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Brontelix]\n"
                                             "\"Lang\"=dword:00000001\n\n"
                                             "[HKEY_CURRENT_USER\\Software\\Other]\n"
                                             "\"Kept\"=dword:00000002\n";
        // Reads the file afresh each time, empty when it cannot be opened.
        const auto fileText = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        // Only the exact word resets; in capitals the program starts as usual.
        QProcess* upper = launch({"/RESET"}, m_dir.path(), config);
        // Waits for "first", as a start that runs the window ends only when killed.
        QTRY_VERIFY_WITH_TIMEOUT(lines(upper).contains("first"), 30000);
        upper->kill();
        QVERIFY(upper->waitForFinished(10000));
        QVERIFY(fileText().contains("Brontelix"));

        const auto german = [](int row) {
            return QString::fromUtf8(LanguageText(row, LangGerman));
        };
        for (int round = 0; round < 2; ++round) { // the second time there is no key left
            // Each round starts on a new runtime folder, so no earlier process or its socket file
            // is on the channel.
            m_runtime = freshRuntime();
            QProcess* reset =
                launch({"/reset", "/path", "/srv"}, m_dir.path(), config, "de_DE.UTF-8");
            QVERIFY(reset->waitForFinished(30000));
            // Code 3 and the German success text in both rounds, so a key already gone also counts
            // as reset.
            QCOMPARE(reset->exitCode(), 3);
            QCOMPARE(lines(reset), QStringList{}); // no window
            QVERIFY(QString::fromUtf8(reset->readAllStandardError())
                        .contains(german(RowSuccess) + ": " + german(RowResetComplete)));
            QVERIFY(!fileText().contains("Brontelix"));
            QVERIFY(fileText().contains("\"Kept\"=dword:00000002"));
        }

        // A store that cannot be reached: the folder would have to be made below a file.
        m_runtime = freshRuntime();
        // XDG_CONFIG_HOME points at the settings file itself, so the program's folder would have
        // to be made below a file.
        QProcess* blocked = launch({"/reset"}, m_dir.path(), file, "de_DE.UTF-8");
        QVERIFY(blocked->waitForFinished(30000));
        QCOMPARE(blocked->exitCode(), 2);
        QVERIFY(QString::fromUtf8(blocked->readAllStandardError())
                    .contains(german(RowError) + ": " + german(RowNoRegistryAccess)));
    }

    // Three starts at once on a new channel, over three rounds: exactly two must exit as second
    // starts, and the one left running must have printed "first" and received both other paths.
    void simultaneousStartsGiveOneWindow() {
        for (int round = 0; round < 3; ++round) {
            m_runtime = freshRuntime();
            QList<QProcess*> starts;
            for (int i = 0; i < 3; ++i) {
                starts << launch({"/path", QString("/round%1/start%2").arg(round).arg(i)},
                                 m_dir.path());
            }
            // Two of three end; the third runs the window and never ends on its own.
            QTRY_COMPARE_WITH_TIMEOUT(finished(starts), 2, 60000);
            QProcess* running = nullptr;
            QStringList handedOver;
            for (int i = 0; i < 3; ++i) {
                QProcess* p = starts[i];
                // The one still running is the window; each other start must have warned and
                // exited 0.
                if (p->state() != QProcess::NotRunning) {
                    running = p;
                    continue;
                }
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QCOMPARE(p->exitCode(), 0);
                QCOMPARE(lines(p), QStringList{"warned"});
                handedOver << QString("path: /round%1/start%2").arg(round).arg(i);
            }
            QVERIFY(running != nullptr);
            QTRY_COMPARE_WITH_TIMEOUT(pathLines(running).size(), 2, 30000);
            QCOMPARE(lines(running).first(), QString("first"));
            QStringList got = pathLines(running);
            // Sorted, as the two hand-overs may arrive in either order while handedOver is in
            // start order.
            got.sort();
            QCOMPARE(got, handedOver);
            // Ended within the round, so no window stays running across rounds.
            running->kill();
            QVERIFY(running->waitForFinished(10000));
        }
    }
};

QTEST_MAIN(InstanceTest)
#include "InstanceTest.moc"
