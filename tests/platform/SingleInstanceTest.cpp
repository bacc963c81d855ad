// The single-instance channel in one process: who becomes the running instance, the order of a
// second start (warning, then hand-over), and what the running instance reads from a socket.

#include "SingleInstance.h"
#include "HandOver.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

namespace {

// A name of our own, so that a running Brontelix or a parallel test run is never met.
QString FreshChannel() {
    static int count = 0;
    return QString("brontelix-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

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

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void oneFirstPerChannelAndNothingLeftBehind() {
        const QString channel = FreshChannel();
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
        SingleInstance next(channel);
        QCOMPARE(next.claim(), SingleInstance::Role::First);
        // Nobody to hand over to.
        SingleInstance late(FreshChannel());
        QVERIFY(!late.sendHandOver({"/path", "/srv"}, "/"));
    }

    void secondStartWarnsThenHandsOver() {
        const QString channel = FreshChannel();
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
        SingleInstance only(FreshChannel());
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
        QTest::newRow("not UTF-8") << QList<QByteArray>{Wire("/home/u", {"/path", "/srv/\xC3("})}
                                   << false << QStringList{};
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
