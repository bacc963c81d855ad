#include "ShellActions.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QStringList>
#include <QVariantMap>

namespace {
// Bounds each file-manager call, so an unanswering service holds the GUI thread for at most three
// seconds.
constexpr int kDBusTimeoutMs = 3000;

// True only for a normal reply; a missing bus, a missing service, an error reply or a timeout all
// give false.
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
    // The encoded address is plain ASCII, so fromLatin1 keeps it byte for byte; the second
    // argument is an empty string.
    const QDBusMessage reply = fm.call(method, QStringList{QString::fromLatin1(FileUrl(path).toEncoded())}, QString());
    return reply.type() == QDBusMessage::ReplyMessage;
}
} // namespace

QUrl FileUrl(const QByteArray& path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

void RevealInFileManager(const QByteArray& path) {
    if (!CallFileManager("ShowItems", path)) {
        const qsizetype slash = path.lastIndexOf('/');
        // For "/home/u/f" this opens "/home/u"; a path with no slash or only a leading one ("/f")
        // opens "/".
        OpenAddress(FileUrl(slash <= 0 ? QByteArray("/") : path.left(slash)));
    }
}

bool ShowFilePropertiesInFileManager(const QByteArray& path) {
    return CallFileManager("ShowItemProperties", path);
}

void OpenAddress(const QUrl& url) { QDesktopServices::openUrl(url); }

QUrl WebSearchAddress(const QString& baseUrl, const QString& extension) {
    // For ".xyz" the query is "filetype:%20.xyz"; a "&" or "#" in the extension would become %26
    // or %23.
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
        // NoBlock sends without waiting for any answer, so a slow notification service never
        // stalls the caller.
        n.call(QDBus::NoBlock, "Notify", QString("Brontelix"), 0u, QString("brontelix"), title, text,
               QStringList(), QVariantMap(), 5000);
    }
}
