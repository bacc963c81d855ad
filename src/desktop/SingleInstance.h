#pragma once
// One running program per user: a local socket, the channel. Whoever listens on it first is the
// running instance; a later start finds it taken, warns, hands its arguments and working folder
// over (the form is in HandOver.h) and ends.
//
// The channel is a socket file in the user's own runtime folder ($XDG_RUNTIME_DIR), where no
// other user can take the name. A file left by a crash is found dead (nobody listens) and
// replaced; the claims of the user's starts take turns through a lock file beside it, so that a
// start that has bound the name but not yet listens is never mistaken for a dead one. Without a
// safe runtime folder the channel is an abstract socket, "brontelix-<uid>", which anyone can bind
// first: a start gives up on a holder that is not the user's, or that does not take the
// connection at once, and runs alone.
//
// Either way both sides check the other's user id (SO_PEERCRED), and the running instance reads
// only whole, valid messages of its own user, each within a time-out; anything else is dropped
// without a word.
//
// Threads: a SingleInstance lives on one thread with an event loop (the GUI thread in the
// program); the second start's side blocks that thread briefly and needs no event loop.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

class QLocalServer;
class QLocalSocket;

struct SingleInstanceOptions {
    int messageTimeoutMs = 2000; // a message must arrive whole within this after connecting
    int connectTimeoutMs = 1000; // a holder that has not taken the connection by then is dead
    int answerTimeoutMs = 5000;  // each step of a hand-over waits at most this long
    uid_t owner = ::getuid();    // the only user whose instances count
};

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        First,  // this process holds the channel and runs the window
        Second, // another instance of the owner holds it
        Alone,  // the channel cannot be used (held by someone else, or broken): run, unreachable
    };

    // A channel that begins with "/" is a socket file; any other is an abstract socket's name.
    [[nodiscard]] static QString DefaultChannel();
    // The socket file "brontelix-instance" in `runtimeFolder` when that is a folder of `owner`'s
    // own (not a link, no access for group or others) and the path fits a socket address; else
    // `abstractName`.
    [[nodiscard]] static QString ChannelIn(const QString& runtimeFolder,
                                           const QString& abstractName, uid_t owner = ::getuid());

    explicit SingleInstance(QString channel, SingleInstanceOptions options = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Settles the role; a Second instance has then called `warnRunning` (which may block until
    // the user dismisses it) and afterwards handed `arguments` and `workingFolder` over.
    [[nodiscard]] Role start(const QStringList& arguments, const QString& workingFolder,
                             const std::function<void()>& warnRunning);

    // Settles the role only: listen, else see whether a live instance of the owner answers.
    [[nodiscard]] Role claim();

    // From now on the channel's messages are read (the First instance calls this once the
    // receiver of handOver is connected; until then callers wait in the socket's queue).
    void serve();

    // One hand-over; true when the running instance has taken it.
    [[nodiscard]] bool sendHandOver(const QStringList& arguments,
                                    const QString& workingFolder) const;

signals:
    // A valid message, emitted before the sender is told that it was taken.
    void handOver(const QStringList& arguments, const QString& workingFolder);

private:
    enum class Peer {
        Owner,    // connected to the owner's instance
        Stranger, // connected, but the holder is someone else
        Nobody,   // nothing listens on the name (free, dead, or bound and not listening yet)
        Silent,   // the connection was not taken in time
    };

    [[nodiscard]] bool isFile() const { return m_channel.startsWith('/'); }
    // Listens on the channel, or asks whoever holds it; nullopt when nobody answers there.
    [[nodiscard]] std::optional<Role> listenOrAsk();
    [[nodiscard]] Role claimAbstract();
    [[nodiscard]] Role claimFile();
    [[nodiscard]] Peer connectTo(QLocalSocket& socket) const;
    void acceptPending();
    void readMessage(QLocalSocket* socket);
    [[nodiscard]] bool peerIsOwner(const QLocalSocket& socket) const;

    QString m_channel;
    SingleInstanceOptions m_options;
    QLocalServer* m_server = nullptr;
    bool m_serving = false;
};
