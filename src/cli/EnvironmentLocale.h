#pragma once
// The user's regional settings as the C library sees them (LC_ALL, LC_NUMERIC, LC_TIME, LANG).

#include "Locale.h"

#include <string>
#include <string_view>

// Call after setlocale(LC_ALL, "").
[[nodiscard]] Locale EnvironmentLocale();

// A strftime pattern ("%d.%m.%Y") as a Qt-style pattern ("dd.MM.yyyy").
[[nodiscard]] std::string PatternFromStrftime(std::string_view format);
