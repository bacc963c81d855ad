#pragma once
// Nautilus's and Caja's folder-menu entries: a script each, named by the menu text (so a
// translated name), told from the user's own scripts by its marker line.

#include "FileManagerEntries.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Nautilus and Caja run a script in the open folder with the selected items as arguments,
// relative to that folder (or absolute, from a search view), and none when the click was on
// the folder's empty area. Each script starts `program` with "/path" and the first selected
// folder, or the open folder when it is local.
[[nodiscard]] QByteArray NautilusScript(const QString& program);
[[nodiscard]] QByteArray CajaScript(const QString& program);

// The script's file name for the menu text `name`.
[[nodiscard]] QString ScriptName(const QString& name);

// Writes the script `name` into `folder` (made when missing), then removes our scripts there
// under another name (another language's menu text); a failure there is only a leftover.
[[nodiscard]] std::optional<FileManagerProblem>
WriteScript(const QString& folder, const QString& name, const QByteArray& text);

// Removes our scripts in `folder` but the one named `keep`, counting them in `removal`.
void RemoveOurScripts(const QString& folder, const QString& keep, FileManagerRemoval& removal);
