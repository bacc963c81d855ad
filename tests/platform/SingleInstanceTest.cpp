// The single-instance channel in one process: which channel a user gets, who becomes the running
// instance, the order of a second start (warning, then hand-over), what the running instance reads
// from a socket, and a holder of the name that is another user (needs root for that user).

#include "SingleInstance.h"
#include "../GateWatchdog.h"
#include "HandOver.h"
#include "PathText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace {

// A name of our own, so that a running Brontelix or a parallel test run is never met: an abstract
// name, or a socket file in `folder` when one is given.
QString FreshChannel(const QString& folder = {}) {
    static int count = 0;
    const QString name =
        QString("brontelix-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
    return folder.isEmpty() ? name : folder + "/" + name;
}

sockaddr_un AddressOf(const QString& channel, socklen_t& size) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(channel);
    // An abstract name as Qt spells it: a leading NUL, no trailing one.
    const std::size_t start = channel.startsWith('/') ? 0 : 1;
    std::memcpy(address.sun_path + start, name.constData(), static_cast<std::size_t>(name.size()));
    size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + start +
                                  static_cast<std::size_t>(name.size()) + (start == 0 ? 1 : 0));
    return address;
}

// The socket file a holder leaves when it dies without closing: bound once, nobody listening.
bool LeaveDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t size = 0;
    const sockaddr_un address = AddressOf(path, size);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return bound;
}

// A user of its own, made with useradd and removed at the end; needs root.
class OtherUser {
public:
    OtherUser() : m_name(QString("bxtest%1").arg(QCoreApplication::applicationPid())) {
        if (::geteuid() != 0 ||
            QProcess::execute("useradd", {"--system", "--no-create-home", "--shell",
                                          "/usr/sbin/nologin", m_name}) != 0) {
            return;
        }
        if (const passwd* entry = ::getpwnam(m_name.toLocal8Bit().constData())) {
            m_uid = entry->pw_uid;
            m_gid = entry->pw_gid;
        }
    }
    ~OtherUser() {
        if (m_uid != 0) {
            (void)QProcess::execute("userdel", {m_name});
        }
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    [[nodiscard]] bool exists() const { return m_uid != 0; }
    [[nodiscard]] uid_t uid() const { return m_uid; }
    [[nodiscard]] gid_t gid() const { return m_gid; }

private:
    QString m_name;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// How another user's process holds our abstract name.
enum class Holding {
    NeverListens, // bound, never listening: connections are refused
    NeverAccepts, // listening, never accepting: connections wait in its queue
    Listens,      // listening with room in its queue: connecting succeeds at once, as to a
                  // live instance
    BacklogFull,  // listening with its queue filled by itself: connections are not even queued
};

// A process of `user` that binds `channel` first and holds it as `holding` says. Asked, it
// counts the bytes that reached it through the connections in its queue, and ends.
class StrangerHolder {
public:
    StrangerHolder(const OtherUser& user, const QString& channel, Holding holding) {
        int ready[2] = {-1, -1};
        int ask[2] = {-1, -1};
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(ask, O_CLOEXEC) != 0) {
            return;
        }
        socklen_t size = 0;
        const sockaddr_un address = AddressOf(channel, size);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls from here on: the parent has threads.
            ::close(ready[0]);
            ::close(ask[1]);
            const bool userOk = ::setgroups(0, nullptr) == 0 && ::setgid(user.gid()) == 0 &&
                                ::setuid(user.uid()) == 0;
            const int fd = userOk ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0) : -1;
            const bool ok = fd >= 0 &&
                            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
                            (holding == Holding::NeverListens ||
                             ::listen(fd, holding == Holding::Listens ? 16 : 0) == 0);
            int own = 0;
            while (ok && holding == Holding::BacklogFull && own < 16) {
                const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                if (::connect(c, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
                    break; // EAGAIN: the queue is full
                }
                ++own;
            }
            const char state = ok && (holding != Holding::BacklogFull || own > 0) ? 'y' : 'n';
            (void)::write(ready[1], &state, 1);
            char command = 0;
            (void)::read(ask[0], &command, 1);
            long received = 0;
            for (int c = -1; (c = ::accept(fd, nullptr, nullptr)) >= 0;) {
                char buffer[4096];
                for (ssize_t n = 0; (n = ::recv(c, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
                    received += n;
                }
            }
            (void)::write(ready[1], &received, sizeof received);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(ask[0]);
        m_answers = ready[0];
        m_ask = ask[1];
        char state = 0;
        m_ready = m_pid > 0 && ::read(m_answers, &state, 1) == 1 && state == 'y';
    }
    ~StrangerHolder() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_answers);
        ::close(m_ask);
    }
    StrangerHolder(const StrangerHolder&) = delete;
    StrangerHolder& operator=(const StrangerHolder&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }

    // The bytes received; -1 when the holder did not answer.
    [[nodiscard]] long bytesReceived() {
        long received = -1;
        const char command = 'c';
        pollfd answer{m_answers, POLLIN, 0};
        if (::write(m_ask, &command, 1) != 1 || ::poll(&answer, 1, 10000) != 1 ||
            ::read(m_answers, &received, sizeof received) != sizeof received) {
            return -1;
        }
        return received;
    }

private:
    pid_t m_pid = -1;
    int m_answers = -1;
    int m_ask = -1;
    bool m_ready = false;
};

QByteArray Wire(const std::string& folder, const std::vector<std::string>& arguments) {
    return QByteArray::fromStdString(EncodeHandOver({folder, arguments}));
}

QByteArray Header(quint32 length) {
    QByteArray header(4, '\0');
    for (int k = 0; k < 4; ++k) {
        header[k] = static_cast<char>((length >> (8 * (3 - k))) & 0xFF);
    }
    return header;
}

} // namespace

Q_DECLARE_METATYPE(Holding)

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime; // the user's runtime folder, 0700 as QTemporaryDir makes it
    OtherUser m_other;

    QString freshChannel(const QString& kind) {
        return FreshChannel(kind == "socket file" ? m_runtime.path() : QString());
    }

private slots:
    void initTestCase() { QVERIFY(m_runtime.isValid()); }

    void channelIsAFileOnlyInTheUsersOwnRuntimeFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("othersUid");
        QTest::addColumn<bool>("file");
        const QString base = m_runtime.path() + "/runtime-";
        QTest::newRow("own, 0700") << base + "own" << 0700 << false << true;
        QTest::newRow("readable by the group") << base + "group" << 0750 << false << false;
        QTest::newRow("passable by others") << base + "others" << 0701 << false << false;
        QTest::newRow("another user's") << base + "theirs" << 0700 << true << false;
        QTest::newRow("a link to an own folder") << base + "link" << 0 << false << false;
        QTest::newRow("a file") << base + "file" << 0 << false << false;
        QTest::newRow("missing") << base + "missing" << 0 << false << false;
        QTest::newRow("unset") << QString() << 0 << false << false;
        QTest::newRow("relative") << QString("run/user") << 0 << false << false;
        QTest::newRow("too long for a socket address")
            << base + QString(100, 'x') << 0700 << false << false;
    }

    void channelIsAFileOnlyInTheUsersOwnRuntimeFolder() {
        QFETCH(QString, folder);
        QFETCH(int, mode);
        QFETCH(bool, othersUid);
        QFETCH(bool, file);
        if (folder.endsWith("link")) {
            QVERIFY(QDir().mkpath(folder + "-target"));
            QVERIFY(QFile::link(folder + "-target", folder));
        } else if (folder.endsWith("file")) {
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (mode != 0) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(mode)), 0);
        }
        const uid_t owner = othersUid ? ::getuid() + 1 : ::getuid();
        const QString channel = SingleInstance::ChannelIn(folder, "brontelix-42", owner);
        QCOMPARE(channel, file ? folder + "/brontelix-instance" : QString("brontelix-42"));
    }

    void defaultChannelIsTheRuntimeFoldersFile() {
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        const QString inRuntime = SingleInstance::DefaultChannel();
        qunsetenv("XDG_RUNTIME_DIR");
        const QString without = SingleInstance::DefaultChannel();
        if (wasSet) {
            qputenv("XDG_RUNTIME_DIR", saved);
        }
        QCOMPARE(inRuntime, m_runtime.path() + "/brontelix-instance");
        QCOMPARE(without, "brontelix-" + QString::number(::getuid()));
    }

    void oneFirstPerChannelAndNothingLeftBehind_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("abstract") << QString("abstract");
        QTest::newRow("socket file") << QString("socket file");
    }

    void oneFirstPerChannelAndNothingLeftBehind() {
        QFETCH(QString, kind);
        const QString channel = freshChannel(kind);
        {
            SingleInstance first(channel);
            QCOMPARE(first.claim(), SingleInstance::Role::First);
            SingleInstance second(channel);
            QCOMPARE(second.claim(), SingleInstance::Role::Second);
            // A holder of another user (here: we, seen by an instance of someone else) is
            // nobody to hand anything to; that start runs on its own.
            SingleInstance stranger(channel, {.owner = ::getuid() + 1});
            QCOMPARE(stranger.claim(), SingleInstance::Role::Alone);
            QVERIFY(!stranger.sendHandOver({"/path", "/srv"}, "/"));
        }
        // The holder is gone: the name is free again at once.
        QVERIFY(!QFile::exists(channel));
        SingleInstance next(channel);
        QCOMPARE(next.claim(), SingleInstance::Role::First);
        // Nobody to hand over to.
        SingleInstance late(freshChannel(kind));
        QVERIFY(!late.sendHandOver({"/path", "/srv"}, "/"));
    }

    void socketFileLeftByACrashIsTakenOver() {
        const QString channel = freshChannel("socket file");
        QVERIFY(LeaveDeadSocket(channel));
        QVERIFY(QFile::exists(channel));
        SingleInstance first(channel);
        QCOMPARE(first.claim(), SingleInstance::Role::First);
        SingleInstance second(channel);
        QCOMPARE(second.claim(), SingleInstance::Role::Second);
        // What is not a socket is nobody's leftover: it stays, and the start runs alone.
        const QString occupied = freshChannel("socket file");
        {
            QFile f(occupied);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        SingleInstance blocked(occupied);
        QCOMPARE(blocked.claim(), SingleInstance::Role::Alone);
        QVERIFY(QFile::exists(occupied));
    }

    void anotherUserHoldingTheAbstractNameGetsNothing_data() {
        QTest::addColumn<Holding>("holding");
        QTest::newRow("bound, never listening") << Holding::NeverListens;
        QTest::newRow("listening, never accepting") << Holding::NeverAccepts;
        QTest::newRow("its queue full") << Holding::BacklogFull;
        QTest::newRow("listening, connections taken into its queue") << Holding::Listens;
    }

    void anotherUserHoldingTheAbstractNameGetsNothing() {
        QFETCH(Holding, holding);
        if (!m_other.exists()) {
            QSKIP("needs root, to make a second user with useradd");
        }
        const QString channel = FreshChannel();
        StrangerHolder stranger(m_other, channel, holding);
        QVERIFY(stranger.ready());
        SingleInstance start(channel);
        int warnings = 0;
        // A start once waited half a minute on such a holder. It must not wait on the
        // stranger at all: a watchdog marks a start that has not returned long after it should
        // have (the start still returns through its own time limits, so nothing hangs).
        std::atomic<bool> returned{false};
        GateWatchdog watchdog(returned);
        const auto role = start.start({"/path", "/srv"}, "/home/u", [&] { ++warnings; });
        returned = true;
        watchdog.join();
        QVERIFY2(!watchdog.opened(), "the start waited on the stranger's holder");
        QCOMPARE(role, SingleInstance::Role::Alone);
        QCOMPARE(warnings, 0);
        QVERIFY(!start.sendHandOver({"/path", "/srv"}, "/home/u"));
        QCOMPARE(stranger.bytesReceived(), 0L);
    }

    void secondStartWarnsThenHandsOver_data() { oneFirstPerChannelAndNothingLeftBehind_data(); }

    void secondStartWarnsThenHandsOver() {
        QFETCH(QString, kind);
        const QString channel = freshChannel(kind);
        // The running instance on a thread of its own, as if in another process.
        QThread thread;
        auto* first = new SingleInstance(channel);
        first->moveToThread(&thread);
        connect(&thread, &QThread::finished, first, &QObject::deleteLater);
        thread.start();
        QMutex lock;
        std::atomic<int> received{0};
        QStringList gotArguments;
        QString gotFolder;
        connect(
            first, &SingleInstance::handOver, first,
            [&](const QStringList& arguments, const QString& folder) {
                const QMutexLocker locked(&lock);
                gotArguments = arguments;
                gotFolder = folder;
                ++received;
            },
            Qt::DirectConnection);
        SingleInstance::Role firstRole = SingleInstance::Role::Alone;
        QMetaObject::invokeMethod(
            first,
            [&] {
                firstRole = first->claim();
                first->serve();
            },
            Qt::BlockingQueuedConnection);
        QCOMPARE(firstRole, SingleInstance::Role::First);

        SingleInstance second(channel);
        int warnings = 0;
        int receivedAtWarning = -1;
        const auto role = second.start({"/path", "Видео", "2024"}, "/home/u", [&] {
            ++warnings;
            receivedAtWarning = received;
        });
        QCOMPARE(role, SingleInstance::Role::Second);
        QCOMPARE(warnings, 1);
        QCOMPARE(receivedAtWarning, 0);
        // start() returns once the running instance has taken the message.
        QCOMPARE(received.load(), 1);
        {
            const QMutexLocker locked(&lock);
            QCOMPARE(gotArguments, (QStringList{"/path", "Видео", "2024"}));
            QCOMPARE(gotFolder, QString("/home/u"));
        }
        thread.quit();
        QVERIFY(thread.wait(10000));

        // Alone on its channel, a start warns nobody and runs.
        SingleInstance only(freshChannel(kind));
        QCOMPARE(only.start({"/path", "/srv"}, "/", [&] { ++warnings; }),
                 SingleInstance::Role::First);
        QCOMPARE(warnings, 1);
    }

    void messagesOfTheChannel_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QStringList>("arguments");
        const QByteArray valid = Wire("/home/u", {"/path", "/srv/My Data"});
        const QStringList validArgs{"/path", "/srv/My Data"};
        QTest::newRow("whole") << QList<QByteArray>{valid} << true << validArgs;
        QTest::newRow("in pieces, header split")
            << QList<QByteArray>{valid.left(2), valid.mid(2, 10), valid.mid(12)} << true
            << validArgs;
        QTest::newRow("no arguments") << QList<QByteArray>{Wire("/", {})} << true << QStringList{};
        const std::string largest(HandOverMaxBody - 38, 'a');
        QTest::newRow("largest") << QList<QByteArray>{Wire("/home/u", {"/path", "/" + largest})}
                                 << true
                                 << QStringList{"/path", QString::fromStdString("/" + largest)};

        QTest::newRow("nothing") << QList<QByteArray>{} << false << QStringList{};
        QTest::newRow("header cut") << QList<QByteArray>{valid.left(3)} << false << QStringList{};
        QTest::newRow("incomplete")
            << QList<QByteArray>{valid.left(valid.size() - 1)} << false << QStringList{};
        QTest::newRow("oversize announced")
            << QList<QByteArray>{Header(HandOverMaxBody + 1)} << false << QStringList{};
        QTest::newRow("oversize sent")
            << QList<QByteArray>{Header(HandOverMaxBody + 1) + QByteArray(HandOverMaxBody + 1, 'a')}
            << false << QStringList{};
        QTest::newRow("bytes after the message")
            << QList<QByteArray>{valid + "x"} << false << QStringList{};
        QTest::newRow("two messages") << QList<QByteArray>{valid + valid} << false << QStringList{};
        QTest::newRow("flood after a small header")
            << QList<QByteArray>{Header(10) + QByteArray(4 * HandOverMaxBody, 'a')} << false
            << QStringList{};
        // A folder's name need not be UTF-8: its bytes arrive, each carried by a lone surrogate.
        QTest::newRow("not UTF-8") << QList<QByteArray>{Wire("/home/u", {"/path", "/srv/\xC3("})}
                                   << true << QStringList{"/path", ExactPathText("/srv/\xC3(")};
        QTest::newRow("not the form")
            << QList<QByteArray>{Header(6) + QByteArray("/path\0", 6)} << false << QStringList{};
    }

    void messagesOfTheChannel() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(bool, delivered);
        QFETCH(QStringList, arguments);
        const QString channel = FreshChannel();
        SingleInstance server(channel, {.messageTimeoutMs = 1000});
        QCOMPARE(server.claim(), SingleInstance::Role::First);
        server.serve();
        QSignalSpy handOvers(&server, &SingleInstance::handOver);

        QLocalSocket client;
        QSignalSpy closed(&client, &QLocalSocket::disconnected);
        send(client, channel, pieces);
        if (delivered) {
            QVERIFY(handOvers.count() == 1 || handOvers.wait(10000));
            QCOMPARE(handOvers.count(), 1);
            QCOMPARE(handOvers[0][0].toStringList(), arguments);
            QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), qint64{1}, 10000);
            QCOMPARE(client.read(1), QByteArray("\x06"));
        }
        // Either way the running instance ends the connection; a dropped one learns nothing.
        QVERIFY(closed.count() == 1 || closed.wait(10000));
        if (!delivered) {
            QCOMPARE(handOvers.count(), 0);
            QCOMPARE(client.bytesAvailable(), qint64{0});
        }
    }

    // What shows itself invalid is dropped when it shows it, not at the time-out: a header that
    // announces too much cannot become a message, however long the sender waits.
    void anInvalidMessageIsDroppedAtOnce_data() {
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("oversize announced") << Header(HandOverMaxBody + 1);
        QTest::newRow("largest possible announced") << Header(0xFFFFFFFFU);
        QTest::newRow("not the form") << Header(6) + QByteArray("/path\0", 6);
    }
    void anInvalidMessageIsDroppedAtOnce() {
        QFETCH(QByteArray, wire);
        const QString channel = FreshChannel();
        // A time-out far beyond the wait below: only the check itself can end the connection.
        SingleInstance server(channel, {.messageTimeoutMs = 3600 * 1000});
        QCOMPARE(server.claim(), SingleInstance::Role::First);
        server.serve();
        QSignalSpy handOvers(&server, &SingleInstance::handOver);
        QLocalSocket client;
        QSignalSpy closed(&client, &QLocalSocket::disconnected);
        send(client, channel, {wire});
        QVERIFY(closed.count() == 1 || closed.wait(10000));
        QCOMPARE(handOvers.count(), 0);
        QCOMPARE(client.bytesAvailable(), qint64{0});
    }

    void otherUsersAreNotRead() {
        const QString channel = FreshChannel();
        // An instance of someone else: our own connections are strangers to it.
        SingleInstance server(channel, {.owner = ::getuid() + 1});
        QCOMPARE(server.claim(), SingleInstance::Role::First);
        server.serve();
        QSignalSpy handOvers(&server, &SingleInstance::handOver);
        QLocalSocket client;
        QSignalSpy closed(&client, &QLocalSocket::disconnected);
        send(client, channel, {Wire("/home/u", {"/path", "/srv"})});
        QVERIFY(closed.count() == 1 || closed.wait(10000));
        QCOMPARE(handOvers.count(), 0);
        QCOMPARE(client.bytesAvailable(), qint64{0});
    }

private:
    // Connects and writes `pieces`, letting the receiving side (on this thread) read between them.
    static void send(QLocalSocket& client, const QString& channel,
                     const QList<QByteArray>& pieces) {
        client.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        client.connectToServer(channel);
        QVERIFY(client.waitForConnected(10000));
        for (const QByteArray& piece : pieces) {
            client.write(piece);
            client.flush();
            QCoreApplication::processEvents();
        }
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
