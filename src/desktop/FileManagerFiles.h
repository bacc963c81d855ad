#pragma once
// The file work that the folder-menu entries of every file manager share: quoting for their
// formats, whole-file writes, removal that counts what it found, and reads that never block.

#include "FileManagerEntries.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The icon every entry shows: the program's own, from the icon theme.
inline constexpr char kEntryIcon[] = "brontelix";

// One word for a POSIX shell, whatever it holds.
[[nodiscard]] QString ShellWord(const QString& text);

// A quoted argument of an Exec line (Desktop Entry rules, which Nemo's shell-like parsing reads
// the same way): ", `, $ and \ escaped; a literal % is %%.
[[nodiscard]] QString ExecArgument(const QString& text);

// A key-file string value: the escapes of the Desktop Entry rules, applied after the Exec quoting.
[[nodiscard]] QString KeyFileValue(const QString& text);

// Replaces the file at once (a reader sees the old one or the new one, never half of it), by
// the same rule as every file the program writes whole (WriteTarget.h).
[[nodiscard]] std::optional<FileManagerProblem>
WriteWhole(const QString& path, const QByteArray& bytes, bool executable);

// Whether `path` is there, a dangling link too.
[[nodiscard]] bool Exists(const QString& path);

// Removes `path` when it is there, counting it as found; a failure is a problem of `removal`.
void RemoveFile(const QString& path, FileManagerRemoval& removal);

// At most `limit` bytes of a regular file, or why not. Nothing here waits: a FIFO or a device
// (whose open or read could block the caller for good) is refused before it is read, and with
// `followLink` false a symbolic link is refused as well.
[[nodiscard]] std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 limit,
                                                        bool followLink, QString& reason);
