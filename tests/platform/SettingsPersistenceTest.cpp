/*
 * Tests how the program's settings are written to, read from and reset in a registry-style text
 * file, "user.reg", kept in a folder. Each test gets a new folder from mkdtemp, which TearDown
 * removes. Most tests build a file with storeDefaultsThen and then open a new Registry on the same
 * folder, so every load reads what an earlier store flushed to disk. The case-table tests clear
 * the folder before each case, so no file carries over from one case to the next. The checks cover
 * the exact file format, the order in which values are saved, when a load falls back to writing
 * defaults and when a bad value only takes its own default, and how a full disk or a missing
 * folder is reported.
 */
#include "SettingsPersistence.h"

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Its value 2 shows up as dword:00000002 in the fixed-format file.
constexpr int kGerman = 2; // any language but English, to tell the recovery's language apart

// Reads in binary, so the file's bytes, line endings included, are compared exactly as stored.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the decimal separator differs from Locale{}; every other field keeps its default.
Locale WithSeparator(const char* separator) {
    Locale l;
    l.decimalSeparator = separator;
    return l;
}

class SettingsPersistenceTest : public testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place in pattern's buffer, so afterwards pattern names the
    // folder it created. The ASSERT stops the test if no folder could be made.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    // The error_code overload keeps teardown from throwing, even when a test has already removed
    // the folder.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    // A store holding every default, then `change` applied to it, written to the file.
    void storeDefaultsThen(const std::function<void(Registry&)>& change) const {
        // The store lives only inside this call. Flush puts the change on disk, so the test's next
        // Registry on the same folder reads it.
        Registry store(m_folder);
        // An ASSERT here returns only from this helper. The key stays open, so change writes into
        // the program's key.
        ASSERT_TRUE(WriteDefaultSettings(store, 0)); // leaves the key open
        change(store);
        store.Flush();
    }
    // Temporary folder that holds user.reg for one test.
    fs::path m_folder;
};

// On an empty folder the language passed in, not the 5 preset in s, is both used and stored. The
// window gets a place of 100,100 but no size.
TEST_F(SettingsPersistenceTest, firstRunStoresAllDefaultsAndPlacesTheWindowAt100) {
    Registry store(m_folder);
    TSettings s;
    s.Lang = 5;
    WindowSettings w;
    EXPECT_EQ(LoadSettings(store, s, w, kGerman, Locale{}), LoadOutcome::DefaultsWritten);
    EXPECT_EQ(s.Lang, kGerman);
    EXPECT_EQ(w.left, 100);
    EXPECT_EQ(w.top, 100);
    EXPECT_FALSE(w.width.has_value()); // the window keeps its own size
    Registry reread(m_folder);
    ASSERT_TRUE(reread.OpenKey(kBrontelixKey, false));
    // 25 is the number of values in the fixed-format file below.
    EXPECT_EQ(reread.hive().Values("HKEY_CURRENT_USER\\Software\\Brontelix").size(), 25U);
    EXPECT_EQ(reread.ReadInteger("Lang"), kGerman);
    EXPECT_EQ(reread.ReadFloat("FileSizeInComboBox"), 100.0);
    EXPECT_TRUE(reread.ReadBool("ShowSize"));
    EXPECT_FALSE(reread.ReadBool("Analyze"));
    EXPECT_EQ(reread.ReadInteger("SizeY"), 585);
    // The next start reads them all.
    TSettings again;
    WindowSettings w2;
    // Opens the same Registry object again with default language 0; Lang stays kGerman because the
    // file now holds it.
    EXPECT_EQ(LoadSettings(reread, again, w2, 0, Locale{}), LoadOutcome::Loaded);
    EXPECT_EQ(again.Lang, kGerman);
    EXPECT_EQ(w2.minSizeIndex, 1);
    EXPECT_EQ(w2.width, 800);
}

// The defaults are the file's fixed format: every value by name and type, in the store's order.
TEST_F(SettingsPersistenceTest, theDefaultsAreStoredInTheFixedFormat) {
    {
        // The block ends the store before the file's text is read.
        Registry store(m_folder);
        ASSERT_TRUE(WriteDefaultSettings(store, kGerman));
    }
    // The dword values are hexadecimal: 0x64 is 100, 0x320 is 800, 0x249 is 585 and 0x50 is 80.
    // These are the defaults that the other tests expect.
    EXPECT_EQ(ReadText(m_folder / "user.reg"),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brontelix]\n"
              "\"Lang\"=dword:00000002\n"
              "\"MinFileSizeIndex\"=dword:00000001\n"
              "\"FileSizeInComboBox\"=hex:00,00,00,00,00,00,59,40\n"
              "\"SearchInSubfolders\"=dword:00000001\n"
              "\"AutoscrollList\"=dword:00000001\n"
              "\"ShowFullPath\"=dword:00000001\n"
              "\"ShowSize\"=dword:00000001\n"
              "\"Analyze\"=dword:00000000\n"
              "\"CompareCreated\"=dword:00000000\n"
              "\"CompareModified\"=dword:00000000\n"
              "\"CompareAccessed\"=dword:00000000\n"
              "\"CompareCreatedIndex\"=dword:00000000\n"
              "\"CompareModifiedIndex\"=dword:00000000\n"
              "\"CompareAccessedIndex\"=dword:00000000\n"
              "\"Maximize\"=dword:00000000\n"
              "\"PositionX\"=dword:00000064\n"
              "\"PositionY\"=dword:00000064\n"
              "\"SizeX\"=dword:00000320\n"
              "\"SizeY\"=dword:00000249\n"
              "\"PaddingForSize\"=dword:00000050\n"
              "\"UseSystemIcon\"=dword:00000000\n"
              "\"ShowIconInTray\"=dword:00000001\n"
              "\"AnimationIcon\"=dword:00000001\n"
              "\"MinimizeToTray\"=dword:00000000\n"
              "\"StyleHotSettings\"=dword:00000001\n"
              "\n");
}

// Saving writes the language, the controls, the later values and then the window's place: values
// that the store lacks are appended in that order.
TEST_F(SettingsPersistenceTest, savingAppendsMissingValuesInTheSavingOrder) {
    // Deleting the four place values puts them at the end once they are saved again.
    storeDefaultsThen([](Registry& store) {
        store.WriteBool("Maximize", true); // so that the missing place is no damage
        for (const char* name : {"PositionX", "PositionY", "SizeX", "SizeY"}) {
            store.DeleteValue(name);
        }
    });
    Registry store(m_folder);
    TSettings s;
    WindowSettings w;
    // With Maximize true, the missing place does not trigger the defaults recovery, so the load
    // returns Loaded.
    ASSERT_EQ(LoadSettings(store, s, w, 0, Locale{}), LoadOutcome::Loaded);
    // No longer maximised, so the save writes the window's place.
    w.maximized = false;
    w.left = 5;
    s.RecentFolders = {"/srv"};
    ASSERT_EQ(SaveSettings(store, s, w, Locale{}), "");
    std::vector<std::string> names;
    for (const HiveValue& v : store.hive().Values("HKEY_CURRENT_USER\\Software\\Brontelix")) {
        names.push_back(v.name);
    }
    // 25 defaults, minus the 4 deleted, plus those 4 written back and the 4 values the defaults
    // lack, gives 29.
    ASSERT_EQ(names.size(), 29U);
    // The last ten names show the values the defaults lack, followed by the window's place.
    EXPECT_EQ(std::vector<std::string>(names.end() - 10, names.end()),
              (std::vector<std::string>{"MinimizeToTray", "StyleHotSettings", "OneFileSystem",
                                        "RecentFolders", "ShowMap", "MapWidth", "PositionX",
                                        "PositionY", "SizeX", "SizeY"}));
}

TEST_F(SettingsPersistenceTest, loadingEdgeCases) {
    struct Case {
        const char* name;
        std::function<void(Registry&)> change;
        Locale locale;
        LoadOutcome outcome;
        std::function<void(const TSettings&, const WindowSettings&)> check;
    };
    // Each case changes a file of defaults, loads it with kGerman as the default language, and
    // checks the outcome and the values read.
    const Case cases[] = {
        {"a missing Lang keeps what was read but the place",
         [](Registry& r) {
             r.WriteBool("Analyze", true);
             r.WriteInteger("PositionX", 300);
             r.WriteInteger("SizeX", 900);
             // Writing Lang and then deleting it makes sure the value is absent from the file.
             r.WriteInteger("Lang", 4);
             (void)r.DeleteValue("Lang");
         },
         Locale{}, LoadOutcome::DefaultsWritten,
         [](const TSettings& s, const WindowSettings& w) {
             EXPECT_TRUE(s.Analyze);
             EXPECT_EQ(s.Lang, kGerman);
             // The place falls back to 100 although 300 was stored, while the width of 900 read
             // earlier is kept.
             EXPECT_EQ(w.left, 100);
             EXPECT_EQ(w.width, 900);
         }},
        {"a text Analyze counts as missing: earlier values stay, later ones keep their defaults",
         [](Registry& r) {
             r.WriteBool("ShowSize", false);
             // Stored as text where a bool is expected, so the value counts as missing and the
             // recovery starts at Analyze.
             r.WriteString("Analyze", "1");
             r.WriteBool("CompareAccessed", true);
         },
         Locale{}, LoadOutcome::DefaultsWritten,
         [](const TSettings& s, const WindowSettings&) {
             EXPECT_FALSE(s.ShowSize);
             EXPECT_FALSE(s.Analyze);
             // CompareAccessed was stored as true but comes after Analyze, so it keeps its
             // default.
             EXPECT_FALSE(s.CompareAccessed);
         }},
        {"an index outside the list shows the stored size",
         [](Registry& r) {
             // Index 9 is past the list's end, so the window shows the stored number as text (250)
             // with index -1.
             r.WriteInteger("MinFileSizeIndex", 9);
             r.WriteFloat("FileSizeInComboBox", 250.0);
         },
         Locale{}, LoadOutcome::Loaded,
         [](const TSettings&, const WindowSettings& w) {
             EXPECT_EQ(w.minSizeIndex, -1);
             EXPECT_EQ(w.minSizeText, "250");
         }},
        {"1.3 with a point",
         [](Registry& r) {
             // Index -1 selects the typed size, whose text follows the locale's separator, as the
             // next case shows with a comma.
             r.WriteInteger("MinFileSizeIndex", -1);
             r.WriteFloat("FileSizeInComboBox", 1.3);
         },
         WithSeparator("."), LoadOutcome::Loaded,
         [](const TSettings&, const WindowSettings& w) { EXPECT_EQ(w.minSizeText, "1.3"); }},
        {"1.3 with a comma",
         [](Registry& r) {
             r.WriteInteger("MinFileSizeIndex", -1);
             r.WriteFloat("FileSizeInComboBox", 1.3);
         },
         WithSeparator(","), LoadOutcome::Loaded,
         [](const TSettings&, const WindowSettings& w) { EXPECT_EQ(w.minSizeText, "1,3"); }},
        {"a language outside 0..5 counts as missing",
         [](Registry& r) { r.WriteInteger("Lang", 6); }, Locale{}, LoadOutcome::DefaultsWritten,
         [](const TSettings& s, const WindowSettings&) { EXPECT_EQ(s.Lang, kGerman); }},
        {"a page style outside 0..2 counts as missing",
         [](Registry& r) {
             r.WriteInteger("StyleHotSettings", 3);
             // Lang reads as 1, but the bad StyleHotSettings value sets off the recovery, which
             // puts kGerman back.
             r.WriteInteger("Lang", 1);
         },
         Locale{}, LoadOutcome::DefaultsWritten,
         [](const TSettings& s, const WindowSettings&) {
             EXPECT_EQ(s.StyleHotSettings, 1);
             EXPECT_EQ(s.Lang, kGerman);
         }},
        {"maximised reads none of the four place values",
         [](Registry& r) {
             // When maximised, missing place values are no damage and leave left unset.
             r.WriteBool("Maximize", true);
             (void)r.DeleteValue("PositionX");
             (void)r.DeleteValue("SizeY");
             r.WriteInteger("Lang", 3);
         },
         Locale{}, LoadOutcome::Loaded,
         [](const TSettings& s, const WindowSettings& w) {
             EXPECT_TRUE(w.maximized);
             EXPECT_FALSE(w.left.has_value());
             EXPECT_EQ(s.Lang, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no file left from the case before it.
        fs::remove_all(m_folder);
        storeDefaultsThen(c.change);
        Registry store(m_folder);
        TSettings s;
        WindowSettings w;
        EXPECT_EQ(LoadSettings(store, s, w, kGerman, c.locale), c.outcome);
        c.check(s, w);
        // Only a recovery rewrites the file, and it rewrites every value with its default.
        if (c.outcome == LoadOutcome::DefaultsWritten) {
            Registry reread(m_folder); // the recovery rewrote every value
            ASSERT_TRUE(reread.OpenKey(kBrontelixKey, false));
            EXPECT_EQ(reread.ReadInteger("Lang"), kGerman);
            EXPECT_FALSE(reread.ReadBool("Analyze"));
            EXPECT_EQ(reread.ReadInteger("PositionX"), 100);
        }
    }
}

// A number that parses but that no use can take (a window 65536 pixels wide, a size column of
// 2^31 - 1) counts as missing for itself alone: it takes its default, every other value of the
// file is read, and the file is not rewritten as a reset would rewrite it.
TEST_F(SettingsPersistenceTest, numbersOutOfTheirRangeTakeTheirOwnDefault) {
    // value names the stored entry, stored is the number written to it, and read picks out the
    // field that expected is compared against.
    struct Case {
        const char* name;
        const char* value;
        std::int32_t stored;
        std::function<std::int32_t(const TSettings&, const WindowSettings&)> read;
        std::int32_t expected;
    };
    // value_or(-1) turns an unset optional into a number that no case expects.
    const auto left = [](const TSettings&, const WindowSettings& w) { return w.left.value_or(-1); };
    const auto top = [](const TSettings&, const WindowSettings& w) { return w.top.value_or(-1); };
    const auto width = [](const TSettings&, const WindowSettings& w) {
        return w.width.value_or(-1);
    };
    const auto height = [](const TSettings&, const WindowSettings& w) {
        return w.height.value_or(-1);
    };
    const auto padding = [](const TSettings& s, const WindowSettings&) { return s.PaddingForSize; };
    // compare(i) reads compareIndex[i]; the cases use 0 for created, 1 for modified and 2 for
    // accessed.
    const auto compare = [](std::size_t i) {
        return [i](const TSettings&, const WindowSettings& w) { return w.compareIndex[i]; };
    };
    // Out-of-range values fall back to the defaults: width 800, height 585, place 100, size column
    // 80 and period 0.
    const Case cases[] = {
        {"a width of 65536", "SizeX", 0x10000, width, 800},
        {"a negative width", "SizeX", -1, width, 800},
        {"a width of 0", "SizeX", 0, width, 800},
        {"the largest width", "SizeX", 0x7fffffff, width, 800},
        {"a height of 65536", "SizeY", 0x10000, height, 585},
        {"a height of 99", "SizeY", 99, height, 585},
        {"a place far right", "PositionX", 0x7fffffff, left, 100},
        {"a place far left", "PositionX", INT32_MIN, left, 100},
        {"a place far down", "PositionY", 0x40000, top, 100},
        {"a size column of 2^31 - 1", "PaddingForSize", 0x7fffffff, padding, 80},
        {"a negative size column", "PaddingForSize", -5, padding, 80},
        {"a created period of 6", "CompareCreatedIndex", 6, compare(0), 0},
        {"a modified period of -1", "CompareModifiedIndex", -1, compare(1), 0},
        {"an accessed period of 2^31 - 1", "CompareAccessedIndex", 0x7fffffff, compare(2), 0},
        // Values in range are kept as they are.
        {"a width of 16384", "SizeX", 16384, width, 16384},
        {"a place left of the first screen", "PositionX", -20, left, -20},
        {"a size column of 0", "PaddingForSize", 0, padding, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder);
        // Captures c by reference; the lambda runs within this iteration.
        storeDefaultsThen([&](Registry& r) {
            r.WriteBool("Analyze", true);
            // The non-default height of 600 proves that other values are still read. For the SizeY
            // cases it is overwritten by the write below.
            r.WriteInteger("SizeY", 600);
            r.WriteInteger("Lang", 3);
            // Written last, so the case's value replaces any value set before it.
            r.WriteInteger(c.value, c.stored);
        });
        // Snapshot taken before loading; the check at the end proves that no reset rewrote the
        // file.
        const std::string before = ReadText(m_folder / "user.reg");
        Registry store(m_folder);
        TSettings s;
        WindowSettings w;
        EXPECT_EQ(LoadSettings(store, s, w, kGerman, Locale{}), LoadOutcome::Loaded);
        EXPECT_EQ(c.read(s, w), c.expected);
        EXPECT_TRUE(s.Analyze);
        EXPECT_EQ(s.Lang, 3);
        if (std::string_view(c.value) != "SizeY") {
            EXPECT_EQ(w.height, 600);
        }
        EXPECT_EQ(ReadText(m_folder / "user.reg"), before);
    }
    // A typed size that is no size in MiB shows the default's.
    for (const double hostile : {-1.0, 1e300, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(hostile);
        fs::remove_all(m_folder);
        storeDefaultsThen([&](Registry& r) {
            r.WriteInteger("MinFileSizeIndex", -1);
            r.WriteFloat("FileSizeInComboBox", hostile);
            r.WriteInteger("Lang", 3);
        });
        Registry store(m_folder);
        TSettings s;
        WindowSettings w;
        EXPECT_EQ(LoadSettings(store, s, w, kGerman, Locale{}), LoadOutcome::Loaded);
        EXPECT_EQ(w.minSizeText, "100");
        EXPECT_EQ(s.Lang, 3);
    }
}

TEST_F(SettingsPersistenceTest, savingStoresTheWindowsValues) {
    struct Case {
        const char* name;
        WindowSettings window;
        Locale locale;
        double storedSize;
        std::int32_t storedX;
    };
    // Index -1 means the typed text is saved. The text "1,3" uses a comma, which only parses with
    // a comma locale.
    WindowSettings typed;
    typed.minSizeIndex = -1;
    typed.minSizeText = "1,3";
    typed.left = 40;
    WindowSettings noNumber = typed;
    noNumber.minSizeText = "ten";
    WindowSettings picked = typed;
    picked.minSizeIndex = 2;
    WindowSettings maximised = typed;
    maximised.maximized = true;
    // The stored size is 1.3 when the text parses, 100 when it does not, and the old 7.5 when a
    // list entry is picked. When maximised, the old place 70 is kept rather than 40.
    const Case cases[] = {
        {"a typed size with the user's comma", typed, WithSeparator(","), 1.3, 40},
        {"a text that is no number is stored as 100", noNumber, Locale{}, 100.0, 40},
        {"a picked size keeps the stored typed one", picked, Locale{}, 7.5, 40},
        {"closing maximised keeps the stored place", maximised, WithSeparator(","), 1.3, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder);
        // 7.5 and 70 differ from the defaults, so keeping them is visible after the save.
        storeDefaultsThen([](Registry& r) {
            r.WriteFloat("FileSizeInComboBox", 7.5);
            r.WriteInteger("PositionX", 70);
        });
        Registry store(m_folder);
        TSettings s;
        WindowSettings loaded;
        ASSERT_EQ(LoadSettings(store, s, loaded, 0, Locale{}), LoadOutcome::Loaded);
        // These two values show that the rest of TSettings is saved in the same call.
        s.Analyze = true;
        s.Lang = 4;
        // An empty string means success; a failure returns a non-empty message.
        EXPECT_EQ(SaveSettings(store, s, c.window, c.locale), "");
        Registry reread(m_folder);
        ASSERT_TRUE(reread.OpenKey(kBrontelixKey, false));
        EXPECT_EQ(reread.ReadInteger("MinFileSizeIndex"), c.window.minSizeIndex);
        EXPECT_EQ(reread.ReadFloat("FileSizeInComboBox"), c.storedSize);
        EXPECT_EQ(reread.ReadInteger("PositionX"), c.storedX);
        EXPECT_EQ(reread.ReadBool("Maximize"), c.window.maximized);
        EXPECT_TRUE(reread.ReadBool("Analyze"));
        EXPECT_EQ(reread.ReadInteger("Lang"), 4);
    }
}

// Staying on one file system and the folders left out: stored, read back, and a file from
// before them (or with them damaged) gives the defaults without setting anything else back.
TEST_F(SettingsPersistenceTest, oneFileSystemAndExcludedFoldersRoundTrip) {
    // A file of defaults lacks OneFileSystem and ExcludedFolders.
    storeDefaultsThen([](Registry& r) { r.WriteBool("Analyze", true); }); // a file without them
    {
        Registry store(m_folder);
        TSettings s;
        // Preset values show that the load clears them when the file lacks them.
        s.OneFileSystem = true;
        s.ExcludedFolders = {"left over"};
        WindowSettings w;
        ASSERT_EQ(LoadSettings(store, s, w, 0, Locale{}), LoadOutcome::Loaded);
        EXPECT_FALSE(s.OneFileSystem);
        EXPECT_TRUE(s.ExcludedFolders.empty());
        EXPECT_TRUE(s.Analyze);

        s.OneFileSystem = true;
        EXPECT_EQ(SaveSettings(store, s, w, Locale{}), "");
        DialogSettings d;
        // The empty entry and the one containing a line break are dropped. Backslashes, brackets
        // and glob patterns are kept as written.
        d.excludedFolders = {"node_modules", "", "/home/u/a b/\\[c\\]", "x/**/*.o", "bad\nline"};
        ASSERT_TRUE(StoreDialogSettings(&store, s, d));
        const std::vector<std::string> kept = {"node_modules", "/home/u/a b/\\[c\\]", "x/**/*.o"};
        EXPECT_EQ(s.ExcludedFolders, kept);
    }
    Registry store(m_folder);
    TSettings s;
    WindowSettings w;
    ASSERT_EQ(LoadSettings(store, s, w, 0, Locale{}), LoadOutcome::Loaded);
    EXPECT_TRUE(s.OneFileSystem);
    EXPECT_EQ(s.ExcludedFolders,
              (std::vector<std::string>{"node_modules", "/home/u/a b/\\[c\\]", "x/**/*.o"}));
    // The folders are stored as one string, each followed by a newline.
    EXPECT_EQ(store.ReadString("ExcludedFolders"), "node_modules\n/home/u/a b/\\[c\\]\nx/**/*.o\n");

    // Values of another type count as missing, for these two alone.
    store.WriteString("OneFileSystem", "1");
    // Flush follows so the damaged Registry reads these wrong-type values from disk.
    store.WriteInteger("ExcludedFolders", 3);
    store.Flush();
    Registry damaged(m_folder);
    TSettings d;
    d.OneFileSystem = true;
    d.ExcludedFolders = {"x"};
    // Loaded, not DefaultsWritten: only these two values fall back to their defaults.
    ASSERT_EQ(LoadSettings(damaged, d, w, 0, Locale{}), LoadOutcome::Loaded);
    EXPECT_FALSE(d.OneFileSystem);
    EXPECT_TRUE(d.ExcludedFolders.empty());
}

TEST_F(SettingsPersistenceTest, sizeTextRoundTrips) {
    EXPECT_EQ(FormatStoredSize(100.0, Locale{}), "100");
    // 0.1 + 0.2 is 0.30000000000000004, which rounds to "0.3" at 15 significant digits.
    EXPECT_EQ(FormatStoredSize(0.1 + 0.2, Locale{}), "0.3"); // 15 significant digits
    EXPECT_EQ(ParseTypedSize(" 2,5 ", WithSeparator(",")), 2.5);
    // With a comma locale a point is still accepted.
    EXPECT_EQ(ParseTypedSize("2.5", WithSeparator(",")), 2.5); // as the search reads it
    // Under Locale{}, "1,3" is rejected, and so are empty text, nan, inf, overflow and trailing
    // letters.
    for (const char* bad : {"", "1,3", "nan", "inf", "1e999", "12abc"}) {
        EXPECT_FALSE(ParseTypedSize(bad, Locale{}).has_value()) << bad;
    }
}

// The hand-written file holds an unknown value in the program's key and a second key that the
// program does not use.
TEST_F(SettingsPersistenceTest, unknownValuesAndKeysAreKeptAndResetTakesOnlyTheProgramsKey) {
    fs::create_directories(m_folder);
    {
        std::ofstream out(m_folder / "user.reg");
        out << "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Brontelix]\n\"Theirs\"=dword:00000007\n\n"
               "[HKEY_CURRENT_USER\\Software\\Other]\n\"Kept\"=\"yes\"\n";
    }
    {
        Registry store(m_folder);
        TSettings s;
        WindowSettings w;
        // The program's own values are missing, so the load writes the defaults.
        EXPECT_EQ(LoadSettings(store, s, w, 0, Locale{}), LoadOutcome::DefaultsWritten);
        EXPECT_EQ(SaveSettings(store, s, w, Locale{}), "");
    }
    const std::string saved = ReadText(m_folder / "user.reg");
    EXPECT_NE(saved.find("\"Theirs\"=dword:00000007"), std::string::npos);
    EXPECT_NE(saved.find("\"Kept\"=\"yes\""), std::string::npos);
    {
        Registry store(m_folder);
        // Reset removes the program's whole key, unknown value included, and leaves the other key
        // alone.
        EXPECT_TRUE(ResetSettings(store));
    }
    const std::string reset = ReadText(m_folder / "user.reg");
    EXPECT_EQ(reset.find("Brontelix"), std::string::npos);
    EXPECT_NE(reset.find("\"Kept\"=\"yes\""), std::string::npos);
    Registry again(m_folder);
    EXPECT_TRUE(ResetSettings(again)); // nothing left to delete: still a reset
}

TEST_F(SettingsPersistenceTest, aSaveThatFailsLeavesTheOldFileWhole) {
    storeDefaultsThen([](Registry&) {});
    const std::string old = ReadText(m_folder / "user.reg");
    Registry store(m_folder);
    TSettings s;
    WindowSettings w;
    ASSERT_EQ(LoadSettings(store, s, w, 0, Locale{}), LoadOutcome::Loaded);
    s.Analyze = true;
    // The child process alone gets the file size limit; the parent then checks the file the child
    // tried to replace.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A full disk: no file may grow past 100 bytes.
        const rlimit limit{100, 100};
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Exit code 3 tells a failed setrlimit apart from a save result.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(3);
        }
        ::_exit(SaveSettings(store, s, w, Locale{}).empty() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit code 0 means SaveSettings returned an error message under the limit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The failed save left the earlier file byte for byte as it was.
    EXPECT_EQ(ReadText(m_folder / "user.reg"), old);
}

TEST_F(SettingsPersistenceTest, anUnavailableStoreFailsEverywhereWithoutThrowing) {
    // A folder below a plain file cannot be made.
    std::ofstream(m_folder.parent_path() / (m_folder.filename().string() + "-file")) << "x";
    // The plain file sits beside m_folder, so no folder can be created under it.
    const fs::path blocked = m_folder.parent_path() / (m_folder.filename().string() + "-file");
    Registry store((blocked / "brontelix").string());
    ASSERT_FALSE(store.available());
    TSettings s;
    WindowSettings w;
    // Even writing defaults fails, and LoadSettings reports that as its own outcome.
    EXPECT_EQ(LoadSettings(store, s, w, 1, Locale{}), LoadOutcome::DefaultsFailed);
    EXPECT_NE(SaveSettings(store, s, w, Locale{}), "");
    EXPECT_FALSE(ResetSettings(store));
    // The dialog's choices that could not be stored are not kept in memory either.
    const DialogSettings chosen{true, false, false, true, 2, {"node_modules"}};
    // Passed by pointer; the call fails because the store is unavailable.
    EXPECT_FALSE(StoreDialogSettings(&store, s, chosen));
    // These values equal the stored defaults (0, 1, 1, 0, 1), so none of the dialog's choices
    // reached s.
    EXPECT_FALSE(s.UseSystemIcon);
    EXPECT_TRUE(s.ShowIconInTray);
    EXPECT_TRUE(s.AnimationIcon);
    EXPECT_FALSE(s.MinimizeToTray);
    EXPECT_EQ(s.StyleHotSettings, 1);
    EXPECT_TRUE(s.ExcludedFolders.empty());
    // TearDown removes only m_folder, and this file lies beside it.
    fs::remove(blocked);
}

} // namespace
