#pragma once
// The user's regional settings as Qt reports them (QLocale::system() reads LC_ALL, LC_NUMERIC,
// LC_TIME and LANG), built once at start-up. Qt Core only: the command line takes its date texts
// from here too, so that the window and the command line write the same dates.

#include "Locale.h"

#include <QLocale>

[[nodiscard]] Locale LocaleFromQt(const QLocale& locale);

// Only the date and time texts of `q` into `l`: the short date and long time patterns, the
// month and day names and the AM/PM texts.
void CopyDateTexts(const QLocale& q, Locale& l);
