/*
 * Tests the builders that turn sizes, counts, durations, dates and typed-in sizes into display
 * text under a Locale, plus the UTF-16 and UTF-8 conversions used for file names. Numbers pass
 * through one two-decimal rule: round to eight significant digits, then round half away from zero.
 * A size climbs to the next unit only on whole multiples of 1024. The Locale supplies the
 * separators, the date and time patterns, and the month, day and AM/PM names. Two locales run
 * throughout: a default one with '.' decimals and ',' thousands, and Comma(), which swaps the
 * separators.
 */
#include "TextFormat.h"
#include "LanguageTable.h"
#include "Utf16.h"
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {
// A default Locale. The expected texts show it uses '.' for decimals, ',' for thousands and
// English names.
Locale English() {
    return Locale{};
}
// Swaps the two separators and sets a day-first short date and a 24-hour long time; every other
// field keeps its default.
Locale Comma() {
    Locale l;
    l.decimalSeparator = ",";
    l.thousandsSeparator = ".";
    l.shortDateFormat = "dd.MM.yyyy";
    l.longTimeFormat = "HH:mm:ss";
    return l;
}
// 2^20 and 2^30 bytes.
constexpr std::int64_t MiB = 1048576;
constexpr std::int64_t GiB = 1073741824;
} // namespace

// 123456789 keeps eight significant digits as 1.2345679. A value of nine or more integer digits is
// written as a one-digit mantissa with seven decimals and a signed two-digit exponent.
TEST(TextFormat, fixedTwoDecimalsRoundsToEightDigitsThenHalfAwayFromZero) {
    struct Case {
        double value;
        const char* english;
        const char* comma;
    } cases[] = {
        {0.0, "0.00", "0,00"},
        {1177.3756885528564, "1177.38", "1177,38"},
        {1.125, "1.13", "1,13"}, // an exact half goes up
        {1.005, "1.01", "1,01"}, // 8 digits first: 1.0050000, then the half goes up
        {0.004, "0.00", "0,00"},
        {0.005, "0.01", "0,01"},
        {1023.999, "1024.00", "1024,00"},
        {1234567.891, "1234567.90", "1234567,90"}, // beyond 8 digits the decimals fill with 0
        {99999999.0, "99999999.00", "99999999,00"},
        {99999999.5, "1.0000000E+08", "1,0000000E+08"}, // rounds up into the exponent form
        {123456789.0, "1.2345679E+08", "1,2345679E+08"},
        {-2.5, "-2.50", "-2,50"},
    };
    // Each value is checked under both locales, so only the decimal separator may differ.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed2(c.value, English()), c.english) << c.value;
        EXPECT_EQ(FormatFixed2(c.value, Comma()), c.comma) << c.value;
    }
}

// Sizes appear twice, as two-decimal MiB and as the exact byte count grouped by thousands.
TEST(TextFormat, statusBarTexts) {
    EXPECT_EQ(StatusCountText(12, LangEnglish), "Files: 12");
    EXPECT_EQ(StatusTotalText(1234567890, LangEnglish, English()),
              "Total size: 1177.38 MiB (1,234,567,890 B)");
    // MiB + 1 is 1.00000095 MiB, which shows as 1.00 while the byte count stays exact.
    EXPECT_EQ(StatusTotalText(MiB + 1, LangEnglish, English()),
              "Total size: 1.00 MiB (1,048,577 B)");
    EXPECT_EQ(StatusTotalText(1234567890, LangEnglish, Comma()),
              "Total size: 1177,38 MiB (1.234.567.890 B)");
    EXPECT_EQ(StatusTotalText(0, LangEnglish, English()), "Total size: 0.00 MiB (0 B)");
    // The start text writes a bare "0 MiB", not the "0.00 MiB" that StatusTotalText gives for
    // zero.
    EXPECT_EQ(StatusStartTotalText(LangEnglish), "Total size: 0 MiB (0 B)");
    EXPECT_EQ(FormatGrouped(-1234, English()), "-1,234");
    // INT64_MIN has no positive int64 counterpart, yet all its digits are printed and grouped.
    EXPECT_EQ(FormatGrouped(INT64_MIN, English()), "-9,223,372,036,854,775,808");
}

// ArgText fills %N with the Nth argument in a single pass, in whatever order the places appear. An
// argument's own '%' is not read again, and a marker with no matching argument or a lone '%' stays
// as written.
TEST(TextFormat, argumentsFillTheirPlacesOnce) {
    const struct {
        std::string_view pattern;
        std::initializer_list<std::string_view> args;
        std::string_view text;
    } cases[] = {
        {"Groups: %1, copies take %2", {"2", "1 MiB"}, "Groups: 2, copies take 1 MiB"},
        {"noch %2 von %1", {"a", "b"}, "noch b von a"},
        {"%1 and %2", {"%2", "x"}, "%2 and x"}, // an argument is not read again
        {"%1, %3 and 100%", {"a", "b"}, "a, %3 and 100%"},
        {"%", {"a"}, "%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArgText(c.pattern, c.args), c.text) << c.pattern;
    }
}

// Under an hour the form is m:ss, and from 3600 s on it is h:mm:ss with no upper limit on hours,
// so 3723 s is 1:02:03. A negative count prints as zero.
TEST(TextFormat, durationIsMinutesAndSecondsOrHoursFirst) {
    const std::pair<std::int64_t, std::string_view> cases[] = {
        {0, "0:00"},       {7, "0:07"},       {750, "12:30"},        {3599, "59:59"},
        {3600, "1:00:00"}, {3723, "1:02:03"}, {360000, "100:00:00"}, {-5, "0:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(DurationText(seconds), text) << seconds;
    }
}

TEST(TextFormat, duplicatesSummaryAndProgress) {
    EXPECT_EQ(SizeWithBytesText(1234567890, LangEnglish, Comma()), "1177,38 MiB (1.234.567.890 B)");
    // 1000000 B is 0.9537 MiB and prints as 0.95. The 1896608 bytes read are 1.8087 MiB (1.81),
    // and 1896608 / 1000000 gives 1.90 per byte of copies.
    EXPECT_EQ(DuplicatesSummaryText(2, 1000000, 1896608, LangEnglish, English()),
              "Groups: 2, copies take 0.95 MiB (1,000,000 B)\n"
              "Read: 1.81 MiB (1,896,608 B), 1.90 per byte of copies\n");
    EXPECT_EQ(DuplicatesSummaryText(2, 1000000, 1896608, LangGerman, Comma()),
              "Gruppen: 2, Kopien belegen 0,95 MiB (1.000.000 B)\n"
              "Gelesen: 1,81 MiB (1.896.608 B), 1,90 je Byte der Kopien\n");
    // No copies: the bytes read, and no share of them.
    EXPECT_EQ(DuplicatesSummaryText(0, 0, 65536, LangPolish, English()),
              "Grup: 0, kopie zajmują 0.00 MiB (0 B)\nOdczytano: 0.06 MiB (65,536 B)\n");
    // With nothing read either, the numbers use Comma() separators and the Russian unit letters.
    EXPECT_EQ(DuplicatesSummaryText(0, 0, 0, LangRussian, Comma()),
              "Групп: 0, копии занимают 0,00 МиБ (0 Б)\nПрочитано: 0,00 МиБ (0 Б)\n");

    // 12 MiB in 4 s of 600 MiB: 3 MiB/s, 196 s left.
    EXPECT_EQ(DuplicatesProgressText(12 * MiB, 600 * MiB, 4.0, LangEnglish, English()),
              "Finding duplicates: 12.00 MiB of 600.00 MiB, 3.00 MiB/s, 3:16 left");
    // In German the remaining time comes after "noch", so the place of the time is set by the
    // translation.
    EXPECT_EQ(DuplicatesProgressText(12 * MiB, 600 * MiB, 4.0, LangGerman, Comma()),
              "Duplikatsuche: 12,00 MiB von 600,00 MiB, 3,00 MiB/s, noch 3:16");
    // Zero elapsed time prints 0.00 MiB/s and 0:00 left instead of dividing by zero.
    EXPECT_EQ(DuplicatesProgressText(0, 600 * MiB, 0.0, LangEnglish, English()),
              "Finding duplicates: 0.00 MiB of 600.00 MiB, 0.00 MiB/s, 0:00 left");
}

// The size is always in MiB: 5 GiB shows as 5120.00, and 1536 B is 0.0015 MiB, which rounds to
// 0.00.
TEST(TextFormat, listSizeIsAlwaysMiB) {
    EXPECT_EQ(ListSizeText(MiB, LangEnglish, English()), "1.00 MiB");
    EXPECT_EQ(ListSizeText(5 * GiB, LangEnglish, English()), "5120.00 MiB");
    EXPECT_EQ(ListSizeText(1536, LangEnglish, English()), "0.00 MiB");
}

// Without mib the unit rises only while the value is at least 1024 of the current unit. MiB - 1
// bytes is 1023.999 KiB, never a whole MiB, so it shows as 1024.00 KiB. 1152 / 1024 = 1.125 rounds
// half up to 1.13. With mib set the unit is always MiB, and tab appends a '\t'.
TEST(TextFormat, sizeToTextPicksTheUnitOnWholeNumbers) {
    struct Case {
        bool mib;
        bool tab;
        std::int64_t bytes;
        const char* english;
    } cases[] = {
        {false, false, 0, "0.00 B"},
        {false, false, 1023, "1023.00 B"},
        {false, false, 1024, "1.00 KiB"},
        {false, false, 1152, "1.13 KiB"},
        {false, false, 1536, "1.50 KiB"},
        {false, false, MiB - 1, "1024.00 KiB"},
        {false, false, 5 * GiB, "5.00 GiB"},
        {false, true, 1536 * MiB, "1.50 GiB\t"},
        {false, false, 1536 * GiB, "1.50 TiB"},
        {false, false, 2048 * GiB * 1024, "2048.00 TiB"}, // TiB is the largest unit
        {true, false, 524288, "0.50 MiB"},
        {true, false, 0, "0.00 MiB"},
        {true, true, 3 * GiB, "3072.00 MiB\t"},
        // Exact binary fractions: eight digits first, then two decimals.
        {false, false, 1105009130940LL, "1.01 TiB"}, // 1.0049999500..., 8 digits 1.0050000
        {false, false, 1105009119944LL, "1.00 TiB"}, // 1.0049999399..., 8 digits 1.0049999
        {true, false, 5242, "0.00 MiB"},             // 0.0049991607...
        {true, false, 5243, "0.01 MiB"},             // 0.0050001144...
        {true, false, 1, "0.00 MiB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SizeToText(c.mib, c.tab, c.bytes, LangEnglish, English()), c.english) << c.bytes;
    }
    EXPECT_EQ(SizeToText(false, false, 1536, LangEnglish, Comma()), "1,50 KiB");
}

// The balloon uses the same unit choice as SizeToText, and keeps "files" even for a count of 1.
TEST(TextFormat, balloonText) {
    EXPECT_EQ(BalloonText(12, 1610612736, LangEnglish, English()),
              "Found 12 files\nTotal size: 1.50 GiB");
    EXPECT_EQ(BalloonText(1, 1023, LangEnglish, English()), "Found 1 files\nTotal size: 1023.00 B");
    EXPECT_EQ(BalloonText(1, 1024, LangEnglish, English()), "Found 1 files\nTotal size: 1.00 KiB");
    EXPECT_EQ(BalloonText(2, 1536 * GiB, LangEnglish, English()),
              "Found 2 files\nTotal size: 1.50 TiB");
}

// A stamp with no time of day prints as the date alone in DateTimeText. "AP" gives upper-case PM
// and "ap" lower-case, and the trailing " t" in the us pattern leaves nothing in the output. Text
// in single quotes passes through unchanged.
TEST(TextFormat, dateAndDateTimeTexts) {
    const TDateTime midnight = EncodeDate(2026, 3, 7);
    const TDateTime afternoon = EncodeDateTime({2026, 3, 7, 14, 5, 9, 0});
    Locale us;
    us.shortDateFormat = "M/d/yyyy";
    us.longTimeFormat = "h:mm:ss AP t";
    EXPECT_EQ(DateText(afternoon, us), "3/7/2026");
    EXPECT_EQ(DateTimeText(afternoon, us), "3/7/2026 2:05:09 PM");
    EXPECT_EQ(DateTimeText(midnight, us), "3/7/2026");
    EXPECT_EQ(DateTimeText(afternoon, Comma()), "07.03.2026 14:05:09");
    EXPECT_EQ(FormatDateTimePattern(afternoon, "yyyy-MM-dd'T'HH:mm:ss"), "2026-03-07T14:05:09");
    EXPECT_EQ(IsoDateTimeText(afternoon), "2026-03-07T14:05:09"); // the machine listings' form
    EXPECT_EQ(FormatDateTimePattern(afternoon, "d 'de' MM yy"), "7 de 03 26");
    // Hour 0 in the 12-hour form prints as 12.
    EXPECT_EQ(FormatDateTimePattern(EncodeDateTime({2026, 1, 1, 0, 30, 0, 0}), "h:mm ap"),
              "12:30 am");
}

// Reads a count of MiB and returns bytes. '.' is a decimal point under either locale, and ',' only
// where the locale uses it. Surrounding blanks and exponents are accepted. Empty text, trailing
// junk, a bare exponent and negative values give no value. The product truncates toward zero and
// saturates at INT64_MAX.
TEST(TextFormat, minimumSizeText) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> english;
        std::optional<std::int64_t> comma;
    } cases[] = {
        {"100", 100 * MiB, 100 * MiB},
        {"0", 0, 0},
        {"-1", std::nullopt, std::nullopt}, // negative: invalid, never "every file"
        {"-1e400", std::nullopt, std::nullopt},
        {"-0", 0, 0},
        {"0.5", 524288, 524288}, // "." is taken under a comma locale too
        {"0,5", std::nullopt, 524288},
        {" 250 ", 250 * MiB, 250 * MiB},
        {"1e3", 1000 * MiB, 1000 * MiB},
        {"0.0000001", 0, 0}, // truncated toward zero
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"99999999999999", INT64_MAX, INT64_MAX}, // beyond the 64-bit range saturates
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinSizeBytesFromText(c.text, English()), c.english) << c.text;
        EXPECT_EQ(MinSizeBytesFromText(c.text, Comma()), c.comma) << c.text;
    }
}

// Without a Locale the English names are used. With one, the names come from its arrays: December
// is monthNamesShort[11] and this Tuesday is dayNamesLong[1]. MMM/MMMM pick the short and long
// month and ddd/dddd the short and long day.
TEST(TextFormat, namesOfMonthsAndDaysComeFromTheLocale) {
    const TDateTime t = EncodeDateTime({2026, 12, 15, 18, 30, 0, 0}); // a Tuesday
    Locale german;
    german.monthNamesShort[11] = "Dez.";
    german.dayNamesLong[1] = "Dienstag";
    german.amText = "vorm.";
    german.pmText = "nachm.";
    EXPECT_EQ(FormatDateTimePattern(t, "d MMM yyyy"), "15 Dec 2026");
    EXPECT_EQ(FormatDateTimePattern(t, "dddd, d. MMM yyyy h:mm AP", german),
              "Dienstag, 15. Dez. 2026 6:30 nachm.");
    EXPECT_EQ(FormatDateTimePattern(t, "ddd MMMM"), "Tue December");
}

// Valid UTF-8 converts as usual. Each byte that is not part of a valid sequence becomes 0xDC00
// plus the byte (0xFF gives 0xDCFF), so converting back returns the exact bytes. Overlongs,
// encoded surrogates and truncated forms are all kept byte by byte.
TEST(ByteKeepingUtf16, everyNameComesBackByteForByte) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"/srv/Видео", u"/srv/Видео"},
        {"/data/\xF0\x9F\x98\x80", u"/data/\U0001F600"},
        {"/tmp/bad_\xFF"
         "dir",
         u"/tmp/bad_\xDCFF"
         "dir"},
        // Each byte of a form that is not UTF-8 stands for itself.
        {"\xC0\xAF", u"\xDCC0\xDCAF"},
        {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
        {"\xE2\x82", u"\xDCE2\xDC82"},
        {"\x80", u"\xDC80"},
        {"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByteKeepingUtf16(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(BytesFromByteKeepingUtf16(c.text), c.bytes) << c.bytes;
    }
    // A surrogate that stands for no byte was typed: it is no name's byte.
    EXPECT_EQ(BytesFromByteKeepingUtf16(u"a\xDC10"
                                        "b\xD800"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

// One codec, three ways with bad input; the same bad input for each, side by side.
TEST(Utf16Codec, badInputIsReplacedRefusedOrKept) {
    // Each row gives the input, the mode, the expected return and the output. The return is
    // kAllValid when every unit converted; under Refuse it is the index of the first bad unit,
    // with the output stopping just before it. Replace writes U+FFFD for each bad unit, and
    // KeepBytes turns 0xDCxx back into its byte.
    const struct {
        std::u16string units;
        BadText bad;
        std::size_t stop;
        std::string text;
    } toUtf8[] = {
        {u"a\xD834\xDD1E", BadText::Refuse, kAllValid, "a\xF0\x9D\x84\x9E"},
        {u"a\xDD1E"
         "b",
         BadText::Replace, kAllValid,
         "a\xEF\xBF\xBD"
         "b"},
        {u"a\xDD1E"
         "b",
         BadText::Refuse, 1, "a"},
        {u"ab\xD834", BadText::Refuse, 2, "ab"},
        {u"ab\xD834", BadText::Replace, kAllValid, "ab\xEF\xBF\xBD"},
        {u"a\xDCFF", BadText::KeepBytes, kAllValid, "a\xFF"},
        {u"a\xDCFF", BadText::Replace, kAllValid, "a\xEF\xBF\xBD"},
    };
    for (const auto& c : toUtf8) {
        std::string out;
        EXPECT_EQ(Utf16ToUtf8(c.units, c.bad, out), c.stop) << c.text;
        EXPECT_EQ(out, c.text);
    }
    const struct {
        std::string bytes;
        BadText bad;
        std::size_t stop;
        std::u16string units;
    } toUtf16[] = {
        {"\xF0\x9D\x84\x9E", BadText::Refuse, kAllValid, u"\xD834\xDD1E"},
        {"a\xE2\x82", BadText::Replace, kAllValid, u"a\uFFFD\uFFFD"},
        {"a\xE2\x82", BadText::Refuse, 1, u"a"},
        {"a\xE2\x82", BadText::KeepBytes, kAllValid, u"a\xDCE2\xDC82"},
    };
    for (const auto& c : toUtf16) {
        std::u16string out;
        EXPECT_EQ(Utf8ToUtf16(c.bytes, c.bad, out), c.stop) << c.bytes;
        EXPECT_EQ(out, c.units) << c.bytes;
    }
    // Each unit is written low byte first: 0x20AC becomes AC 20.
    EXPECT_EQ(Utf16LeBytes(u"A\u20ac"), std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(Utf16FromLeBytes(std::string("A\0\xAC\x20\x7F", 5)), u"A\u20ac"); // odd byte left out
}
