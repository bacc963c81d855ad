#pragma once
// Thunar's folder-menu entry: a custom action in the user's uca.xml (see ThunarUca.h).

#include "FileManagerEntries.h"

#include <QString>
#include <optional>

// Puts our action into the uca.xml at `path` (made when missing or blank), in place of the one
// there; a file that does not parse is left untouched and named.
[[nodiscard]] std::optional<FileManagerProblem>
WriteThunarAction(const QString& path, const QString& program, const QString& name);

// Takes our actions out of the uca.xml at `path`, counting them in `removal`; the file goes when
// nothing but what activating made is left.
void RemoveThunarAction(const QString& path, FileManagerRemoval& removal);
