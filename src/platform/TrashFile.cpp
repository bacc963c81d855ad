#include "TrashFile.h"

#include "ErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Creates the missing folders of `path`, each for its owner only, as the trash wants them.
void MakeOwnFolders(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash != -1;
         slash = path.indexOf('/', slash + 1)) {
        ::mkdir(path.left(slash).constData(), 0700);
    }
    ::mkdir(path.constData(), 0700);
}
} // namespace

bool MoveFileToTrash(const QByteArray& path, QString* reason) {
    const QString name = QFile::decodeName(path);
    if (QFile::encodeName(name) != path) {
        // The name does not survive the way to Qt and back: the trash would be asked for a
        // file of another name, which may exist.
        *reason = QString::fromLocal8Bit(ErrorText(EILSEQ));
        return false;
    }
    // The home trash lives in the user's data folder. Qt makes the trash inside it but not the
    // folder itself, and where it cannot make the trash it moves the file into "files" below
    // the working folder instead: the trash is made here first, and the move refused without it.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty()) {
        *reason = QString::fromLocal8Bit(ErrorText(ENOENT));
        return false;
    }
    const QByteArray trash = QFile::encodeName(dataHome) + "/Trash";
    MakeOwnFolders(trash);
    struct stat st {};
    if (::lstat(trash.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) || st.st_mode == 0 ? errno : ENOTDIR;
        *reason = QString::fromLocal8Bit(ErrorText(error));
        return false;
    }
    QFile file(name);
    if (!file.moveToTrash()) {
        *reason = file.errorString();
        return false;
    }
    // Where it went: a trash's "files" folder, named absolutely. Anything else is put back.
    const QFileInfo inTrash(file.fileName());
    if (!inTrash.isAbsolute() || QFileInfo(inTrash.path()).fileName() != "files") {
        // Never over a file made at the old name meanwhile.
        ::renameat2(AT_FDCWD, QFile::encodeName(file.fileName()).constData(), AT_FDCWD,
                    path.constData(), RENAME_NOREPLACE);
        *reason = QString::fromLocal8Bit(ErrorText(ENOTDIR));
        return false;
    }
    return true;
}
