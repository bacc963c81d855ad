#pragma once
// The user's regional settings from the environment (LC_ALL, LC_NUMERIC, LC_TIME, LANG): the
// separators as the C library sees them, the date and time texts as Qt reads them, the same
// as the window's (QtLocale.h).

#include "Locale.h"

// Call after setlocale(LC_ALL, ""), before any other thread starts.
[[nodiscard]] Locale EnvironmentLocale();
