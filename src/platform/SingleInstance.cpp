/*
 * Lets one instance per user own a local channel in the abstract socket namespace and lets later
 * starts hand their arguments to it. claim tries to listen; when the name is taken, it probes with
 * a connection and checks the peer's uid to choose Second or Alone. start sends the hand-over only
 * as Second. The first instance calls serve, which accepts only the owner's connections. It gives
 * each one a timer named "deadline", then reads, decodes and emits one message and answers with
 * Taken.
 */
#include "SingleInstance.h"

#include "HandOver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>

namespace {

// The one-byte answer after handOver is emitted; sendHandOver reports success only on this byte.
constexpr char Taken = '\x06';
// A start that finds the name bound but nobody accepting has met a holder between binding and
// listening, or one that is dying: it asks again a few times before it gives up on the channel.
constexpr int ClaimAttempts = 6;
// The largest valid message; the read buffer is one byte larger, so any excess stays visible.
constexpr qint64 MessageLimit = qint64{HandOverHeaderSize} + qint64{HandOverMaxBody};

// Asks the kernel for the connected peer's credentials; on a missing descriptor, an error or a
// short answer it returns false and leaves `uid` unchanged.
bool PeerUid(const QLocalSocket& socket, uid_t& uid) {
    ucred cred{};
    socklen_t size = sizeof cred;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof cred) {
        return false;
    }
    uid = cred.uid;
    return true;
}

// deleteLater, not delete, because Drop runs from the socket's own timer and readyRead handlers.
void Drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

std::vector<std::string> Utf8List(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& s : list) {
        out.push_back(s.toStdString());
    }
    return out;
}

} // namespace

QString SingleInstance::DefaultChannel() {
    // The uid keeps users' default names apart; abstract names carry no file permissions, so peers
    // are still checked with peerIsOwner.
    return "brontelix-" + QString::number(::getuid());
}

SingleInstance::SingleInstance(QString channel, SingleInstanceOptions options, QObject* parent)
    : QObject(parent), m_channel(std::move(channel)), m_options(options),
      m_server(new QLocalServer(this)) {
    // An abstract name leaves no socket file behind when a holder dies.
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::peerIsOwner(const QLocalSocket& socket) const {
    uid_t uid = 0;
    return PeerUid(socket, uid) && uid == m_options.owner;
}

SingleInstance::Role SingleInstance::claim() {
    // Sleeps of 10, 20, 40, 80, 160 and 320 ms: about 630 ms in all before giving up as Alone.
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        if (m_server->listen(m_channel)) {
            return Role::First;
        }
        // Any failure other than a taken name gives up on the channel at once.
        if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
            return Role::Alone;
        }
        QLocalSocket probe;
        probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        probe.connectToServer(m_channel);
        if (probe.waitForConnected(m_options.answerTimeoutMs)) {
            // Another user may have taken our name: it gets nothing from us, and we run alone.
            const bool ours = peerIsOwner(probe);
            probe.abort();
            return ours ? Role::Second : Role::Alone;
        }
        QThread::msleep(10UL << attempt);
    }
    return Role::Alone;
}

SingleInstance::Role SingleInstance::start(const QStringList& arguments,
                                           const QString& workingFolder,
                                           const std::function<void()>& warnRunning) {
    const Role role = claim();
    if (role == Role::Second) {
        warnRunning();
        // When the running instance has ended meanwhile, there is nobody to tell: this start
        // ends all the same, as a second start does.
        (void)sendHandOver(arguments, workingFolder);
    }
    return role;
}

bool SingleInstance::sendHandOver(const QStringList& arguments,
                                  const QString& workingFolder) const {
    HandOverMessage message{workingFolder.toStdString(), Utf8List(arguments)};
    std::string wire = EncodeHandOver(message);
    // An empty encoding means the message cannot be sent; the retry carries only the folder.
    if (wire.empty()) {
        // Arguments no folder could need: the running window still comes forward.
        message.arguments.clear();
        wire = EncodeHandOver(message);
    }
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_channel);
    // The owner check comes before any write, so another user's listener never receives our
    // arguments.
    if (wire.empty() || !socket.waitForConnected(m_options.answerTimeoutMs) ||
        !peerIsOwner(socket)) {
        return false;
    }
    socket.write(wire.data(), static_cast<qint64>(wire.size()));
    // One wait may flush only part of the data, so the loop runs until nothing is queued.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(m_options.answerTimeoutMs)) {
            return false;
        }
    }
    char answer = 0;
    return socket.waitForReadyRead(m_options.answerTimeoutMs) && socket.getChar(&answer) &&
           answer == Taken;
}

void SingleInstance::serve() {
    // Repeated calls do nothing, as does a call when this instance never got the channel.
    if (m_serving || !m_server->isListening()) {
        return;
    }
    m_serving = true;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
    // Takes connections that arrived before the signal was connected.
    acceptPending();
}

void SingleInstance::acceptPending() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsOwner(*socket)) {
            Drop(socket);
            continue;
        }
        // Qt stops reading at this size, so a flood shows up as bytes after the message.
        socket->setReadBufferSize(MessageLimit + 1);
        // Child of the socket, so it dies with it; readMessage finds it by name and reads "still
        // waiting" from its being active.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        deadline->setObjectName("deadline");
        connect(deadline, &QTimer::timeout, socket, [socket] { Drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        deadline->start(m_options.messageTimeoutMs);
        // The bytes may already have arrived before readyRead was connected.
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket) {
    auto* deadline = socket->findChild<QTimer*>("deadline", Qt::FindDirectChildrenOnly);
    if (deadline == nullptr || !deadline->isActive()) {
        return; // already answered or dropped
    }
    const qint64 available = socket->bytesAvailable();
    if (available < static_cast<qint64>(HandOverHeaderSize)) {
        return;
    }
    // peek leaves the header in place, so the full message is later read in one piece.
    const QByteArray header = socket->peek(HandOverHeaderSize);
    const auto length =
        HandOverBodyLength(std::string_view(header.constData(), HandOverHeaderSize));
    if (!length) {
        Drop(socket);
        return;
    }
    // If the header announces a 200-byte body, each readyRead returns here until header plus 200
    // bytes are buffered.
    if (available < static_cast<qint64>(HandOverHeaderSize) + static_cast<qint64>(*length)) {
        return;
    }
    // readAll also takes any bytes past the message, and DecodeHandOver is given them as well.
    const QByteArray bytes = socket->readAll();
    const auto message =
        DecodeHandOver(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!message) {
        Drop(socket);
        return;
    }
    // Stopped before the emit, so the socket counts as answered: later readyRead calls return
    // early, and the timer cannot drop it mid-answer.
    deadline->stop();
    QStringList arguments;
    for (const std::string& argument : message->arguments) {
        arguments << QString::fromStdString(argument);
    }
    emit handOver(arguments, QString::fromStdString(message->workingFolder));
    socket->putChar(Taken);
    // The disconnected signal then deletes the socket.
    socket->disconnectFromServer();
}
