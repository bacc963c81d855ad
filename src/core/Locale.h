#pragma once
// The user's regional settings, built once by a front end (from QLocale::system() in the
// window, from the C locale environment in the command line) and passed to every formatter.

#include <string>

struct Locale {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    // Date and time patterns in the Qt/Unicode form: d dd M MM yy yyyy, H HH h hh m mm s ss,
    // AP/ap, quoted literals in single quotes. A time-zone field (t) is never written.
    std::string shortDateFormat = "M/d/yyyy";
    std::string longTimeFormat = "h:mm:ss AP";
    std::string languageCode = "en";
};
