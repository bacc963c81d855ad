/*
 * Measures and cleans text for a terminal. Glyphs splits UTF-8 into per-character byte spans with
 * a column width each; DisplayColumns adds those widths, and FitLine uses the spans to cut a
 * tail's middle only at character boundaries. TerminalSafe escapes control and invalid bytes.
 * ProgressLine makes the folder terminal-safe before fitting it, so the fit is measured on the
 * escaped text that is actually printed.
 */
#include "TerminalText.h"

#include "Utf8.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {
struct Glyph {
    std::size_t offset;
    std::size_t length;
    int columns;
};

// Zero columns for the combining marks U+0300..U+036F and the zero-width U+200B..U+200F; two for
// the listed wide blocks; one for everything else.
int ColumnsOf(char32_t cp) {
    if ((cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200F)) {
        return 0;
    }
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) ||
                      (cp >= 0x20000 && cp <= 0x3FFFD);
    return wide ? 2 : 1;
}

std::vector<Glyph> Glyphs(std::string_view text) {
    std::vector<Glyph> glyphs;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length; a stray continuation byte (0x80..0xBF) counts as a
        // one-byte glyph.
        std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four.
        char32_t cp = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((c & 0xC0) != 0x80) {
                length = 1; // not a valid sequence: the byte stands alone
                cp = b;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // A lone non-ASCII byte is printed as one column whatever code point it would otherwise
        // decode to.
        glyphs.push_back({i, length, length == 1 && b >= 0x80 ? 1 : ColumnsOf(cp)});
        i += length;
    }
    return glyphs;
}
} // namespace

int DisplayColumns(std::string_view text) {
    int columns = 0;
    for (const Glyph& g : Glyphs(text)) {
        columns += g.columns;
    }
    return columns;
}

std::string FitLine(std::string_view head, std::string_view tail, int columns) {
    std::string line(head);
    const int room = columns - DisplayColumns(head);
    if (DisplayColumns(tail) <= room) {
        return line + std::string(tail);
    }
    // With fewer than five columns free, the tail is dropped entirely rather than shown as bare
    // dots.
    if (room < 5) {
        return line;
    }
    // Keep the start and, preferably, more of the end: the file's own folder is there.
    const std::vector<Glyph> glyphs = Glyphs(tail);
    // A third of the room goes to the front. For room 20 and "/home/u/videos/film.mkv", the front
    // is "/home" (5 columns), "..." takes 3, and the back gets "eos/film.mkv" (12 columns).
    const int keepFront = (room - 3) / 3;
    int front = 0;
    std::size_t frontEnd = 0;
    for (const Glyph& g : glyphs) {
        if (front + g.columns > keepFront) {
            break;
        }
        front += g.columns;
        frontEnd = g.offset + g.length;
    }
    int back = 0;
    std::size_t backStart = tail.size();
    for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) {
        // The back stops before it would overlap glyphs already taken for the front.
        if (front + 3 + back + it->columns > room || it->offset < frontEnd) {
            break;
        }
        back += it->columns;
        backStart = it->offset;
    }
    return line + std::string(tail.substr(0, frontEnd)) + "..." +
           std::string(tail.substr(backStart));
}

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += prefix;
    out += kDigits[(value >> 4) & 0xF];
    out += kDigits[value & 0xF];
}
} // namespace

std::string TerminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            AppendHex(out, "\\x", b);
            ++i;
        } else if (b == '\t' || b == '\n' || b == '\r') {
            out += b == '\t' ? "\\t" : b == '\n' ? "\\n" : "\\r";
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            AppendHex(out, "\\x", b);
            ++i;
        } else if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            AppendHex(out, "\\u00", static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string ProgressLine(std::string_view head, std::string_view folder, int columns) {
    return "\r\033[K" + FitLine(head, TerminalSafe(folder), columns);
}

int TerminalColumns() {
    winsize ws{};
    // Standard error is measured because the progress line is written there; width 0 or no
    // terminal gives 80.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
        return ws.ws_col;
    }
    return 80;
}
