#include "EnvironmentLocale.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

std::string PatternFromStrftime(std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            const char ch = format[i];
            if (ch == '\'') {
                out += "''";
            } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
                out += '\'';
                out += ch;
                out += '\'';
            } else {
                out += ch;
            }
            continue;
        }
        char c = format[++i];
        if (c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') {
            if (i + 1 >= format.size()) {
                break;
            }
            c = format[++i];
        }
        switch (c) {
        case 'd': out += "dd"; break;
        case 'e': out += "d"; break;
        case 'm': out += "MM"; break;
        case 'y': out += "yy"; break;
        case 'Y': out += "yyyy"; break;
        case 'H': out += "HH"; break;
        case 'k': out += "H"; break;
        case 'I': out += "hh"; break;
        case 'l': out += "h"; break;
        case 'M': out += "mm"; break;
        case 'S': out += "ss"; break;
        case 'p': out += "AP"; break;
        case 'P': out += "ap"; break;
        case 'D': out += "MM/dd/yy"; break;
        case 'F': out += "yyyy-MM-dd"; break;
        case 'T': out += "HH:mm:ss"; break;
        case 'R': out += "HH:mm"; break;
        case 'r': out += "hh:mm:ss AP"; break;
        case '%': out += '%'; break;
        default: break; // zone, weekday and month names: left out
        }
    }
    return out;
}

Locale EnvironmentLocale() {
    Locale l;
    const std::lconv* conv = std::localeconv();
    if (conv != nullptr) {
        l.decimalSeparator = conv->decimal_point != nullptr && *conv->decimal_point ? conv->decimal_point : ".";
        l.thousandsSeparator = conv->thousands_sep != nullptr ? conv->thousands_sep : "";
    }
    l.shortDateFormat = PatternFromStrftime(nl_langinfo(D_FMT));
    l.longTimeFormat = PatternFromStrftime(nl_langinfo(T_FMT));
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') {
            l.languageCode = v;
            break;
        }
    }
    return l;
}
