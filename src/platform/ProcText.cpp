/*
 * Turns the kernel's backslash-and-three-octal-digit escapes back into single bytes and copies
 * every other character unchanged.
 */
#include "ProcText.h"

std::string DecodeOctalEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view oct = text.substr(i + 1, 3);
            if (oct.find_first_not_of("01234567") == std::string_view::npos) {
                // Each digit gives three bits: "\040" becomes 32, a blank.
                out += static_cast<char>(((oct[0] - '0') << 6) | ((oct[1] - '0') << 3) |
                                         (oct[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
