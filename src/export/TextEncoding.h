#pragma once
// UTF-8 and UTF-16 conversions for the export files. Text is kept as UTF-8; file names that are
// not valid UTF-8 keep their bytes in UTF-8 files and become U+FFFD in UTF-16 ones.

#include "Utf16.h"

#include <string>
#include <string_view>

// UTF-16 code units to UTF-8. A surrogate pair gives its code point; an unpaired surrogate
// (also one at the very end) becomes U+FFFD. Reads up to the first zero unit.
[[nodiscard]] std::string EncodeUtf8(std::u16string_view units);

// UTF-8 bytes to UTF-16 code units, characters outside the Basic Multilingual Plane as
// surrogate pairs; every byte that is not part of a valid sequence becomes U+FFFD.
[[nodiscard]] std::u16string DecodeUtf8ToUtf16(std::string_view bytes);
