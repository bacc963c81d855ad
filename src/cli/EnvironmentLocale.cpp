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
        case 'd':
            out += "dd";
            break;
        case 'e':
            out += "d";
            break;
        case 'm':
            out += "MM";
            break;
        case 'y':
            out += "yy";
            break;
        case 'Y':
            out += "yyyy";
            break;
        case 'H':
            out += "HH";
            break;
        case 'k':
            out += "H";
            break;
        case 'I':
            out += "hh";
            break;
        case 'l':
            out += "h";
            break;
        case 'M':
            out += "mm";
            break;
        case 'S':
            out += "ss";
            break;
        case 'p':
            out += "AP";
            break;
        case 'P':
            out += "ap";
            break;
        case 'D':
            out += "MM/dd/yy";
            break;
        case 'F':
            out += "yyyy-MM-dd";
            break;
        case 'T':
            out += "HH:mm:ss";
            break;
        case 'R':
            out += "HH:mm";
            break;
        case 'r':
            out += "hh:mm:ss AP";
            break;
        case 'b':
        case 'h':
            out += "MMM";
            break;
        case 'B':
            out += "MMMM";
            break;
        case 'a':
            out += "ddd";
            break;
        case 'A':
            out += "dddd";
            break;
        case '%':
            out += '%';
            break;
        default:
            break; // time zones and the rest: left out
        }
    }
    return out;
}

Locale EnvironmentLocale() {
    Locale l;
    const std::lconv* conv = std::localeconv();
    if (conv != nullptr) {
        l.decimalSeparator =
            conv->decimal_point != nullptr && *conv->decimal_point ? conv->decimal_point : ".";
        l.thousandsSeparator = conv->thousands_sep != nullptr ? conv->thousands_sep : "";
    }
    l.shortDateFormat = PatternFromStrftime(nl_langinfo(D_FMT));
    l.longTimeFormat = PatternFromStrftime(nl_langinfo(T_FMT));
    static const nl_item kMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                        ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static const nl_item kLongMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                            MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    // nl_langinfo counts days from Sunday; Locale from Monday.
    static const nl_item kDays[7] = {ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7, ABDAY_1};
    static const nl_item kLongDays[7] = {DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7, DAY_1};
    for (std::size_t i = 0; i < 12; ++i) {
        l.monthNamesShort[i] = nl_langinfo(kMonths[i]);
        l.monthNamesLong[i] = nl_langinfo(kLongMonths[i]);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        l.dayNamesShort[i] = nl_langinfo(kDays[i]);
        l.dayNamesLong[i] = nl_langinfo(kLongDays[i]);
    }
    if (*nl_langinfo(AM_STR) != '\0') {
        l.amText = nl_langinfo(AM_STR);
        l.pmText = nl_langinfo(PM_STR);
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') {
            l.languageCode = v;
            break;
        }
    }
    return l;
}
