/*
 * Quoting for the three formats the entries use, plus the file work every writer shares. That work
 * covers whole-file replacement under a freshly made folder and removal that counts what it found
 * into a FileManagerRemoval. It also covers bounded reads that check the file type both by name
 * and on the opened descriptor.
 */
#include "FileManagerFiles.h"

#include "ErrorText.h"
#include "WriteTarget.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

using Problem = std::optional<FileManagerProblem>;

QString SystemReason(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

// create_directories makes every missing level and reports no error when the folder already
// exists; any error becomes a problem naming the folder.
Problem MakeFolder(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error) {
        return FileManagerProblem{folder, SystemReason(error)};
    }
    return std::nullopt;
}

} // namespace

QString ShellWord(const QString& text) {
    // Single quotes stop every shell expansion, and an inner quote closes, adds an escaped quote
    // and reopens, so it's becomes 'it'\''s'.
    return '\'' + QString(text).replace('\'', "'\\''") + '\'';
}

QString ExecArgument(const QString& text) {
    QString quoted = "\"";
    for (const QChar c : text) {
        // These four get a backslash inside the double quotes, and a % is doubled so no field code
        // is read from it: a% b becomes "a%% b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + '"';
}

QString KeyFileValue(const QString& text) {
    QString value;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    // A key-file reader drops leading whitespace, so a leading space becomes \s; spaces further in
    // stay as they are.
    return value.startsWith(' ') ? "\\s" + value.mid(1) : value;
}

Problem WriteWhole(const QString& path, const QByteArray& bytes, bool executable) {
    if (Problem problem = MakeFolder(QFileInfo(path).path())) {
        return problem;
    }
    std::string refused;
    // On failure errno holds the cause, and a non-empty refused names the path that refused, which
    // is then reported instead of path.
    if (!ReplaceWholeFile(
            QFile::encodeName(path).toStdString(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
            ".brontelix-", 0666, executable ? std::optional<mode_t>(0755) : std::nullopt,
            &refused)) {
        const QString reason = QString::fromLocal8Bit(ErrorText(errno));
        return FileManagerProblem{refused.empty() ? path : QFile::decodeName(refused.c_str()),
                                  reason};
    }
    return std::nullopt;
}

bool Exists(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a dangling link reads as missing; isSymLink still finds
    // it, so it is counted and removed.
    return info.exists() || info.isSymLink();
}

void RemoveFile(const QString& path, FileManagerRemoval& removal) {
    if (!Exists(path)) {
        return;
    }
    // Counted before removing, so a file that is there but cannot go counts as found and as a
    // problem both.
    ++removal.found;
    QFile file(path);
    if (!file.remove()) {
        removal.problems.push_back({path, file.errorString()});
    }
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 limit, bool followLink,
                                          QString& reason) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // The type is checked before opening because opening a FIFO could block, and lstat keeps a
    // link from being followed.
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return std::nullopt;
    }
    const int fd =
        ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    QFile file;
    // Checked again on what was opened: the name may point elsewhere by now.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = st.st_size > limit ? QString("larger than %1 bytes").arg(limit)
                                    : QString("not a regular file");
        ::close(fd);
        return std::nullopt;
    }
    // Reading at most limit bytes caps a file that grew after the fstat.
    const QByteArray bytes = file.read(limit);
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}
