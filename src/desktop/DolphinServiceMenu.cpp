/*
 * Builds a folder service-menu desktop file as UTF-8 bytes: the header and its single action share
 * the name and icon, and the action's Exec line runs the program with "/path" and %f.
 */
#include "DolphinServiceMenu.h"

#include "FileManagerFiles.h"

QByteArray DolphinServiceMenu(const QString& program, const QString& name) {
    // The program is Exec-quoted here, and KeyFileValue later escapes the whole Exec line, in the
    // order the key-file rules need.
    const QString exec = ExecArgument(program) + " /path %f";
    // The file and its one action both carry the name and the icon.
    const QString nameAndIcon = "Name=" + KeyFileValue(name) + "\nIcon=" + kEntryIcon + '\n';
    return QString("[Desktop Entry]\n"
                   "Type=Service\n" +
                   nameAndIcon +
                   "MimeType=inode/directory;\n"
                   "Actions=brontelixSearch;\n"
                   "X-KDE-Priority=TopLevel\n"
                   "X-KDE-Protocols=file\n"
                   "X-KDE-RequiredNumberOfUrls=1\n"
                   "\n"
                   "[Desktop Action brontelixSearch]\n" +
                   nameAndIcon + "Exec=" + KeyFileValue(exec) + '\n')
        .toUtf8();
}
