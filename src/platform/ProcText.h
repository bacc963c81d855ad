#pragma once
// Helpers for the text files of /proc.

#include <cstddef>
#include <string>
#include <string_view>

// Undoes the kernel's octal escapes of blanks, tabs, newlines and backslashes ("\040").
[[nodiscard]] std::string DecodeOctalEscapes(std::string_view text);

// The most of a /proc or /sys text file that is read: far more than any real mount table.
inline constexpr std::size_t kMaxProcText = 16u << 20;
