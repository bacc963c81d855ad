/*
 * Builds the program's number, size, duration and date texts from a Locale and language texts.
 * FormatFixed2 rests on an exact decimal expansion: ExactDecimal gets the digits by integer
 * arithmetic, or by snprintf for other values. RoundDigits then cuts them to 8 significant digits
 * and again to two decimals, rounding half away from zero. The size and status texts join those
 * numbers with unit texts, and ArgText fills numbered placeholders. FormatDateTimePattern reads a
 * Qt-style pattern from DecodeDateTime fields. MinSizeBytesFromText parses a typed MiB amount back
 * to bytes.
 */
#include "TextFormat.h"

#include "AsciiCase.h"
#include "LanguageTable.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Decimal digits of |value| and the position of the decimal point: value = 0.d1d2d3... * 10^point.
struct Decimal {
    // Significant digits only, with no leading zeros except the single "0" that stands for zero.
    std::string digits;
    // Example: 0.0625 is digits "625" with point -1, and 1177.38 is "117738" with point 4.
    int point = 0;
    bool negative = false;
};

// The leading digits of a value m * 2^-shift (shift up to 60) by integer arithmetic, exact as far
// as they go: a binary fraction ends after `shift` decimal places, and the rounding looks at no
// more than the first ten digits. Every size in KiB..TiB or MiB is of this form, and printf's
// exact digits cost microseconds each.
void DyadicDigits(std::uint64_t m, int shift, Decimal& d) {
    // RoundDigits never reads past digit index 10 for values shown in fixed form, so cutting at 24
    // digits loses nothing it uses.
    constexpr std::size_t kDigits = 24;
    // shift is at most 60 here, so the 1 << shift neither overflows nor reaches the type's width.
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    std::uint64_t fraction = m & mask; // below 2^60, so ten times it fits
    if (const std::uint64_t whole = m >> shift; whole != 0) {
        d.digits = std::to_string(whole);
        d.point = static_cast<int>(d.digits.size());
    } else {
        d.point = 0;
    }
    // Each pass multiplies the fraction by 10 and moves the bits above `shift` out as the next
    // digit. Example: m = 3, shift = 2 (0.75): 30 >> 2 = 7 leaves 2, 20 >> 2 = 5 leaves 0, giving
    // "75" with point 0.
    while (fraction != 0 && d.digits.size() < kDigits) {
        fraction *= 10;
        const auto digit = static_cast<char>('0' + static_cast<int>(fraction >> shift));
        fraction &= mask;
        if (d.digits.empty() && digit == '0') {
            --d.point; // a zero between the point and the first digit
        } else {
            d.digits += digit;
        }
    }
    // A zero m leaves no digits at all; zero is then written as "0" with point 1, as the other
    // code expects.
    if (d.digits.empty()) {
        d.digits = "0";
        d.point = 1;
    }
}

Decimal ExactDecimal(double value) {
    Decimal d;
    d.negative = std::signbit(value) && value != 0.0;
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent); // in [0.5, 1)
    // |value| = m * 2^-shift with m a whole number of at most 53 bits, odd unless zero.
    auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    int shift = 53 - exponent;
    // Dropping trailing zero bits makes shift as small as possible. Example: 1.5 becomes m = 3,
    // shift = 1, and 1024.0 becomes m = 1, shift = -10, which falls to snprintf.
    const int zeros = m == 0 ? 0 : std::countr_zero(m);
    m >>= zeros;
    shift -= zeros;
    if (shift >= 0 && shift <= 60) {
        DyadicDigits(m, shift, d);
        return d;
    }
    char buf[1100];
    // glibc prints the exact binary value, so rounding below sees the true digits. A double
    // between 2^-10 and 10^20 has at most 20 whole and 62 fractional digits, so 90 digits are
    // exact there (every size shown is in that range); only other values need all 760.
    const double magnitude = std::fabs(value);
    const int precision = magnitude >= 0x1p-10 && magnitude < 1e20 ? 90 : 760;
    // The magnitude is printed, so the text has no sign; "%e" gives one digit, the point, then the
    // fraction digits, then "e" and the exponent.
    std::snprintf(buf, sizeof buf, "%.*e", precision, magnitude);
    std::string s(buf);
    const auto e = s.find('e');
    const int exp = std::atoi(s.c_str() + e + 1);
    // Joins the leading digit to the fraction digits after the "."; "1.024e+03" gives "1024" with
    // point 4.
    d.digits = s.substr(0, 1) + s.substr(2, e - 2);
    d.point = exp + 1;
    return d;
}

// Keeps `keep` leading digits, rounding the rest half away from zero.
void RoundDigits(Decimal& d, int keep) {
    // A negative keep means every digit lies below the place kept, so the value rounds to zero;
    // for fixed output that is anything below 0.001.
    if (keep < 0) {
        d.digits = "0";
        d.point = 1;
        return;
    }
    if (static_cast<std::size_t>(keep) >= d.digits.size()) {
        return;
    }
    // Only the first dropped digit decides; with exact digits, a "5" there is an exact half or
    // more, which rounds up.
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carries through trailing nines: "9996" kept to 3 becomes "000" and then "1000" with
        // point 2, so 9.996 becomes 10.00.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    // Reached when keep is 0: 0.0049 (point -2) ends as zero, while 0.005 carries to "1" with
    // point -1, that is 0.01.
    if (d.digits.empty()) {
        d.digits = "0";
        d.point = 1;
    }
}

char DigitAt(const Decimal& d, int index) {
    // Positions before or after the stored digits read as '0', so callers can index the whole,
    // tenths and hundredths places without bounds checks.
    return index >= 0 && static_cast<std::size_t>(index) < d.digits.size()
               ? d.digits[static_cast<std::size_t>(index)]
               : '0';
}

bool IsZero(const Decimal& d) {
    return d.digits.find_first_not_of('0') == std::string::npos;
}

std::string Pad(int value, int width) {
    std::string s = std::to_string(value);
    while (static_cast<int>(s.size()) < width) {
        s.insert(s.begin(), '0');
    }
    return s;
}

} // namespace

std::string FormatFixed2(double value, const Locale& locale) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    }
    Decimal d = ExactDecimal(value);
    RoundDigits(d, 8);
    // The first rounding fixes the size: a point above 8 means the rounded value is at least 10^8.
    // Example: 123456789 rounds to "12345679", point 9, shown as "1.2345679E+08".
    if (!IsZero(d) && d.point > 8) {
        // Eight significant digits as mantissa and exponent.
        std::string s = d.negative ? "-" : "";
        s += DigitAt(d, 0);
        s += locale.decimalSeparator;
        for (int i = 1; i < 8; ++i) {
            s += DigitAt(d, i);
        }
        s += "E+" + Pad(d.point - 1, 2);
        return s;
    }
    // Keeps the digits up to the hundredths place. Example: 1177.3849 has point 4, so 6 digits
    // stay: "117738" gives "1177.38".
    RoundDigits(d, d.point + 2);
    // A small negative value that rounds to zero loses its sign, so -0.001 is written "0.00" and
    // not "-0.00".
    if (IsZero(d)) {
        d.negative = false;
    }
    std::string s = d.negative ? "-" : "";
    // A value below 1 still gets its "0" before the separator.
    if (d.point <= 0) {
        s += '0';
    } else {
        for (int i = 0; i < d.point; ++i) {
            s += DigitAt(d, i);
        }
    }
    s += locale.decimalSeparator;
    s += DigitAt(d, d.point);
    s += DigitAt(d, d.point + 1);
    return s;
}

std::string FormatGrouped(std::int64_t value, const Locale& locale) {
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that INT64_MIN is no special case.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    std::string s = negative ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that leaves a multiple of three digits after it:
        // 1234567 gets one before the 2 and one before the 5, "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            s += locale.thousandsSeparator;
        }
        s += digits[i];
    }
    return s;
}

std::string StatusCountText(std::int64_t count, int lang) {
    return std::string(LanguageText(RowFiles, lang)) + std::to_string(count);
}

std::string SizeWithBytesText(std::int64_t bytes, int lang, const Locale& locale) {
    return FormatFixed2(static_cast<double>(bytes) / BytesPerMiB, locale) +
           std::string(LanguageText(RowStatusMiB, lang)) + " (" + FormatGrouped(bytes, locale) +
           std::string(LanguageText(RowStatusBytes, lang)) + ")";
}

std::string StatusTotalText(std::int64_t totalBytes, int lang, const Locale& locale) {
    return std::string(LanguageText(RowTotalSize, lang)) +
           SizeWithBytesText(totalBytes, lang, locale);
}

std::string StatusStartTotalText(int lang) {
    // The zero is written as a plain "0", not through FormatFixed2, so this text has no decimals
    // and no separators.
    return std::string(LanguageText(RowTotalSize, lang)) + "0" +
           std::string(LanguageText(RowStatusMiB, lang)) + " (0" +
           std::string(LanguageText(RowStatusBytes, lang)) + ")";
}

std::string ListSizeText(std::int64_t bytes, int lang, const Locale& locale) {
    return FormatFixed2(static_cast<double>(bytes) / BytesPerMiB, locale) +
           std::string(LanguageText(RowStatusMiB, lang));
}

std::string SizeToText(bool inMiB, bool withTab, std::int64_t bytes, int lang,
                       const Locale& locale) {
    std::string text;
    if (inMiB) {
        text = FormatFixed2(static_cast<double>(bytes) / BytesPerMiB, locale) +
               std::string(LanguageText(RowStatusMiB, lang));
    } else {
        int power = 0;
        std::int64_t v = bytes;
        // Counts how often the whole number reaches 1024, to TiB at most; a negative size stays in
        // bytes.
        while (v >= 1024 && power < 4) {
            v /= 1024;
            ++power;
        }
        // ldexp scales by an exact power of two, so the digits come from DyadicDigits. Example:
        // 1536 bytes has power 1 and gives "1.50" followed by the unit text for 1.
        text = FormatFixed2(std::ldexp(static_cast<double>(bytes), -10 * power), locale) +
               std::string(UnitSuffix(power, lang));
    }
    if (withTab) {
        text += '\t';
    }
    return text;
}

std::string ArgText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The digit after "%" gives the argument index. Any other character, or a "%" at the end,
        // gives an index that is not below args.size(), so that "%" is copied as is.
        const std::size_t n =
            i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - '1') : args.size();
        if (pattern[i] == '%' && n < args.size()) {
            // The argument is appended without being scanned again, and the digit after "%" is
            // skipped. Example: "%2 of %1" with {"a", "b"} gives "b of a".
            text += *(args.begin() + n);
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string DurationText(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(seconds, 0);
    const auto two = [](std::int64_t n) { return Pad(static_cast<int>(n), 2); };
    // Example: 3723 seconds gives "1:02:03"; 450 gives "7:30", where the minutes get no padding.
    if (seconds >= 3600) {
        return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" +
               two(seconds % 60);
    }
    return std::to_string(seconds / 60) + ":" + two(seconds % 60);
}

std::string DuplicatesSummaryText(std::size_t groups, std::int64_t copiesBytes,
                                  std::int64_t bytesRead, int lang, const Locale& locale) {
    std::string text =
        ArgText(LanguageText(RowDuplicatesSummary, lang),
                {std::to_string(groups), SizeWithBytesText(copiesBytes, lang, locale)}) +
        "\n";
    const std::string read = SizeWithBytesText(bytesRead, lang, locale);
    std::string_view pattern = LanguageText(RowDuplicatesRead, lang);
    if (copiesBytes <= 0) {
        // Nothing to share the reading among: only the bytes read.
        pattern = pattern.substr(0, pattern.find("%1") + 2);
        return text + ArgText(pattern, {read}) + "\n";
    }
    // Example: 1,896,608 bytes read for 1,000,000 bytes of copies gives 1.896608, shown as "1.90".
    const double perByte = static_cast<double>(bytesRead) / static_cast<double>(copiesBytes);
    return text + ArgText(pattern, {read, FormatFixed2(perByte, locale)}) + "\n";
}

std::string DuplicatesProgressText(std::int64_t bytesRead, std::int64_t bytesToRead, double seconds,
                                   int lang, const Locale& locale) {
    const auto read = static_cast<double>(bytesRead);
    // Before any time has passed the rate is 0, and so is the time left, so there is no division
    // by zero.
    const double rate = seconds > 0 ? read / seconds : 0;
    const auto left =
        rate > 0 ? static_cast<std::int64_t>(static_cast<double>(bytesToRead - bytesRead) / rate)
                 : std::int64_t{0};
    return ArgText(LanguageText(RowFindingDuplicates, lang),
                   {ListSizeText(bytesRead, lang, locale), ListSizeText(bytesToRead, lang, locale),
                    ListSizeText(static_cast<std::int64_t>(rate), lang, locale),
                    DurationText(left)});
}

std::string BalloonText(std::int64_t count, std::int64_t totalBytes, int lang,
                        const Locale& locale) {
    int power = 0;
    // The same unit choice as SizeToText, by shifting; for values of 0 or more, >> 10 is the same
    // as / 1024.
    for (std::int64_t v = totalBytes; v >= 1024 && power < 4; v >>= 10) {
        ++power;
    }
    return std::string(LanguageText(RowFound, lang)) + std::to_string(count) +
           std::string(LanguageText(RowFilesTotalSize, lang)) +
           FormatFixed2(std::ldexp(static_cast<double>(totalBytes), -10 * power), locale) +
           std::string(UnitSuffix(power, lang));
}

std::string FormatDateTimePattern(TDateTime t, std::string_view pattern, const Locale& locale) {
    const DateTimeFields f = DecodeDateTime(t);
    // An A or a anywhere in the pattern, not only next to h, switches h to the 12-hour clock; H
    // stays on 24 hours.
    const bool twelveHour = pattern.find("AP") != std::string_view::npos ||
                            pattern.find("ap") != std::string_view::npos ||
                            pattern.find('A') != std::string_view::npos ||
                            pattern.find('a') != std::string_view::npos;
    std::string out;
    std::size_t i = 0;
    // Counts how often c repeats from i, so "dddd" is read as one field of length 4.
    auto run = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && pattern[i + n] == c) {
            ++n;
        }
        return n;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            // Two quotes in a row write one quote; a quote with no closing one takes the rest of
            // the pattern as literal text.
            if (end == i + 1) {
                out += '\'';
            } else {
                out += pattern.substr(
                    i + 1, (end == std::string_view::npos ? pattern.size() : end) - i - 1);
            }
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        const std::size_t n = run(c);
        switch (c) {
        case 'd': {
            // DayOfWeek counts from Sunday = 1; this moves Monday to 0, so Sunday is 6, to match
            // the Monday-first name arrays.
            const int weekday = (DayOfWeek(t) + 5) % 7; // 0 = Monday
            if (n >= 4) {
                out += locale.dayNamesLong[static_cast<std::size_t>(weekday)];
            } else if (n == 3) {
                out += locale.dayNamesShort[static_cast<std::size_t>(weekday)];
            } else {
                out += n == 2 ? Pad(f.day, 2) : std::to_string(f.day);
            }
            break;
        }
        case 'M':
            if (n >= 4) {
                out += locale.monthNamesLong[static_cast<std::size_t>(f.month - 1)];
            } else if (n == 3) {
                out += locale.monthNamesShort[static_cast<std::size_t>(f.month - 1)];
            } else {
                out += n == 2 ? Pad(f.month, 2) : std::to_string(f.month);
            }
            break;
        case 'y':
            // Any run shorter than 4 is the two-digit year; a run of 4 or more pads the full year
            // to 4 digits.
            out += n >= 4 ? Pad(f.year, 4) : Pad(f.year % 100, 2);
            break;
        case 'H':
        case 'h': {
            int hour = f.hour;
            if (c == 'h' && twelveHour) {
                // On the 12-hour clock both hour 0 and hour 12 show as 12.
                hour = hour % 12 == 0 ? 12 : hour % 12;
            }
            out += n >= 2 ? Pad(hour, 2) : std::to_string(hour);
            break;
        }
        case 'm':
            out += n >= 2 ? Pad(f.minute, 2) : std::to_string(f.minute);
            break;
        case 's':
            out += n >= 2 ? Pad(f.second, 2) : std::to_string(f.second);
            break;
        case 'z':
            out += n >= 3 ? Pad(f.millisecond, 3) : std::to_string(f.millisecond);
            break;
        case 'A':
        case 'a': {
            // The day half is taken from the 24-hour value, whatever the h fields show.
            std::string ap = f.hour >= 12 ? locale.pmText : locale.amText;
            if (c == 'a') {
                ap = LowerAscii(ap);
            }
            out += ap;
            // Takes up the "P"/"p" of "AP" or "ap" as well; a longer run of A's writes the text
            // once per letter or pair.
            i += (i + 1 < pattern.size() && (pattern[i + 1] == 'P' || pattern[i + 1] == 'p')) ? 2
                                                                                              : 1;
            continue;
        }
        case 't':
            break; // time zone: never written
        default:
            // Any other character, such as a separator or space, is copied as often as it repeats.
            out.append(n, c);
        }
        i += n;
    }
    // A dropped time-zone field leaves a blank behind ("h:mm:ss AP t").
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string DateText(TDateTime t, const Locale& locale) {
    // Only the whole day is formatted, so any time fields in the short date format show as zero.
    return FormatDateTimePattern(static_cast<double>(DateOf(t)), locale.shortDateFormat, locale);
}

std::string DateTimeText(TDateTime t, const Locale& locale) {
    std::string s = DateText(t, locale);
    // A value with no fraction is exactly midnight, so the time is left out.
    if (t != static_cast<double>(DateOf(t))) {
        s += ' ';
        s += FormatDateTimePattern(t, locale.longTimeFormat, locale);
    }
    return s;
}

// Whether the magnitude of a decimal number ("-12.5e3", "0.001") that is not zero is 1 or more,
// for a number too large or too small for a double.
static bool AtLeastOne(std::string_view number) {
    const std::size_t e = number.find('e');
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    // The sign, the point and leading zeros are skipped. A zero mantissa would have no such digit,
    // which is why the number must not be zero.
    const std::size_t first = mantissa.find_first_of("123456789");
    // The power of ten of the first digit that is not zero.
    long long power = first < point ? static_cast<long long>(point - first - 1)
                                    : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view exponent = number.substr(e + 1);
        const bool negative = exponent.starts_with('-');
        if (exponent.starts_with('-') || exponent.starts_with('+')) {
            exponent.remove_prefix(1);
        }
        long long value = 0;
        if (std::from_chars(exponent.data(), exponent.data() + exponent.size(), value).ec !=
            std::errc()) {
            // An exponent too large for long long outweighs any mantissa, so its sign alone
            // decides.
            return !negative; // beyond any digit count
        }
        power += negative ? -value : value;
    }
    return power >= 0;
}

std::optional<std::int64_t> MinSizeBytesFromText(std::string_view text, const Locale& locale) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    std::string s;
    std::size_t i = 0;
    // A "+" is accepted but not copied, because from_chars does not take one.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') {
            s += '-'; // from_chars takes no "+"
        }
        ++i;
    }
    bool digits = false;
    bool point = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            s += c;
            digits = true;
            ++i;
        } else if (!point && !locale.decimalSeparator.empty() &&
                   text.substr(i).starts_with(locale.decimalSeparator)) {
            s += '.';
            point = true;
            i += locale.decimalSeparator.size();
        } else if (!point && c == '.') {
            s += '.';
            point = true;
            ++i;
        } else {
            break;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    // An exponent needs digits after "e" and an optional sign; "1e" and "1e+" give nullopt.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            s += text[i++];
        }
        bool expDigits = false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            s += text[i++];
            expDigits = true;
        }
        if (!expDigits) {
            return std::nullopt;
        }
    }
    // Text after the number, other than the trimmed blanks, makes the whole text no number.
    if (i != text.size()) {
        return std::nullopt;
    }
    // Not strtod: after setlocale it wants the locale's separator instead of the ".".
    double mib = 0;
    if (std::from_chars(s.data(), s.data() + s.size(), mib).ec == std::errc::result_out_of_range) {
        const double huge = std::numeric_limits<double>::infinity();
        // Out of range is either too small, which becomes 0, or too large, which becomes an
        // infinity of its sign; AtLeastOne tells which.
        mib = !AtLeastOne(s) ? 0.0 : s[0] == '-' ? -huge : huge; // saturates below
    }
    // Truncation toward zero: "0.5" gives 524288 bytes. "-0" or a tiny negative gives -0.0, which
    // is not below zero and so yields 0.
    const double bytes = std::trunc(mib * BytesPerMiB);
    if (bytes < 0) {
        // No file is smaller than nothing: a negative size is a typing error, not "everything".
        return std::nullopt;
    }
    // The literal rounds to 2^63 as a double; at or above it the result saturates, and every
    // smaller value fits the cast below.
    if (bytes >= 9223372036854775807.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(bytes);
}

std::string IsoDateTimeText(TDateTime t) {
    // The default Locale is enough, because this pattern has no name or AM/PM fields.
    return FormatDateTimePattern(t, "yyyy-MM-dd'T'HH:mm:ss");
}
