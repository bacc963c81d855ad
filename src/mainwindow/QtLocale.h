#pragma once
// The user's regional settings as Qt reports them, built once at start-up.

#include "Locale.h"

#include <QLocale>

[[nodiscard]] Locale LocaleFromQt(const QLocale& locale);
