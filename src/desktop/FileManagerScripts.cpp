/*
 * Produces the shell scripts for the two script-folder file managers and keeps one of ours per
 * folder. The scripts differ only in the name in a comment and the variable holding the open
 * folder's address. The marker on their second line is how IsOurScript tells ours from the user's,
 * reading a small regular file without following links. WriteScript writes under the current menu
 * text, then clears ours under any other name.
 */
#include "FileManagerScripts.h"

#include "FileManagerFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The second line of our scripts: their names are translated texts, so this tells ours apart.
constexpr char kScriptMarker[] = "# brontelix-folder-menu-entry";
// Far above any script of ours; a larger file is someone else's.
constexpr qint64 kScriptSizeLimit = 64 * 1024;

using Problem = std::optional<FileManagerProblem>;

// `uriVariable` holds the open folder's address.
QByteArray FolderMenuScript(const QString& program, const QString& fileManager,
                            const QString& uriVariable) {
    // exec replaces the shell, so the first folder that matches ends the script; the program path
    // is one shell word whatever it holds.
    const QString start = "exec " + ShellWord(program) + " /path ";
    return QString("#!/bin/sh\n" + QString(kScriptMarker) + "\n# " + fileManager +
                   " runs this in the open folder with the selected items as arguments. The\n"
                   "# first selected folder is searched; with none, the open folder.\n"
                   "for item in \"$@\"; do\n"
                   "    case $item in\n"
                   "    /*) ;;\n"
                   "    *) item=${PWD%/}/$item ;;\n"
                   "    esac\n"
                   "    if [ -d \"$item\" ]; then\n"
                   "        " +
                   start +
                   "\"$item\"\n"
                   "    fi\n"
                   "done\n"
                   "# Only a local folder can be searched.\n"
                   "case ${" +
                   uriVariable +
                   "-file:///} in\n"
                   "file:*) " +
                   start +
                   "\"$PWD\" ;;\n"
                   "esac\n")
        .toUtf8();
}

bool IsOurScript(const QString& path) {
    QString reason;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kScriptSizeLimit, false, reason);
    // Matching the exact first two lines keeps a script that merely mentions the marker elsewhere
    // from counting.
    return bytes && bytes->startsWith(QByteArray("#!/bin/sh\n") + kScriptMarker + '\n');
}

} // namespace

QByteArray NautilusScript(const QString& program) {
    return FolderMenuScript(program, "Nautilus", "NAUTILUS_SCRIPT_CURRENT_URI");
}

QByteArray CajaScript(const QString& program) {
    return FolderMenuScript(program, "Caja", "CAJA_SCRIPT_CURRENT_URI");
}

QString ScriptName(const QString& name) {
    QString file = name.trimmed();
    // Trimmed, with each '/' replaced by a look-alike division slash, so "A/B " gives "A∕B".
    return file.replace('/', QChar(0x2215)); // a slash cannot be in a file name
}

void RemoveOurScripts(const QString& folder, const QString& keep, FileManagerRemoval& removal) {
    // Hidden and system files are listed too; a symbolic link is never ours, because IsOurScript
    // reads without following links.
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : files) {
        if (info.fileName() != keep && IsOurScript(info.filePath())) {
            RemoveFile(info.filePath(), removal);
        }
    }
}

Problem WriteScript(const QString& folder, const QString& name, const QByteArray& text) {
    if (Problem problem = WriteWhole(folder + '/' + name, text, true)) {
        return problem;
    }
    FileManagerRemoval other; // ours in another language: a failure there is only a leftover
    RemoveOurScripts(folder, name, other);
    return std::nullopt;
}
