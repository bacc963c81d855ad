#include "SingleInstance.h"
#include "PathText.h"

#include "HandOver.h"
#include "UniqueFd.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

constexpr char Taken = '\x06';
// A start that finds the abstract name bound but nobody listening has met a holder between
// binding and listening, or one that is dying: it asks again a few times before it gives up on
// the channel.
constexpr int ClaimAttempts = 6;
constexpr char SocketFileName[] = "brontelix-instance";
constexpr qint64 MessageLimit = qint64{HandOverHeaderSize} + qint64{HandOverMaxBody};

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

// An exclusive lock on a file of the user's runtime folder, held for one claim. Not taken in
// time (a start of ours that hangs in its claim), the claim goes on without it.
class ClaimLock {
public:
    ClaimLock(const QString& path, int waitMs)
        : m_fd(::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)) {
        const QDeadlineTimer deadline(waitMs);
        while (m_fd && ::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                m_fd.reset();
                break;
            }
            QThread::msleep(5);
        }
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    UniqueFd m_fd; // closing it lets go of the lock
};

// Removes a socket file nobody listens on; anything else at the path stays.
void RemoveDeadSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        (void)::unlink(name.constData());
    }
}

void Drop(QLocalSocket* socket) {
    socket->abort();
    socket->deleteLater();
}

std::vector<std::string> ByteList(const QStringList& list) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& s : list) {
        out.push_back(ExactPathBytes(s));
    }
    return out;
}

} // namespace

QString SingleInstance::DefaultChannel() {
    return ChannelIn(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                     "brontelix-" + QString::number(::getuid()));
}

QString SingleInstance::ChannelIn(const QString& runtimeFolder, const QString& abstractName,
                                  uid_t owner) {
    if (!runtimeFolder.startsWith('/')) {
        return abstractName;
    }
    const QString path = runtimeFolder + '/' + SocketFileName;
    struct stat st {};
    const bool ownFolder = ::lstat(QFile::encodeName(runtimeFolder).constData(), &st) == 0 &&
                           S_ISDIR(st.st_mode) && st.st_uid == owner &&
                           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    const bool fits =
        static_cast<std::size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
    return ownFolder && fits ? path : abstractName;
}

SingleInstance::SingleInstance(QString channel, SingleInstanceOptions options, QObject* parent)
    : QObject(parent), m_channel(std::move(channel)), m_options(options),
      m_server(new QLocalServer(this)) {
    if (!isFile()) {
        m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::peerIsOwner(const QLocalSocket& socket) const {
    uid_t uid = 0;
    return PeerUid(socket, uid) && uid == m_options.owner;
}

SingleInstance::Peer SingleInstance::connectTo(QLocalSocket& socket) const {
    socket.setSocketOptions(isFile() ? QLocalSocket::NoOptions
                                     : QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_channel);
    // The holder's user id is known as soon as the connection is queued, before it is accepted.
    if (socket.waitForConnected(m_options.connectTimeoutMs)) {
        return peerIsOwner(socket) ? Peer::Owner : Peer::Stranger;
    }
    const auto error = socket.error();
    socket.abort();
    return error == QLocalSocket::ConnectionRefusedError ||
                   error == QLocalSocket::ServerNotFoundError
               ? Peer::Nobody
               : Peer::Silent;
}

SingleInstance::Role SingleInstance::claim() {
    return isFile() ? claimFile() : claimAbstract();
}

std::optional<SingleInstance::Role> SingleInstance::listenOrAsk() {
    if (m_server->listen(m_channel)) {
        return Role::First;
    }
    if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
        return Role::Alone;
    }
    QLocalSocket probe;
    switch (connectTo(probe)) {
    case Peer::Owner:
        return Role::Second;
    case Peer::Stranger: // another user has taken our name: it gets nothing from us
    case Peer::Silent:   // a holder that takes no connection is not worth waiting for
        return Role::Alone;
    case Peer::Nobody:
        break;
    }
    return std::nullopt;
}

SingleInstance::Role SingleInstance::claimAbstract() {
    for (int attempt = 0; attempt < ClaimAttempts; ++attempt) {
        if (const auto role = listenOrAsk()) {
            return *role;
        }
        QThread::msleep(10UL << attempt);
    }
    return Role::Alone;
}

SingleInstance::Role SingleInstance::claimFile() {
    // Every claim listens before it lets go of the lock, so under it a socket file that nobody
    // listens on is dead.
    const ClaimLock lock(m_channel + ".lock", 3 * m_options.connectTimeoutMs);
    if (const auto role = listenOrAsk()) {
        return *role;
    }
    RemoveDeadSocket(m_channel);
    return m_server->listen(m_channel) ? Role::First : Role::Alone;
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
    HandOverMessage message{ExactPathBytes(workingFolder), ByteList(arguments)};
    std::string wire = EncodeHandOver(message);
    if (wire.empty()) {
        // Arguments no folder could need: the running window still comes forward.
        message.arguments.clear();
        wire = EncodeHandOver(message);
    }
    QLocalSocket socket;
    if (wire.empty() || connectTo(socket) != Peer::Owner) {
        return false;
    }
    socket.write(wire.data(), static_cast<qint64>(wire.size()));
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
    if (m_serving || !m_server->isListening()) {
        return;
    }
    m_serving = true;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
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
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        deadline->setObjectName("deadline");
        connect(deadline, &QTimer::timeout, socket, [socket] { Drop(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        deadline->start(m_options.messageTimeoutMs);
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
    const QByteArray header = socket->peek(HandOverHeaderSize);
    const auto length =
        HandOverBodyLength(std::string_view(header.constData(), HandOverHeaderSize));
    if (!length) {
        Drop(socket);
        return;
    }
    if (available < static_cast<qint64>(HandOverHeaderSize) + static_cast<qint64>(*length)) {
        return;
    }
    const QByteArray bytes = socket->readAll();
    const auto message =
        DecodeHandOver(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!message) {
        Drop(socket);
        return;
    }
    deadline->stop();
    QStringList arguments;
    for (const std::string& argument : message->arguments) {
        arguments << ExactPathText(argument);
    }
    emit handOver(arguments, ExactPathText(message->workingFolder));
    socket->putChar(Taken);
    socket->disconnectFromServer();
}
