#pragma once
// Dolphin's folder-menu entry: a service menu, written whole.

#include <QByteArray>
#include <QString>

// Dolphin (KDE Frameworks 5.85 and later, and 6): a service menu for folders, shown for one
// local folder, the clicked one or the open one. KIO passes %f as one argument.
[[nodiscard]] QByteArray DolphinServiceMenu(const QString& program, const QString& name);
