#pragma once
// The user's regional settings, built once by a front end (from QLocale::system() in the
// window; in the command line the separators from the C locale environment, the date texts
// from QLocale::system() as in the window) and passed to every formatter.

#include <array>
#include <string>

struct Locale {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    // Date and time patterns in the Qt/Unicode form: d dd M MM yy yyyy, H HH h hh m mm s ss,
    // AP/ap, quoted literals in single quotes. A time-zone field (t) is never written.
    std::string shortDateFormat = "M/d/yyyy";
    std::string longTimeFormat = "h:mm:ss AP";
    std::string languageCode = "en";
    // Names for MMM/MMMM and ddd/dddd (Monday first) and the AM/PM texts.
    std::array<std::string, 12> monthNamesShort = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> monthNamesLong = {"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};
    std::array<std::string, 7> dayNamesShort = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::array<std::string, 7> dayNamesLong = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};
    std::string amText = "AM";
    std::string pmText = "PM";
};
