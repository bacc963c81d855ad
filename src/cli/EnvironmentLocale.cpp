#include "EnvironmentLocale.h"

#include "QtLocale.h"

#include <clocale>
#include <cstdlib>

Locale EnvironmentLocale() {
    Locale l;
    const std::lconv* conv = std::localeconv();
    if (conv != nullptr) {
        l.decimalSeparator =
            conv->decimal_point != nullptr && *conv->decimal_point ? conv->decimal_point : ".";
        l.thousandsSeparator = conv->thousands_sep != nullptr ? conv->thousands_sep : "";
    }
    // The dates as the window writes them: the C library's date formats differ from Qt's (the
    // "C" locale's short date is 12/15/26 there, 15 Dec 2026 in Qt), and an export must not
    // depend on the front end that wrote it.
    CopyDateTexts(QLocale::system(), l);
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') {
            l.languageCode = v;
            break;
        }
    }
    return l;
}
