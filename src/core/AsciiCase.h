#pragma once
// ASCII case folding: the extension lists and the export names are ASCII, and any other byte of
// a file name must pass through untouched.

#include <string>
#include <string_view>

[[nodiscard]] inline std::string LowerAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}
