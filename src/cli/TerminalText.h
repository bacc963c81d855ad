#pragma once
// Text for a terminal: control characters made harmless, and a progress line fitted into one
// terminal row so that "\r" can overwrite it.

#include <string>
#include <string_view>

// Columns a UTF-8 text takes on a terminal: East Asian wide characters take two, combining
// marks none, invalid bytes one each.
[[nodiscard]] int DisplayColumns(std::string_view text);

// `head` followed by as much of `tail` as fits in `columns`; a tail that does not fit loses
// its middle ("/home/u/...ideos/film.mkv"). Never cuts inside a UTF-8 character.
[[nodiscard]] std::string FitLine(std::string_view head, std::string_view tail, int columns);

// `text` with every byte a terminal could act on written out: C0 controls and DEL as "\t",
// "\n", "\r" or "\xHH" (so ESC, the start of every escape sequence, is "\x1b"), C1 controls
// encoded in UTF-8 as "\u0080".."\u009f", and bytes that are no valid UTF-8 (a stray 0x9b is
// a C1 CSI to an 8-bit terminal) as "\xHH". Everything else, backslashes included, is kept.
[[nodiscard]] std::string TerminalSafe(std::string_view text);

// The progress line: "\r", erase to the end of the row, `head`, then `folder` made terminal-safe
// and shortened to fit in `columns`.
[[nodiscard]] std::string ProgressLine(std::string_view head, std::string_view folder, int columns);

// Columns of the terminal on standard error, or 80.
[[nodiscard]] int TerminalColumns();
