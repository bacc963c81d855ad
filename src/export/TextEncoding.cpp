/*
 * Both conversions hand the text to the Utf16.h converters with BadText::Replace and ignore their
 * result.
 */
#include "TextEncoding.h"

std::string EncodeUtf8(std::u16string_view units) {
    std::string out;
    (void)Utf16ToUtf8(units.substr(0, units.find(u'\0')), BadText::Replace, out);
    return out;
}

std::u16string DecodeUtf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    (void)Utf8ToUtf16(bytes, BadText::Replace, out);
    return out;
}
