/*
 * Converts between UTF-8 and UTF-16 one sequence or unit at a time, letting BadText decide what
 * each undecodable byte or unpaired surrogate becomes. The byte-keeping pair maps each such byte
 * 0x80..0xFF to U+DC80..U+DCFF and back, so a file name that is not UTF-8 survives the round trip.
 * The little-endian helpers move units to and from bytes without checking them.
 */
#include "Utf16.h"

#include "Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char16_t kHighFirst = 0xD800;
constexpr char16_t kHighLast = 0xDBFF;
constexpr char16_t kLowFirst = 0xDC00;
constexpr char16_t kLowLast = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
// The lone low surrogates that stand for a byte: only bytes from 0x80 up can be bad UTF-8.
constexpr char16_t kKeptByteFirst = 0xDC80;
constexpr char16_t kKeptByteLast = 0xDCFF;

bool IsHigh(char16_t u) {
    return u >= kHighFirst && u <= kHighLast;
}
bool IsLow(char16_t u) {
    return u >= kLowFirst && u <= kLowLast;
}

} // namespace

// Above the Basic Multilingual Plane the offset from 0x10000 is split into ten-bit halves: U+1F600
// gives 0xF600, so the units are 0xD83D and 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp >= kFirstSupplementary) {
        cp -= kFirstSupplementary;
        out += static_cast<char16_t>(kHighFirst + (cp >> 10));
        out += static_cast<char16_t>(kLowFirst + (cp & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

std::size_t Utf8ToUtf16(std::string_view bytes, BadText bad, std::u16string& out) {
    // Each byte yields at most one unit (a four-byte sequence yields two), so this reserve is
    // enough.
    out.reserve(out.size() + bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes.substr(i));
        if (length == 0) {
            switch (bad) {
            case BadText::Refuse:
                return i;
            case BadText::Replace:
                out += static_cast<char16_t>(kReplacement);
                break;
            case BadText::KeepBytes:
                // A bad byte is consumed alone, so decoding starts again at the next byte; it is
                // always 0x80 or above, since lower bytes are valid, giving U+DC80..U+DCFF.
                out += static_cast<char16_t>(kLowFirst + static_cast<unsigned char>(bytes[i]));
                break;
            }
            ++i;
            continue;
        }
        AppendUtf16(out, DecodeUtf8Sequence(bytes.substr(i), length));
        i += length;
    }
    return kAllValid;
}

std::size_t Utf16ToUtf8(std::u16string_view units, BadText bad, std::string& out) {
    out.reserve(out.size() + units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // A high surrogate counts only when a low one follows: 0xD83D 0xDE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = U+1F600.
        if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
            AppendUtf8(out, kFirstSupplementary + ((char32_t(u) - kHighFirst) << 10) +
                                (char32_t(units[i + 1]) - kLowFirst));
            ++i;
        } else if (!IsHigh(u) && !IsLow(u)) {
            AppendUtf8(out, u);
        } else if (bad == BadText::Refuse) {
            return i;
        } else if (bad == BadText::KeepBytes && u >= kKeptByteFirst && u <= kKeptByteLast) {
            out += static_cast<char>(u - kLowFirst);
        } else {
            AppendUtf8(out, kReplacement);
        }
    }
    return kAllValid;
}

std::string Utf16LeBytes(std::u16string_view units) {
    std::string out;
    out.reserve(units.size() * 2);
    for (const char16_t u : units) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

std::u16string Utf16FromLeBytes(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return out;
}

std::u16string ByteKeepingUtf16(std::string_view bytes) {
    std::u16string out;
    (void)Utf8ToUtf16(bytes, BadText::KeepBytes, out);
    return out;
}

std::string BytesFromByteKeepingUtf16(std::u16string_view text) {
    std::string out;
    (void)Utf16ToUtf8(text, BadText::KeepBytes, out);
    return out;
}
