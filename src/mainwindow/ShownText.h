#pragma once
// Names as the user reads them: a control character in a file name (a line feed, a tab, an
// escape) would break a row into clipped half-lines or vanish, so it is shown as a visible mark
// instead. Only for showing; every action keeps the exact bytes.

#include <QString>

// A line feed, tab and carriage return as "\n", "\t", "\r"; other C0 controls and DEL as
// "\x1b"; C1 controls and the line and paragraph separators as "\u0085".
[[nodiscard]] QString ShownText(const QString& text);
