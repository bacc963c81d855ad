#pragma once
// What the desktop does for us: showing a file in the file manager, its properties, opening an
// address, a notification where no tray exists. Qt and D-Bus; GUI thread only.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// Paths are the file system's bytes, which need not be valid UTF-8.

// How an attempt to open something ended: true once one of the desktop's ways took it, false
// when every way failed. Called exactly once, on the GUI thread, either before the call that
// was given it returns or later, when a helper program has ended.
using OpenDone = std::function<void(bool opened)>;

// A helper program to try, with its arguments.
struct OpenCommand {
    QString program;
    QStringList arguments;
};

// One of the desktop's ways: either one that answers at once (`direct`: D-Bus,
// QDesktopServices), or a helper program that counts as done when it ends with status 0, so
// that a helper which runs but finds nothing to open the thing with passes on to the next way.
struct OpenWay {
    std::function<bool()> direct;
    OpenCommand command;
};

// Tries `ways` in order until one takes the request; `done` gets the outcome.
void OpenByFirstWay(std::vector<OpenWay> ways, OpenDone done);

// Opens the file manager on the file's folder with the file selected
// (org.freedesktop.FileManager1.ShowItems); without that service, opens the folder as
// OpenAddress opens an address.
void RevealInFileManager(const QByteArray& path, OpenDone done);

// Asks the file manager for the file's properties window. False when no file manager offers
// one; the caller then shows its own.
[[nodiscard]] bool ShowFilePropertiesInFileManager(const QByteArray& path);

// Opens an address (a web page, or a file:// address to open a file with its program) with the
// desktop's default handler: xdg-open, then gio open, then QDesktopServices where there is no
// xdg-open. The helpers come first because they say whether they found a program: on X11
// QDesktopServices only starts xdg-open and reports that it started, so a desktop without any
// browser would stay silent.
void OpenAddress(const QUrl& url, OpenDone done);

// The address of a web search for files of `extension` (".xyz"), on the engine at `baseUrl`
// (scheme and host). The extension comes from a file name, so it is percent-encoded: it can
// never add parameters of its own to the query.
[[nodiscard]] QUrl WebSearchAddress(const QString& baseUrl, const QString& extension);

// A desktop notification (org.freedesktop.Notifications), for desktops without a tray.
void ShowDesktopNotification(const QString& title, const QString& text);

// A file path as a file:// address; bytes that are not UTF-8 stay as they are.
[[nodiscard]] QUrl FileUrl(const QByteArray& path);
