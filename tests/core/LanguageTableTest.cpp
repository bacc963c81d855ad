/*
 * Checks the table of user-interface texts: every row in every language must be non-empty, valid
 * UTF-8 and keep the layout of its English text, and translations must differ from English except
 * where a listed exception applies. The tests also require menu accelerators to be unique within
 * each menu, compare chosen rows with literal texts, and check that related rows agree. They probe
 * the lookups (LanguageText, StyleName, UnitSuffix, PeriodName, the locale-code functions) outside
 * their ranges. The helpers in the anonymous namespace check texts on their own, with a strict
 * decoder, a substring counter, blank counters and an accelerator reader. Several tests index
 * six-element arrays by the language constant, so they rely on the languages being 0 to 5 in the
 * order of kLangs.
 */
#include "LanguageTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The six languages the loops walk, English first; the arrays in FixedTextsAreVerbatim and
// StyleBlockHoldsThreeNamesPerLanguage list their columns in this same order.
constexpr int kLangs[] = {LangEnglish,   LangRussian,    LangGerman,
                          LangUkrainian, LangBelarusian, LangPolish};
// The same languages without English, for checks that compare a translation with its English row.
constexpr int kTranslations[] = {LangRussian, LangGerman, LangUkrainian, LangBelarusian,
                                 LangPolish};

// Decodes UTF-8 strictly (no overlongs, no surrogates, nothing above U+10FFFF).
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        // extra is the number of continuation bytes the lead promises, and minimum is the smallest
        // code point that needs that length, so a value coded longer than needed (an overlong)
        // fails the range check below.
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // A lead of 0xxxxxxx is a single byte; 110xxxxx, 1110xxxx and 11110xxx open two-, three-
        // and four-byte forms and keep 5, 4 and 3 payload bits. A stray continuation byte
        // 10xxxxxx, or a lead of 0xF8 and up, falls to the final else and fails.
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // text.size() - i counts the bytes left, lead included, so extra must be strictly smaller.
        // With two bytes left and a three-byte lead (extra 2), 2 >= 2 rejects the truncated form.
        if (static_cast<std::size_t>(extra) >= text.size() - i) {
            return std::nullopt; // truncated sequence
        }
        for (int k = 1; k <= extra; ++k) {
            const auto cont = static_cast<std::uint8_t>(text[i + k]);
            if ((cont & 0xC0) != 0x80) {
                return std::nullopt;
            }
            // Each continuation adds six bits. For E2 82 AC: 0x2, then (0x2<<6)|0x02 = 0x82, then
            // (0x82<<6)|0x2C = 0x20AC.
            cp = (cp << 6) | (cont & 0x3F);
        }
        // C0 AF decodes to 0x2F, below its minimum of 0x80, so it fails as an overlong. ED A0 80
        // decodes to 0xD800 and fails as a surrogate.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        out.push_back(cp);
        // Skips the lead and its continuation bytes together.
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Counts matches that do not overlap, because each search resumes after the previous match: a run
// of three blanks holds "  " once, not twice.
std::size_t CountOf(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string_view::npos;
         pos = text.find(what, pos + what.size())) {
        ++n;
    }
    return n;
}

// Counts only the space character, not tabs. A text made only of blanks, or an empty one, counts
// as blank throughout and returns its full length.
std::size_t LeadingBlanks(std::string_view text) {
    const auto pos = text.find_first_not_of(' ');
    return pos == std::string_view::npos ? text.size() : pos;
}

// For "ab  " the last non-blank is at index 1, so 4 - 1 - 1 = 2. A text that is all blanks returns
// its full length, as LeadingBlanks does.
std::size_t TrailingBlanks(std::string_view text) {
    const auto pos = text.find_last_not_of(' ');
    return pos == std::string_view::npos ? text.size() : text.size() - 1 - pos;
}

// Lower-cases the letters an accelerator can be in these six languages.
char32_t FoldCase(char32_t cp) {
    // Adding 0x20 maps ASCII A-Z, the Latin-1 capitals 0xC0-0xDE (skipping 0xD7, the
    // multiplication sign) and Cyrillic 0x410-0x42F to lower case. The Cyrillic capitals at
    // 0x400-0x40F sit 0x50 below their small letters. Any other code point, including Latin
    // letters above 0xFF, comes back unchanged.
    if ((cp >= U'A' && cp <= U'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) ||
        (cp >= 0x410 && cp <= 0x42F)) {
        return cp + 0x20;
    }
    if (cp >= 0x400 && cp <= 0x40F) {
        return cp + 0x50;
    }
    return cp;
}

// The letter after the "&" of a menu caption, case-folded.
std::optional<char32_t> Accelerator(std::string_view caption) {
    // Only the first '&' counts; the shape test separately limits each text to one.
    const auto amp = caption.find('&');
    if (amp == std::string_view::npos) {
        return std::nullopt;
    }
    // Decodes everything after the '&' and takes the first code point, so a multi-byte letter
    // comes out whole. A trailing '&', or any later byte that fails to decode, yields no
    // accelerator.
    const auto decoded = DecodeUtf8(caption.substr(amp + 1));
    if (!decoded || decoded->empty()) {
        return std::nullopt;
    }
    return FoldCase(decoded->front());
}

// The style rows are taken as one contiguous range of row numbers, RowStyleTabs through
// RowStyleFlatButtons inclusive.
bool IsStyleRow(int row) {
    return row >= RowStyleTabs && row <= RowStyleFlatButtons;
}

} // namespace

// English is checked against itself too, so the rules on non-empty text, valid UTF-8, doubled
// blanks and at most one '&' bind the English column as well. The other checks make each
// translation keep English's edge blanks and its counts of '\n', '\r', '*', '|' and '&'.
TEST(LanguageTableTest, EveryTranslationKeepsTheShapeOfItsEnglishText) {
    for (int row = 0; row < LanguageRowCount; ++row) {
        const std::string_view english = LanguageText(row, LangEnglish);
        for (int lang : kLangs) {
            SCOPED_TRACE("row " + std::to_string(row) + ", language " + std::to_string(lang));
            const std::string_view text = LanguageText(row, lang);
            // ASSERT returns from the whole test on the first empty text, not just from this row
            // and language.
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(DecodeUtf8(text).has_value()) << "not valid UTF-8";
            EXPECT_EQ(LeadingBlanks(text), LeadingBlanks(english));
            EXPECT_EQ(TrailingBlanks(text), TrailingBlanks(english));
            // No text in any language may hold two blanks in a row.
            EXPECT_EQ(CountOf(text, "  "), 0u) << "doubled blank";
            EXPECT_EQ(CountOf(text, "\n"), CountOf(english, "\n"));
            EXPECT_EQ(CountOf(text, "\r"), CountOf(english, "\r"));
            EXPECT_EQ(CountOf(text, "*"), CountOf(english, "*"));
            EXPECT_EQ(CountOf(text, "|"), CountOf(english, "|"));
            EXPECT_EQ(CountOf(text, "&"), CountOf(english, "&"));
            EXPECT_LE(CountOf(text, "&"), 1u);
            // Compares only whether the program name appears, not how many times.
            EXPECT_EQ(CountOf(text, "Brontelix") > 0, CountOf(english, "Brontelix") > 0);
        }
    }
}

// The comparison goes both ways. A pair in same must equal English exactly, and any other
// translated row must differ from it. Adding a row whose translation matches English therefore
// needs an entry here, and a listed translation that changes needs its entry removed.
TEST(LanguageTableTest, TranslationsDifferFromEnglishExceptWhereTheWordIsTheSame) {
    // Unit symbols, and words that German or Polish genuinely share with English.
    std::set<std::pair<int, int>> same;
    // Unit and status-unit rows hold symbols that German and Polish write the same way as English.
    for (int row : {RowUnitBytes, RowUnitKiB, RowUnitMiB, RowUnitGiB, RowUnitTiB, RowStatusBytes,
                    RowStatusMiB}) {
        same.insert({row, LangGerman});
        same.insert({row, LangPolish});
    }
    same.insert({RowPageExtra, LangGerman});
    same.insert({RowDetails, LangGerman});
    same.insert({RowSystem, LangGerman});
    same.insert({RowWebsite, LangGerman});
    same.insert({RowColumnFolder, LangPolish});
    // "OK" on a button, as Qt's own translations have it.
    for (int lang : {LangRussian, LangGerman, LangUkrainian, LangPolish}) {
        same.insert({RowButtonOk, lang});
    }

    for (int row = 0; row < LanguageRowCount; ++row) {
        // Style rows hold the names language by language rather than one language per column (see
        // StyleBlockHoldsThreeNamesPerLanguage), so comparing a column with column 0 would pair
        // unrelated names.
        if (IsStyleRow(row)) {
            continue; // laid out by language, not by row; checked below
        }
        for (int lang : kTranslations) {
            SCOPED_TRACE("row " + std::to_string(row) + ", language " + std::to_string(lang));
            // Comparing string_views compares the characters, not the pointers.
            const bool equal = LanguageText(row, lang) == LanguageText(row, LangEnglish);
            EXPECT_EQ(equal, same.count({row, lang}) == 1);
        }
    }
    // Style names are compared through StyleName, which selects them by language.
    for (int style = 0; style < 3; ++style) {
        for (int lang : kTranslations) {
            EXPECT_NE(StyleName(style, lang), StyleName(style, LangEnglish))
                << "style " << style << ", language " << lang;
        }
    }
}

// For every language, each caption in a menu group must carry an accelerator that is not a blank,
// and no two captions in the group may share one after case folding.
TEST(LanguageTableTest, AcceleratorsAreLettersAndUniqueWithinEachMenu) {
    const std::vector<std::vector<int>> menus = {
        {RowMenuControl, RowMenuSortBy, RowMenuHelp},
        {RowMenuExport, RowMenuLanguage, RowMenuSettings, RowMenuExit},
        {RowMenuFileSize, RowMenuCreationDate, RowMenuLastAccessDate, RowMenuLastWriteDate,
         RowMenuFileType, RowMenuAscending, RowMenuDescending},
        {RowMenuHelpOnline, RowMenuCheckUpdate, RowMenuAbout},
        {RowMenuShowInFolder, RowMenuOpen, RowMenuProperties, RowMenuCopyFullPath, RowMenuCopyName},
    };
    for (int lang : kLangs) {
        for (const auto& menu : menus) {
            std::set<char32_t> seen;
            for (int row : menu) {
                SCOPED_TRACE("row " + std::to_string(row) + ", language " + std::to_string(lang));
                const auto key = Accelerator(LanguageText(row, lang));
                // ASSERT returns from the whole test on the first caption without a usable '&'.
                ASSERT_TRUE(key.has_value());
                // FoldCase leaves a blank unchanged, so "& " would otherwise pass as a key.
                EXPECT_NE(*key, U' ');
                // insert reports false in .second when the folded letter is already present, so
                // "&Open" and "&options" in one menu would clash.
                EXPECT_TRUE(seen.insert(*key).second) << "accelerator used twice in one menu";
            }
        }
    }
}

// texts[lang] indexes by the language constant, so each row lists its six texts in kLangs order.
TEST(LanguageTableTest, FixedTextsAreVerbatim) {
    struct Case {
        int row;
        const char* texts[6];
    };
    const Case cases[] = {
        {RowReady, {"Ready", "Готов", "Bereit", "Готовий", "Гатовы", "Gotowy"}},
        {RowUnitKiB, {" KiB", " КиБ", " KiB", " КiБ", " КiБ", " KiB"}},
        {RowClose, {"Close", "Закрыть", "OK", "Закрити", "Закрыць", "OK"}},
        {RowPageExtra, {"Extra", "Дополнительно", "Extra", "Додатково", "Дадаткова", "Dodatkowe"}},
    };
    for (const auto& c : cases) {
        for (int lang : kLangs) {
            EXPECT_EQ(LanguageText(c.row, lang), c.texts[lang])
                << "row " << c.row << ", language " << lang;
        }
    }

    // Periods 0 and 5 are the first and last of the six period names.
    const char* const today[] = {"Today", "Сегодня", "Heute", "Сьогодні", "Сёння", "Dzisiaj"};
    const char* const earlier[] = {"Earlier", "Ранее", "Früher", "Раніше", "Раней", "Wcześniej"};
    for (int lang : kLangs) {
        EXPECT_EQ(PeriodName(0, lang), today[lang]) << "language " << lang;
        EXPECT_EQ(PeriodName(5, lang), earlier[lang]) << "language " << lang;
    }

    // The English texts are pinned byte for byte, including the CRLF and LF line ends that the
    // shape test then requires of every translation.
    EXPECT_EQ(LanguageText(RowExportTextTitle, LangEnglish),
              "List of files found by Brontelix\r\n");
    EXPECT_EQ(LanguageText(RowFilesTotalSize, LangEnglish), " files\nTotal size: ");
    EXPECT_EQ(LanguageText(RowDeletionLegend, LangEnglish),
              "Deletion:\nRed - not allowed\nOrange - not highly recommended\n"
              "Blue - not recommended\nGreen - safe");
}

// Each style name is read two ways, by StyleName and by raw row lookup. By row, the 18 names fill
// consecutive rows six to a row, three per language in turn.
TEST(LanguageTableTest, StyleBlockHoldsThreeNamesPerLanguage) {
    const char* const names[6][3] = {
        {"Tabs", "Buttons", "Flat buttons"},
        {"Вкладки", "Кнопки", "Плоские кнопки"},
        {"Laschen", "Schaltflächen", "Flache Knöpfe"},
        {"Вкладки", "Кнопки", "Плоскі кнопки"},
        {"Укладкі", "Кнопкі", "Плоскія кнопкі"},
        {"Zakładki", "Przyciski", "Płaskie przyciski"},
    };
    for (int lang : kLangs) {
        for (int style = 0; style < 3; ++style) {
            SCOPED_TRACE("style " + std::to_string(style) + ", language " + std::to_string(lang));
            EXPECT_EQ(StyleName(style, lang), names[lang][style]);
            // Read by row, the style rows are one block: each language's names in turn.
            const int entry = 3 * lang + style;
            // For German's second name, entry = 3*2+1 = 7, so it is in row RowStyleTabs + 1,
            // column 1.
            EXPECT_EQ(LanguageText(RowStyleTabs + entry / 6, entry % 6), names[lang][style]);
        }
    }
    // A style outside 0-2 gives an empty text, while an unknown language (6 in the last check)
    // falls back to English.
    EXPECT_EQ(StyleName(-1, LangGerman), "");
    EXPECT_EQ(StyleName(3, LangGerman), "");
    EXPECT_EQ(StyleName(2, 6), "Flat buttons");
}

TEST(LanguageTableTest, UnitSuffixes) {
    // Ukrainian and Belarusian write the Latin i inside their suffixes; Russian its own и.
    for (int power = 1; power <= 4; ++power) {
        SCOPED_TRACE("power " + std::to_string(power));
        // Russian must use its Cyrillic letter and never the ASCII i.
        EXPECT_NE(UnitSuffix(power, LangRussian).find("и"), std::string_view::npos);
        EXPECT_EQ(UnitSuffix(power, LangRussian).find('i'), std::string_view::npos);
        for (int lang : {LangUkrainian, LangBelarusian}) {
            const std::string_view suffix = UnitSuffix(power, lang);
            // find('i') looks for the ASCII byte. The two string searches that follow must find
            // neither of the multi-byte letters, so only the Latin letter passes.
            EXPECT_NE(suffix.find('i'), std::string_view::npos) << "language " << lang;
            EXPECT_EQ(suffix.find("и"), std::string_view::npos) << "language " << lang;
            EXPECT_EQ(suffix.find("і"), std::string_view::npos) << "language " << lang;
        }
    }

    for (int lang : kLangs) {
        SCOPED_TRACE("language " + std::to_string(lang));
        // The status rows must repeat the unit rows' text: RowStatusBytes matches RowUnitBytes,
        // and RowStatusMiB matches the row two after it.
        EXPECT_EQ(LanguageText(RowStatusBytes, lang), LanguageText(RowUnitBytes, lang));
        EXPECT_EQ(LanguageText(RowStatusMiB, lang), LanguageText(RowUnitBytes + 2, lang));
    }

    // Powers below 0 give the bytes suffix, and powers above 4 stay at the TiB suffix.
    const struct {
        int power;
        const char* english;
        const char* russian;
    } cases[] = {
        {-1, " B", " Б"},    {0, " B", " Б"},     {1, " KiB", " КиБ"}, {2, " MiB", " МиБ"},
        {3, " GiB", " ГиБ"}, {4, " TiB", " ТиБ"}, {5, " TiB", " ТиБ"}, {40, " TiB", " ТиБ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitSuffix(c.power, LangEnglish), c.english) << "power " << c.power;
        EXPECT_EQ(UnitSuffix(c.power, LangRussian), c.russian) << "power " << c.power;
    }
    // An unknown language (99) falls back to English.
    EXPECT_EQ(UnitSuffix(2, 99), " MiB");
}

// Each language's six period names must be non-empty, free of line breaks and distinct from one
// another.
TEST(LanguageTableTest, PeriodNamesAreTheSixLinesOfTheirRow) {
    const char* const english[] = {"Today",      "Yesterday", "This week",
                                   "This month", "This year", "Earlier"};
    for (int period = 0; period < 6; ++period) {
        EXPECT_EQ(PeriodName(period, LangEnglish), english[period]);
    }
    for (int lang : kLangs) {
        std::set<std::string_view> distinct;
        for (int period = 0; period < 6; ++period) {
            const std::string_view name = PeriodName(period, lang);
            EXPECT_FALSE(name.empty()) << "period " << period << ", language " << lang;
            EXPECT_EQ(name.find('\n'), std::string_view::npos);
            distinct.insert(name);
        }
        EXPECT_EQ(distinct.size(), 6u) << "language " << lang;
        // A period outside 0-5 gives an empty text, while an unknown language (-3 below) falls
        // back to English.
        EXPECT_EQ(PeriodName(-1, lang), "");
        EXPECT_EQ(PeriodName(6, lang), "");
    }
    EXPECT_EQ(PeriodName(1, -3), "Yesterday");
}

// A row out of range gives an empty text, while a language out of range falls back to English.
TEST(LanguageTableTest, LookupOutsideTheTable) {
    EXPECT_EQ(LanguageText(-1, LangEnglish), "");
    EXPECT_EQ(LanguageText(LanguageRowCount, LangEnglish), "");
    EXPECT_EQ(LanguageText(RowError, -1), "Error");
    EXPECT_EQ(LanguageText(RowError, LanguageCount), "Error");
    // A Polish text with letters beyond ASCII pins the stored bytes exactly.
    EXPECT_EQ(LanguageText(RowFileGone, LangPolish), "Plik już nie istnieje");
}

TEST(LanguageTableTest, RelatedRowsAgreeInEveryLanguage) {
    for (int lang : kLangs) {
        SCOPED_TRACE("language " + std::to_string(lang));
        // The text export's title line is the HTML title plus its line end.
        EXPECT_EQ(std::string(LanguageText(RowExportTextTitle, lang)),
                  std::string(LanguageText(RowExportHtmlTitle, lang)) + "\r\n");
        // Each filter row ends with a caption's pattern, then '|', then the pattern itself, which
        // is why the shape test holds every translation to English's count of '|'.
        const std::string_view filters[] = {LanguageText(RowTextFileFilter, lang),
                                            LanguageText(RowHypertextFileFilter, lang)};
        EXPECT_TRUE(filters[0].ends_with("(*.txt)|*.txt"));
        EXPECT_TRUE(filters[1].ends_with("(*.htm)|*.htm"));
        // The contact row must hold the same address followed by a line end in every language.
        EXPECT_NE(LanguageText(RowAboutContact, lang).find("support@brontelix.org\n"),
                  std::string_view::npos);
    }
}

TEST(LanguageTableTest, TextsThatTakeAValueTakeItInEveryLanguage) {
    // Texts followed by a path, an address or a count end in ": "; a count inside a text is
    // one "%1".
    const int followedByValue[] = {RowCannotOpenFolder, RowUnreadableFolders, RowCannotShowFile,
                                   RowCannotOpenFile, RowCannotOpenAddress};
    for (int lang : kLangs) {
        SCOPED_TRACE("language " + std::to_string(lang));
        for (int row : followedByValue) {
            // Each of these texts must end in ": " and contain no '%' at all.
            EXPECT_TRUE(LanguageText(row, lang).ends_with(": ")) << "row " << row;
            EXPECT_EQ(CountOf(LanguageText(row, lang), "%"), 0u) << "row " << row;
        }
        // RowAndMore takes exactly one argument: a single "%1" and no other '%'.
        EXPECT_EQ(CountOf(LanguageText(RowAndMore, lang), "%1"), 1u);
        EXPECT_EQ(CountOf(LanguageText(RowAndMore, lang), "%"), 1u);
        // Without copies only the part up to the bytes read is shown: it must say all.
        const std::string_view read = LanguageText(RowDuplicatesRead, lang);
        // Exactly two '%', with %1 before %2.
        EXPECT_EQ(CountOf(read, "%"), 2u);
        EXPECT_LT(read.find("%1"), read.find("%2"));
        // The text from %1 on must begin with "%1, ", so the part ending at %1 reads on its own
        // when the rest is left out.
        EXPECT_TRUE(read.substr(read.find("%1")).starts_with("%1, ")) << read;
    }
    EXPECT_EQ(LanguageText(RowAttributesNone, LangGerman), "keine");
    EXPECT_EQ(LanguageText(RowMenuCopyName, LangPolish), "Kopiuj &nazwę");
}

// LanguageFromCode reads the two letters before '_', '-', '.', '@' or the end of the code, in
// either case, and gives -1 when they name no language. Three letters, one letter or a leading
// separator match nothing. DefaultLanguage gives English wherever the lookup gives -1.
TEST(LanguageTableTest, LanguageFromLocaleCode) {
    const struct {
        const char* code;
        int fromCode;  // LanguageFromCode
        int byDefault; // DefaultLanguage
    } cases[] = {
        {"en", LangEnglish, LangEnglish},
        {"ru", LangRussian, LangRussian},
        {"de", LangGerman, LangGerman},
        {"uk", LangUkrainian, LangUkrainian},
        {"be", LangBelarusian, LangBelarusian},
        {"pl", LangPolish, LangPolish},
        {"de_AT.UTF-8", LangGerman, LangGerman},
        {"ru-RU", LangRussian, LangRussian},
        {"uk_UA.utf8", LangUkrainian, LangUkrainian},
        {"be_BY@latin", LangBelarusian, LangBelarusian},
        {"be@latin", LangBelarusian, LangBelarusian}, // a modifier right after the language
        {"de@euro", LangGerman, LangGerman},
        {"pl.ISO-8859-2", LangPolish, LangPolish},
        {"PL_pl", LangPolish, LangPolish},
        {"En_GB", LangEnglish, LangEnglish},
        {"fr", -1, LangEnglish},
        {"fr_BE", -1, LangEnglish},
        {"", -1, LangEnglish},
        {"C", -1, LangEnglish},
        {"C.UTF-8", -1, LangEnglish},
        {"POSIX", -1, LangEnglish},
        {"deu", -1, LangEnglish},
        {"d", -1, LangEnglish},
        {"_de", -1, LangEnglish},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFromCode(c.code), c.fromCode) << '"' << c.code << '"';
        EXPECT_EQ(DefaultLanguage(c.code), c.byDefault) << '"' << c.code << '"';
    }
    // LanguageCode and LanguageFromCode undo each other for all six languages.
    for (int lang : kLangs) {
        EXPECT_EQ(LanguageFromCode(LanguageCode(lang)), lang);
    }
    EXPECT_EQ(LanguageCode(LangUkrainian), "uk");
    // An out-of-range language gets English's code and, below, English's menu caption.
    EXPECT_EQ(LanguageCode(-1), "en");
    EXPECT_EQ(LanguageCode(LanguageCount), "en");
    EXPECT_EQ(LanguageMenuCaption(LangGerman), "&German (Deutsch)");
    EXPECT_EQ(LanguageMenuCaption(99), "&English");
}
