#pragma once
// Helpers for the text files of /proc.

#include <string>
#include <string_view>

// Undoes the kernel's octal escapes of blanks, tabs, newlines and backslashes ("\040").
[[nodiscard]] std::string DecodeOctalEscapes(std::string_view text);

// The whole content of a file, empty when it cannot be read.
[[nodiscard]] std::string ReadWholeFile(const std::string& path);
