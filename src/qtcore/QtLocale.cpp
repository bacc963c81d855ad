/*
 * Copies the Qt locale's number separators, locale name and date and time texts into the program's
 * own Locale, so that code without Qt can format numbers and dates as the user's regional settings
 * ask.
 */
#include "QtLocale.h"

Locale LocaleFromQt(const QLocale& q) {
    Locale l;
    l.decimalSeparator = q.decimalPoint().toStdString();
    l.thousandsSeparator = q.groupSeparator().toStdString();
    // name() gives the language together with the territory, such as "de_DE", not only the
    // language.
    l.languageCode = q.name().toStdString();
    CopyDateTexts(q, l);
    return l;
}

void CopyDateTexts(const QLocale& q, Locale& l) {
    l.shortDateFormat = q.dateFormat(QLocale::ShortFormat).toStdString();
    l.longTimeFormat = q.timeFormat(QLocale::LongFormat).toStdString();
    // Qt numbers months from 1 and days from 1 (Monday) to 7 (Sunday); the arrays start at index
    // 0, so index 0 holds January and Monday.
    for (int m = 1; m <= 12; ++m) {
        l.monthNamesShort[static_cast<std::size_t>(m - 1)] =
            q.monthName(m, QLocale::ShortFormat).toStdString();
        l.monthNamesLong[static_cast<std::size_t>(m - 1)] =
            q.monthName(m, QLocale::LongFormat).toStdString();
    }
    for (int d = 1; d <= 7; ++d) {
        l.dayNamesShort[static_cast<std::size_t>(d - 1)] =
            q.dayName(d, QLocale::ShortFormat).toStdString();
        l.dayNamesLong[static_cast<std::size_t>(d - 1)] =
            q.dayName(d, QLocale::LongFormat).toStdString();
    }
    l.amText = q.amText().toStdString();
    l.pmText = q.pmText().toStdString();
}
