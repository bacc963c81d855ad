/*
 * Provides desktop services over D-Bus and helper programs. Openings go through a list of ways
 * that TryFrom tries in order: direct ways answer at once, and helper processes answer through
 * their exit. The list is shared by pointer, so each retry after a process ends continues from the
 * next index. Revealing a file tries the FileManager1 ShowItems call first, then opens its folder
 * like any address. Notifications are sent without waiting for an answer.
 */
#include "ShellActions.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>
#include <memory>

namespace {
constexpr int kDBusTimeoutMs = 3000;

// False when there is no session bus, no FileManager1 service, or the call ends in an error or the
// timeout; only a real reply counts as true.
bool CallFileManager(const char* method, const QByteArray& path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusInterface fm("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                      "org.freedesktop.FileManager1", bus);
    if (!fm.isValid()) {
        return false;
    }
    fm.setTimeout(kDBusTimeoutMs);
    const QDBusMessage reply =
        fm.call(method, QStringList{QString::fromLatin1(FileUrl(path).toEncoded())}, QString());
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Tries ways[next] and, when it fails, the ones after it.
void TryFrom(std::shared_ptr<const std::vector<OpenWay>> ways, std::size_t next, OpenDone done) {
    // Direct ways are tried in a plain loop, and the first way whose function is empty stops it
    // and is started as a process.
    for (; next < ways->size() && (*ways)[next].direct; ++next) {
        if ((*ways)[next].direct()) {
            done(true);
            return;
        }
    }
    if (next >= ways->size()) {
        done(false);
        return;
    }
    const OpenCommand& command = (*ways)[next].command;
    // Owned by the application, not by a window: the helper may outlive the window that asked.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(command.program);
    process->setArguments(command.arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel); // its complaint stays visible
    // The flag lets only the first outcome through, so done is called once and the process is
    // scheduled for deletion once.
    auto settled = std::make_shared<bool>(false);
    auto settle = [process, settled, ways, next, done](bool opened) {
        if (*settled) {
            return;
        }
        *settled = true;
        process->deleteLater();
        if (opened) {
            done(true);
        } else {
            // On failure the chain continues from next + 1, now from the event loop, over the same
            // shared list.
            TryFrom(ways, next + 1, done);
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [settle](int code, QProcess::ExitStatus status) {
                         // Only a normal exit with code 0 counts; a crash or a nonzero code passes
                         // on to the next way.
                         settle(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [settle](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             settle(false);
                         }
                     });
    process->start();
}

// xdg-open, then GLib's gio, then Qt's own choice (a portal, $BROWSER, a browser it knows).
// Where xdg-open exists Qt would only start it again, unwatched, so that way is left out.
std::vector<OpenWay> AddressWays(const QUrl& url) {
    const QString address = QString::fromLatin1(url.toEncoded());
    return {{{}, {"xdg-open", {address}}},
            {{}, {"gio", {"open", address}}},
            {[url] {
                 return QStandardPaths::findExecutable("xdg-open").isEmpty() &&
                        QDesktopServices::openUrl(url);
             },
             {}}};
}
} // namespace

QUrl FileUrl(const QByteArray& path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

void OpenByFirstWay(std::vector<OpenWay> ways, OpenDone done) {
    TryFrom(std::make_shared<const std::vector<OpenWay>>(std::move(ways)), 0, std::move(done));
}

void RevealInFileManager(const QByteArray& path, OpenDone done) {
    const qsizetype slash = path.lastIndexOf('/');
    std::vector<OpenWay> ways{{[path] { return CallFileManager("ShowItems", path); }, {}}};
    // The parent folder: /tmp/a.txt gives /tmp, while a file at the root (slash at 0) or a path
    // without a slash gives /.
    for (OpenWay& way : AddressWays(FileUrl(slash <= 0 ? QByteArray("/") : path.left(slash)))) {
        ways.push_back(std::move(way));
    }
    OpenByFirstWay(std::move(ways), std::move(done));
}

bool ShowFilePropertiesInFileManager(const QByteArray& path) {
    return CallFileManager("ShowItemProperties", path);
}

void OpenAddress(const QUrl& url, OpenDone done) {
    OpenByFirstWay(AddressWays(url), std::move(done));
}

QUrl WebSearchAddress(const QString& baseUrl, const QString& extension) {
    // Only the extension is encoded here, so .c++ gives filetype:%20.c%2B%2B.
    const QByteArray query = "filetype:%20" + QUrl::toPercentEncoding(extension);
    return QUrl::fromEncoded(baseUrl.toUtf8() + "/search?q=" + query);
}

void ShowDesktopNotification(const QString& title, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusInterface n("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                     "org.freedesktop.Notifications", bus);
    if (n.isValid()) {
        // NoBlock sends without waiting for a reply. Replaces-id 0 asks for a new notification,
        // the empty list means no actions, and 5000 is the display time in milliseconds.
        n.call(QDBus::NoBlock, "Notify", QString("Brontelix"), 0u, QString("brontelix"), title,
               text, QStringList(), QVariantMap(), 5000);
    }
}
