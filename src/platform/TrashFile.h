#pragma once
// Moving a file to the desktop's trash (the freedesktop.org trash through Qt), so that the
// trash is the undo. GUI thread or any other; one call per file.

#include <QByteArray>
#include <QString>

// Moves the file at `path` (bytes as the file system names it) to the trash. On failure returns
// false and says why in `reason` (the system's words, may be empty).
[[nodiscard]] bool MoveFileToTrash(const QByteArray& path, QString* reason);
