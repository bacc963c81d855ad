#pragma once
// Every number, size and date text the program shows is made here, from a Locale and a
// language index, so the window, the exporters and the command line agree to the character.

#include "Locale.h"
#include "TDateTime.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// A value rounded to 8 significant digits, then to 2 decimals (exact halves away from zero),
// with the locale's decimal separator and no grouping: "1177.38", "0.00", "1024.00".
// From 10^8 on (where 8 significant digits no longer reach the decimals) it is written as
// mantissa and exponent with 8 significant digits: "1.2345679E+08".
[[nodiscard]] std::string FormatFixed2(double value, const Locale& locale);

// A whole number with the locale's thousands separator: "1,234,567,890".
[[nodiscard]] std::string FormatGrouped(std::int64_t value, const Locale& locale);

inline constexpr double BytesPerMiB = 1024.0 * 1024.0;

// A size as the status bar's total shows it: "1177.38 MiB (1,234,567,890 B)".
[[nodiscard]] std::string SizeWithBytesText(std::int64_t bytes, int lang, const Locale& locale);

// Status bar: "Files: 12" and "Total size: 1177.38 MiB (1,234,567,890 B)".
[[nodiscard]] std::string StatusCountText(std::int64_t count, int lang);
[[nodiscard]] std::string StatusTotalText(std::int64_t totalBytes, int lang, const Locale& locale);
// The text a search starts with: "Total size: 0 MiB (0 B)".
[[nodiscard]] std::string StatusStartTotalText(int lang);

// List and details size, always in MiB: "5120.00 MiB".
[[nodiscard]] std::string ListSizeText(std::int64_t bytes, int lang, const Locale& locale);

// Export size text: in MiB when inMiB, else in the largest unit of 1024 up to TiB that the
// whole number reaches; followed by a TAB when withTab.
[[nodiscard]] std::string SizeToText(bool inMiB, bool withTab, std::int64_t bytes, int lang,
                                     const Locale& locale);

// `pattern` with each of %1..%9 replaced by that argument, in one pass (an argument's own "%2"
// stays as it is); a number without its argument stays too. The window's QString::arg for the
// texts below the windows.
[[nodiscard]] std::string ArgText(std::string_view pattern,
                                  std::initializer_list<std::string_view> args);

// A span of time as m:ss, or h:mm:ss from an hour on: "0:07", "12:30", "1:02:03"; a negative
// span counts as none.
[[nodiscard]] std::string DurationText(std::int64_t seconds);

// The summary of a search for duplicates, two lines, each ended by a line feed:
// "Groups: 2, copies take 0.95 MiB (1,000,000 B)" and
// "Read: 1.81 MiB (1,896,608 B), 1.90 per byte of copies" (without the share when no copies).
[[nodiscard]] std::string DuplicatesSummaryText(std::size_t groups, std::int64_t copiesBytes,
                                                std::int64_t bytesRead, int lang,
                                                const Locale& locale);

// A search for duplicates on its way, `seconds` after it began: "Finding duplicates: 12.00 MiB
// of 470.00 MiB, 150.00 MiB/s, 0:03 left"; rate and time left are 0 until something is read.
[[nodiscard]] std::string DuplicatesProgressText(std::int64_t bytesRead, std::int64_t bytesToRead,
                                                 double seconds, int lang, const Locale& locale);

// Balloon at the end of a search: "Found 12 files\nTotal size: 1.50 GiB".
[[nodiscard]] std::string BalloonText(std::int64_t count, std::int64_t totalBytes, int lang,
                                      const Locale& locale);

// Date in the short date format; date and time (long time format, no time-zone field),
// the time left out at exactly midnight.
[[nodiscard]] std::string DateText(TDateTime t, const Locale& locale);
[[nodiscard]] std::string DateTimeText(TDateTime t, const Locale& locale);
// Writes `t` with a Qt-style pattern (d dd ddd dddd M MM MMM MMMM yy yyyy H HH h hh m mm s ss
// z zzz AP ap 'literal'); names and AM/PM come from `locale`; a time-zone field (t) is dropped.
[[nodiscard]] std::string FormatDateTimePattern(TDateTime t, std::string_view pattern,
                                                const Locale& locale = Locale{});
// `t` as ISO 8601 local time to the second, "2026-12-15T18:30:05": the machine-read listings.
[[nodiscard]] std::string IsoDateTimeText(TDateTime t);

// The minimum size typed in MiB ("100", "0.5", "1e3"), with the locale's decimal separator (a
// "." is accepted as well), to bytes truncated toward zero; nullopt when the text is no number
// or a negative one. Sizes beyond the 64-bit range saturate.
[[nodiscard]] std::optional<std::int64_t> MinSizeBytesFromText(std::string_view text,
                                                               const Locale& locale);
