#pragma once
// What the desktop does for us: showing a file in the file manager, its properties, opening an
// address, a notification where no tray exists. Qt and D-Bus; GUI thread only.

#include <QByteArray>
#include <QString>
#include <QUrl>

// Paths are the file system's bytes, which need not be valid UTF-8.

// Opens the file manager on the file's folder with the file selected
// (org.freedesktop.FileManager1.ShowItems); without that service, opens the folder.
void RevealInFileManager(const QByteArray& path);

// Asks the file manager for the file's properties window. False when no file manager offers
// one; the caller then shows its own.
[[nodiscard]] bool ShowFilePropertiesInFileManager(const QByteArray& path);

// Opens an address with the desktop's default handler.
void OpenAddress(const QUrl& url);

// The address of a web search for files of `extension` (".xyz"), on the engine at `baseUrl`
// (scheme and host). The extension comes from a file name, so it is percent-encoded: it can
// never add parameters of its own to the query.
[[nodiscard]] QUrl WebSearchAddress(const QString& baseUrl, const QString& extension);

// A desktop notification (org.freedesktop.Notifications), for desktops without a tray.
void ShowDesktopNotification(const QString& title, const QString& text);

// A file path as a file:// address; bytes that are not UTF-8 stay as they are.
[[nodiscard]] QUrl FileUrl(const QByteArray& path);
