#pragma once
// Nemo's folder-menu entry: an action file, written whole.

#include <QByteArray>
#include <QString>

// Nemo puts the selected paths (or the open folder's, with nothing selected) in place of %F,
// each in the quotes that Quote names, then splits the line as a shell would. Several selected
// folders would arrive as several arguments, which the program would join into one path, so a
// shell passes on the first alone.
[[nodiscard]] QByteArray NemoAction(const QString& program, const QString& name);
