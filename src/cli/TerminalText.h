#pragma once
// Fitting a progress line into one terminal row, so that "\r" can overwrite it.

#include <string>
#include <string_view>

// Columns a UTF-8 text takes on a terminal: East Asian wide characters take two, combining
// marks none, invalid bytes one each.
[[nodiscard]] int DisplayColumns(std::string_view text);

// `head` followed by as much of `tail` as fits in `columns`; a tail that does not fit loses
// its middle ("/home/u/...ideos/film.mkv"). Never cuts inside a UTF-8 character.
[[nodiscard]] std::string FitLine(std::string_view head, std::string_view tail, int columns);

// Columns of the terminal on standard error, or 80.
[[nodiscard]] int TerminalColumns();
