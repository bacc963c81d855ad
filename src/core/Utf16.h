#pragma once
// The one UTF-16 <-> UTF-8 codec. Callers differ only in what they do with input that is not
// valid, so that is a parameter: the settings file refuses it, the export replaces it with
// U+FFFD, and the path box keeps the bytes of a file name that is not UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class BadText : std::uint8_t {
    Replace,   // each bad byte, or each unpaired surrogate, becomes U+FFFD
    Refuse,    // stop at the first bad byte or unit (the result says where)
    KeepBytes, // see ByteKeepingUtf16
};

inline constexpr std::size_t kAllValid = std::string_view::npos;

// Appends `cp` as one unit, or as a surrogate pair above the Basic Multilingual Plane.
void AppendUtf16(std::u16string& out, char32_t cp);

// UTF-8 bytes to UTF-16 units, appended to `out`. Returns the offset of the first bad byte
// under BadText::Refuse (`out` then holds what came before it), else kAllValid.
std::size_t Utf8ToUtf16(std::string_view bytes, BadText bad, std::u16string& out);

// UTF-16 units to UTF-8, appended to `out`. Returns the index of the first unpaired surrogate
// under BadText::Refuse (`out` then holds what came before it), else kAllValid.
std::size_t Utf16ToUtf8(std::u16string_view units, BadText bad, std::string& out);

// The code units of `units`, low byte first.
[[nodiscard]] std::string Utf16LeBytes(std::u16string_view units);
// The whole units of little-endian `bytes`; an odd last byte is left out.
[[nodiscard]] std::u16string Utf16FromLeBytes(std::string_view bytes);

// Bytes (a file name) as UTF-16 that keeps every byte: valid UTF-8 decodes as usual, and each
// byte outside a valid sequence becomes the lone low surrogate U+DC00 + byte, which decoded
// text never holds. A text box can then carry a name that is not UTF-8 and give it back.
[[nodiscard]] std::u16string ByteKeepingUtf16(std::string_view bytes);

// The inverse of ByteKeepingUtf16. A surrogate that neither pairs nor stands for a byte (it
// can only have been typed) becomes U+FFFD.
[[nodiscard]] std::string BytesFromByteKeepingUtf16(std::u16string_view text);
