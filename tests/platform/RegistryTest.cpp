/*
 * Tests Registry, a settings store kept as registry-export text in a file named user.reg inside a
 * given folder, together with Hive, which parses and writes that text. Construction loads the file
 * and leaves the store in one of four states: New, Loaded, SetAside or Unavailable. OpenKey picks
 * a key before values are read or written, and Flush writes the whole hive back. The tests cover
 * round trips, the exact written text, accepted and rejected input with line numbers, what
 * survives a load and save, type checks, key paths, setting aside bad or oversized files, failed
 * saves, file modes, links, leftover temporaries, other users' files and the default folder. Steps
 * that change limits or drop root run in a forked child.
 */
#include "Registry.h"
#include "../OtherUser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The version line and blank line take 38 bytes (36 characters plus two newlines), which is why
// kHead.substr(38) below leaves only the key line.
const std::string kHead = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Brontelix]\n";

// Binary mode writes the bytes as given, and trunc drops any earlier content, so CR, NUL and
// byte-order-mark bytes reach the file unchanged.
void WriteText(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Reads the whole file as bytes, so written text can be compared exactly, line ends included.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// lstat reports on a link itself rather than on its target. The mask keeps the permission, setuid,
// setgid and sticky bits and drops the file type.
unsigned Mode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Sorting makes the result independent of directory order, so a test can assert that nothing but
// user.reg is left: no temporary and no set-aside copy.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` in a child process and gives its exit code (or 128 + the signal). With
// `unprivileged`, the child first becomes the user "nobody" when it runs as root, owning
// `root`, so that permissions apply to it.
int RunInChild(const std::function<int()>& body, bool unprivileged = false,
               const fs::path& root = {}) {
    // Permission bits do not bind root, so as root the whole tree is first given to uid and gid
    // 65534, the id the child drops to below. Without root, or without unprivileged, nothing is
    // changed.
    if (unprivileged && ::geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            EXPECT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
        }
        EXPECT_EQ(::lchown(root.c_str(), 65534, 65534), 0);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Exit code 100 reports that dropping privileges failed and 101 that body threw, keeping
        // both apart from the small codes the bodies return. _exit leaves the child without
        // running the parent's exit handlers.
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(100);
        }
        int code = 101;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, the same form a shell uses.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Widens each byte to a 16-bit little-endian unit after an FF FE mark; that is right only for
// ASCII input, which is all it is given here.
std::string Utf16LeWithBom(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Each test gets a fresh mkdtemp root. The store folder m_folder is not created here, so tests can
// check whether the store makes it.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "registry-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_folder = m_root / "brontelix";
    }
    void TearDown() override {
        std::error_code ignored;
        // Tests may leave the folder at 0500, so owner rights are restored before remove_all
        // empties it. Errors are ignored so that cleanup cannot fail a test.
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }
    fs::path file() const { return m_folder / "user.reg"; }
    // The folder is created first because WriteText does not create folders.
    void writeFile(std::string_view text) const {
        fs::create_directories(m_folder);
        WriteText(file(), text);
    }

    fs::path m_root;
    fs::path m_folder;
};

} // namespace

// Values sit at the edges of their types: int32 minimum and maximum, both zeros, the smallest and
// the most negative doubles, infinity, and a double built from raw bits. The strings carry quotes,
// backslashes, line breaks, control bytes and non-ASCII text.
TEST_F(RegistryTest, roundTripsEveryTypeThroughTheFile) {
    const std::vector<std::int32_t> integers = {0,
                                                1,
                                                -1,
                                                100,
                                                std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()};
    const std::vector<double> floats = {1.3,
                                        -0.0,
                                        0.0,
                                        100.0,
                                        0.1,
                                        5e-324,
                                        -1.7976931348623157e308,
                                        std::numeric_limits<double>::infinity(),
                                        std::bit_cast<double>(0x7FF800000000BEEFull)};
    const std::vector<std::string> strings = {"",
                                              "plain",
                                              R"(a "quoted" word)",
                                              R"(C:\Temp\)",
                                              R"(\\server\share)",
                                              "\"\\\"",
                                              "Ünïcödé Привет ✓ 😀",
                                              "tab\tinside",
                                              "two\nlines",
                                              "cr\r\nlf\n",
                                              "ends with space ",
                                              ";not a comment",
                                              "=[x]@",
                                              "\x01\x7f"};
    {
        // The first store starts in a folder with no file, so its state is New; its scope ends
        // before the second store reads.
        Registry store(m_folder.string());
        ASSERT_EQ(store.state(), Registry::State::New);
        // Create is set because the key does not exist yet.
        ASSERT_TRUE(store.OpenKey(kBrontelixKey, true));
        for (std::size_t i = 0; i < integers.size(); ++i) {
            store.WriteInteger("I" + std::to_string(i), integers[i]);
        }
        for (std::size_t i = 0; i < floats.size(); ++i) {
            store.WriteFloat("F" + std::to_string(i), floats[i]);
        }
        for (std::size_t i = 0; i < strings.size(); ++i) {
            store.WriteString("S" + std::to_string(i), strings[i]);
            // Names are built from the strings themselves plus a quote and a backslash, so
            // escaping is tested in names too. Only strings that FitsOnOneLine accepts are used,
            // because a name with a line break is refused.
            if (FitsOnOneLine(strings[i])) {
                store.WriteString(strings[i] + "\\\"name" + std::to_string(i), "by name");
            }
        }
        store.WriteBool("BoolTrue", true);
        store.WriteBool("BoolFalse", false);
        // Flush writes the file that the second store, below, loads.
        store.Flush();
    }
    Registry store(m_folder.string());
    ASSERT_EQ(store.state(), Registry::State::Loaded) << store.problem();
    // Leading and trailing backslashes around the key path are accepted and ignored.
    ASSERT_TRUE(store.OpenKey("\\Software\\Brontelix\\", false));
    for (std::size_t i = 0; i < integers.size(); ++i) {
        EXPECT_EQ(store.ReadInteger("I" + std::to_string(i)), integers[i]);
    }
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // Floats are compared bit for bit: == calls a NaN unequal to itself and -0.0 equal to 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(store.ReadFloat("F" + std::to_string(i))),
                  std::bit_cast<std::uint64_t>(floats[i]))
            << floats[i];
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(store.ReadString("S" + std::to_string(i)), strings[i]);
        if (FitsOnOneLine(strings[i])) {
            EXPECT_EQ(store.ReadString(strings[i] + "\\\"name" + std::to_string(i)), "by name");
        }
    }
    EXPECT_TRUE(store.ReadBool("BoolTrue"));
    // A bool is stored as an integer, so true reads back as 1.
    EXPECT_EQ(store.ReadInteger("BoolTrue"), 1);
    EXPECT_FALSE(store.ReadBool("BoolFalse"));
}

// Integers become dwords with eight lowercase hex digits, so -2 is fffffffe. A double is eight
// little-endian bytes, so 100.0 gives six zero bytes and then 59,40. An empty name is written as
// @. A string with a line break goes out as hex(1) UTF-16LE ending in a zero unit: "a\nb" gives
// 61,00,0a,00,62,00,00,00.
TEST_F(RegistryTest, writesTheRegeditFormat) {
    Registry store(m_folder.string());
    // With no key open, a path without a leading backslash names the same key as the one in kHead.
    ASSERT_TRUE(store.OpenKey("Software\\Brontelix", true));
    store.WriteInteger("Lang", 2);
    store.WriteInteger("Neg", -2);
    store.WriteFloat("FileSizeInComboBox", 100.0);
    store.WriteString("Text", R"(say "hi" to C:\)");
    store.WriteString("", "default");
    store.WriteString("Lines", "a\nb");
    // Rewriting Lang with another type keeps its place at the top instead of moving it to the end.
    store.WriteString("Lang", "replaced where it stands");
    // Creating a key leaves an empty section in the output even though it holds no values.
    ASSERT_TRUE(store.OpenKey("Sub", true)); // relative to the open key
    store.Flush();
    EXPECT_EQ(ReadText(file()), kHead + "\"Lang\"=\"replaced where it stands\"\n"
                                        "\"Neg\"=dword:fffffffe\n"
                                        "\"FileSizeInComboBox\"=hex:00,00,00,00,00,00,59,40\n"
                                        "\"Text\"=\"say \\\"hi\\\" to C:\\\\\"\n"
                                        "@=\"default\"\n"
                                        "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
                                        "\n"
                                        "[HKEY_CURRENT_USER\\Software\\Brontelix\\Sub]\n"
                                        "\n");
}

// Sixty bytes force two wraps, and each full line ends at 78 characters with ",\". The first line
// holds the 14-character name prefix and 21 bytes. The next line, indented two blanks, holds 25
// bytes, and the last holds the remaining 14.
TEST(RegistryHive, wrapsLongHexListsAsRegeditDoes) {
    Hive hive;
    std::string bytes;
    for (int i = 0; i < 60; ++i) {
        bytes += static_cast<char>(i);
    }
    hive.SetValue("HKEY_CURRENT_USER\\K", HiveValue{"Data", 7, bytes, false});
    const std::string text = hive.Serialize();
    EXPECT_EQ(text,
              "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n"
              "\"Data\"=hex(7):00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\n"
              "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,\\\n"
              "  2e,2f,30,31,32,33,34,35,36,37,38,39,3a,3b\n\n");
    const Hive again = Hive::Parse(text);
    // Key and value names are looked up without regard to case.
    ASSERT_NE(again.FindValue("hkey_current_user\\k", "DATA"), nullptr);
    EXPECT_EQ(again.FindValue("hkey_current_user\\k", "DATA")->data, bytes);
}

// Inputs that must be read, with the canonical text they are written back as.
TEST(RegistryHive, readsEveryFormOfTheFormat) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Brontelix]\n";
    struct Case {
        const char* name;
        std::string input;
        std::string written;
    };
    // The rows show the canonical form. Line ends become LF, byte-order marks go, and UTF-16LE is
    // read as text. Dwords are padded to eight lowercase digits, hand-wrapped hex is joined,
    // hex(3) is written as hex, and a four-byte hex(4) becomes a dword. Trailing blanks go,
    // comments stay in place, and a blank line follows the header.
    const std::vector<Case> cases = {
        {"CR LF line ends",
         "Windows Registry Editor Version 5.00\r\n\r\n" +
             std::string("[HKEY_CURRENT_USER\\Software\\Brontelix]\r\n\"A\"=dword:00000001\r\n"),
         header + key + "\"A\"=dword:00000001\n\n"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + header + key + "\"A\"=\"\xC3\xBC\"\n",
         header + key + "\"A\"=\"\xC3\xBC\"\n\n"},
        {"UTF-16LE with byte-order mark",
         Utf16LeWithBom("Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_CURRENT_USER\\Software\\Brontelix]\r\n\"A\"=dword:1\r\n"),
         header + key + "\"A\"=dword:00000001\n\n"},
        {"short and upper-case dword", header + key + "\"A\"=dword:Ff\n",
         header + key + "\"A\"=dword:000000ff\n\n"},
        {"hex list wrapped by hand",
         header + key + "\"A\"=hex:01,02,\\\n  03,\\\n\t04\n\"B\"=hex:\\\n  AA\n",
         header + key + "\"A\"=hex:01,02,03,04\n\"B\"=hex:aa\n\n"},
        {"empty hex lists and typed values",
         header + key + "\"A\"=hex:\n\"B\"=hex(0):\n\"C\"=hex(3):01\n\"D\"=hex(4):02,00,00,00\n",
         header + key + "\"A\"=hex:\n\"B\"=hex(0):\n\"C\"=hex:01\n\"D\"=dword:00000002\n\n"},
        {"trailing blanks, comments, no blank line after the header",
         "Windows Registry Editor Version 5.00 \n; about this file\n" + key +
             ";\"Old\"=dword:1\t\n\"A\"=\"x\"  \n",
         header + "; about this file\n\n" + key + ";\"Old\"=dword:1\n\"A\"=\"x\"\n\n"},
        {"a key given twice is one key, the later data wins",
         header + key +
             "\"A\"=dword:1\n\"B\"=dword:2\n[hkey_current_user\\software\\BRONTELIX]\n"
             "\"a\"=dword:3\n\"C\"=dword:4\n",
         header + key + "\"A\"=dword:00000003\n\"B\"=dword:00000002\n\"C\"=dword:00000004\n\n"},
        {"deletions",
         header + key +
             "\"A\"=dword:1\n\"B\"=dword:2\n\"a\"=-\n[HKEY_CURRENT_USER\\X]\n"
             "[HKEY_CURRENT_USER\\X\\Y]\n[-HKEY_CURRENT_USER\\x]\n; gone with it\n",
         header + key + "\"B\"=dword:00000002\n\n"},
        {"key names with brackets and blanks", header + "[HKEY_USERS\\a]b [c]\n@=\"\"\n",
         header + "[HKEY_USERS\\a]b [c]\n@=\"\"\n\n"},
        {"nothing but the header", "Windows Registry Editor Version 5.00", header},
    };
    // A repeated key merges into the first, case-insensitively, and later values replace earlier
    // ones. "name"=- deletes a value. [-key] deletes the key with its subkeys and the comment
    // lines under it. A key name runs to the last "]" on its line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(Hive::Parse(c.input).Serialize(), c.written);
        } catch (const HiveParseError& e) {
            // Catching the error turns a refusal into one failed row that shows its message, so
            // the remaining rows still run.
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(RegistryHive, rejectsEveryLineThatIsNotInTheFormat) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    struct Case {
        std::string input;
        std::size_t line;
    };
    const auto bad = [&](const std::string& line) { return Case{kHead + line + "\n", 4}; };
    const std::vector<Case> cases = {
        {"", 1},
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n", 1},
        {"Windows Registry Editor Version 5.0\n", 1},
        {" Windows Registry Editor Version 5.00\n", 1},
        bad("garbage"),
        bad("  \"A\"=dword:1"),
        bad("\"A\" = dword:1"),
        bad("\"A\"= dword:1"),
        bad("A=dword:1"),
        bad("\"A\"dword:1"),
        bad("\"A\"="),
        bad("@"),
        bad("@dword:1"),
        bad("\"A\"=dword:"),
        bad("\"A\"=dword:000000001"),
        bad("\"A\"=dword:-1"),
        bad("\"A\"=dword:1x"),
        bad("\"A\"=dword: 1"),
        bad("\"A\"=DWORD:1"),
        bad("\"A\"=qword:1"),
        bad("\"A\"=hex:0"),
        bad("\"A\"=hex:000"),
        bad("\"A\"=hex:00,"),
        bad("\"A\"=hex:,00"),
        bad("\"A\"=hex:00,,01"),
        bad("\"A\"=hex:00 01"),
        bad("\"A\"=hex:00, 01"),
        bad("\"A\"=hex:0g"),
        bad("\"A\"=hex:00\\"),
        bad("\"A\"=hex(3:00"),
        bad("\"A\"=hex():00"),
        bad("\"A\"=hex(123456789):00"),
        bad("\"A\"=hex(x):00"),
        bad("\"A\"=hex(2)00"),
        bad("\"A\"=HEX:00"),
        bad("\"A\"=\"abc"),
        bad("\"A\"=\"a\\nb\""),
        bad("\"A\"=\"a\\\""),
        bad("\"A\"=\"a\"b"),
        bad("\"A\"=\"a\" \"b\""),
        bad("\"A\"=-1"),
        bad("\"A"),
        bad("\"A\\q\"=dword:1"),
        bad("[HKEY_CURRENT_USER\\Software"),
        bad("[]"),
        bad("[-]"),
        bad("["),
        bad("[HKEY_NOWHERE\\a]"),
        bad("[ HKEY_CURRENT_USER\\a]"),
        bad("[HKEY_CURRENT_USER\\\\a]"),
        bad("[HKEY_CURRENT_USER\\a\\]"),
        bad("[HKEY_CURRENT_USER\\a]x"),
        bad("\"A\"=\"a\rb\""),
        bad("\"A\"=\"\xC3\""),
        bad("\"A\"=\"\xC0\xAF\""),
        bad("\"A\"=\"\xED\xA0\x80\""),
        bad("\"A\"=\"\xF4\x90\x80\x80\""),
        bad(std::string("\"A\"=\"a\0b\"", 9)),
        {header + "\"A\"=dword:1\n", 3},
        {header + "@=\"x\"\n", 3},
        {header + "[-HKEY_CURRENT_USER\\a]\n\"A\"=dword:1\n", 4},
        {kHead + "\"A\"=hex:00,\\\n", 5},
        {kHead + "\"A\"=hex:00,\\", 4},
        {kHead + "\"A\"=hex:00,\\\n\n", 5},
        {kHead + "\"A\"=hex:00,\\\n  \\\n", 5},
        {kHead + "\"A\"=hex:00,\\\n  01,\n", 5},
        {kHead + "\"A\"=hex:00,\\\n  garbage\n", 5},
        {"\xFF\xFE" + Utf16LeWithBom("x").substr(2, 1), 1},
        {Utf16LeWithBom("Windows Registry Editor Version 5.00\n\n") + std::string("\x00\xDC", 2),
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        try {
            (void)Hive::Parse(c.input);
            // Reaching this line means Parse accepted input it had to refuse.
            ADD_FAILURE() << "accepted";
        } catch (const HiveParseError& e) {
            // line() counts from 1, matching the numbers in the table.
            EXPECT_EQ(e.line(), c.line) << e.what();
        }
    }
}

// Type codes the store does not use, such as hex(2), hex(7), hex(b), hex(0) and hex(ffffffff), are
// written back byte for byte, along with the other keys, the comments and the HKEY_LOCAL_MACHINE
// section.
TEST_F(RegistryTest, keepsUnknownKeysValuesTypesAndCommentsAcrossALoadAndASave) {
    const std::string other = "[HKEY_CURRENT_USER\\Software\\Other]\n"
                              "; a person's note\n"
                              "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n"
                              "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
                              "\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
                              "\"None\"=hex(0):\n"
                              "\"Odd\"=hex(ffffffff):ff\n"
                              "\"BigEndian\"=hex(5):00,00,00,01\n"
                              "@=\"\\\\\\\"\"\n"
                              "\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Brontelix\\Deep\\Er]\n"
                              "\"Text\"=\"Привет\"\n"
                              "\n";
    writeFile("Windows Registry Editor Version 5.00\n\n" + other + kHead.substr(38) +
              "\"Unknown\"=dword:00000007\n"
              "\"Lang\"=dword:00000001\n"
              "\"Short\"=hex:01\n"
              "\n");
    {
        Registry store(m_folder.string());
        ASSERT_EQ(store.state(), Registry::State::Loaded) << store.problem();
        // Without create, the key has to come from the file.
        ASSERT_TRUE(store.OpenKey(kBrontelixKey, false));
        store.WriteInteger("Lang", 3);
        store.WriteBool("Analyze", true);
        store.Flush();
    }
    // Lang is changed where it stands, and the new Analyze value is added at the end of its key's
    // section.
    EXPECT_EQ(ReadText(file()), "Windows Registry Editor Version 5.00\n\n" + other +
                                    kHead.substr(38) +
                                    "\"Unknown\"=dword:00000007\n"
                                    "\"Lang\"=dword:00000003\n"
                                    "\"Short\"=hex:01\n"
                                    "\"Analyze\"=dword:00000001\n"
                                    "\n");
}

// Dwords and four-byte hex(4) values read as integers, exactly eight bytes of plain hex read as a
// float, and plain strings read as strings. Other sizes, qword, hex(2) and ill-formed UTF-16 throw
// RegistryError.
TEST_F(RegistryTest, aMissingValueOrOneOfAnotherTypeThrows) {
    writeFile(kHead + "\"Text\"=\"1\"\n"
                      "\"Analyze\"=\"1\"\n"
                      "\"Dword\"=dword:00000001\n"
                      "\"Dword4\"=hex(4):05,00,00,00\n"
                      "\"Dword3\"=hex(4):05,00,00\n"
                      "\"Qword\"=hex(b):01,00,00,00,00,00,00,00\n"
                      "\"Float\"=hex:00,00,00,00,00,00,59,40\n"
                      "\"Float7\"=hex:00,00,00,00,00,59,40\n"
                      "\"Float9\"=hex:00,00,00,00,00,00,00,59,40\n"
                      "\"Expand\"=hex(2):41,00,00,00\n"
                      "\"BadUtf16\"=hex(1):00,dc,00,00\n");
    Registry store(m_folder.string());
    ASSERT_TRUE(store.OpenKey(kBrontelixKey, false));
    using Reader = std::function<void(const std::string&)>;
    const Reader integer = [&](const std::string& n) { (void)store.ReadInteger(n); };
    const Reader boolean = [&](const std::string& n) { (void)store.ReadBool(n); };
    const Reader real = [&](const std::string& n) { (void)store.ReadFloat(n); };
    const Reader text = [&](const std::string& n) { (void)store.ReadString(n); };
    struct Case {
        const char* value;
        const Reader* read;
        bool throws;
    };
    // A dword reads as a bool but the string "1" does not. Value names match without regard to
    // case, so "dword" finds Dword.
    const std::vector<Case> cases = {
        {"Missing", &integer, true}, {"Missing", &boolean, true}, {"Missing", &real, true},
        {"Missing", &text, true},    {"Analyze", &boolean, true}, {"Text", &integer, true},
        {"Dword", &real, true},      {"Dword", &text, true},      {"Dword", &boolean, false},
        {"dword", &integer, false},  {"Dword4", &integer, false}, {"Dword3", &integer, true},
        {"Qword", &integer, true},   {"Qword", &real, true},      {"Float", &real, false},
        {"Float", &integer, true},   {"Float7", &real, true},     {"Float9", &real, true},
        {"Expand", &text, true},     {"BadUtf16", &text, true},   {"Text", &text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        if (c.throws) {
            EXPECT_THROW((*c.read)(c.value), RegistryError);
        } else {
            EXPECT_NO_THROW((*c.read)(c.value));
        }
    }
    // The bytes 05,00,00,00 are little-endian 5, and Float's eight bytes are 100.0.
    EXPECT_EQ(store.ReadInteger("Dword4"), 5);
    EXPECT_EQ(store.ReadFloat("Float"), 100.0);

    // With no key open, reads and writes throw, and an OpenKey that fails leaves no key open.
    store.CloseKey();
    EXPECT_THROW((void)store.ReadInteger("Dword"), RegistryError);
    EXPECT_THROW(store.WriteInteger("Dword", 1), RegistryError);
    EXPECT_FALSE(store.OpenKey("Software\\Missing", false));
    EXPECT_THROW((void)store.ReadInteger("Dword"), RegistryError);
}

// Values with NUL or invalid UTF-8, names with a line break or an invalid byte, and key paths with
// a line break or an empty segment are refused. The store is left unchanged, so only the key's own
// section is written.
TEST_F(RegistryTest, refusesWhatTheFileCannotHold) {
    Registry store(m_folder.string());
    ASSERT_TRUE(store.OpenKey(kBrontelixKey, true));
    EXPECT_THROW(store.WriteString("A", std::string("a\0b", 3)), RegistryError);
    EXPECT_THROW(store.WriteString("A", "\xC3("), RegistryError);
    EXPECT_THROW(store.WriteInteger("two\nlines", 1), RegistryError);
    EXPECT_THROW(store.WriteInteger("\xFF", 1), RegistryError);
    EXPECT_FALSE(store.OpenKey("a\n", true));
    EXPECT_FALSE(store.OpenKey("a\\\\b", true));
    EXPECT_FALSE(store.ValueExists("A"));
    store.Flush();
    EXPECT_EQ(ReadText(file()), kHead + "\n");
}

TEST_F(RegistryTest, opensKeysAsTheRegistryDoes) {
    writeFile(kHead + "\"A\"=dword:1\n");
    Registry store(m_folder.string());
    EXPECT_TRUE(store.KeyExists("Software")); // implied by the key below it
    EXPECT_TRUE(store.KeyExists("SOFTWARE\\brontelix\\"));
    // Names match by whole segment, so Bronte is not Brontelix, and a doubled backslash makes a
    // path invalid.
    EXPECT_FALSE(store.KeyExists("Software\\Bronte"));
    EXPECT_FALSE(store.KeyExists("Software\\\\Brontelix"));
    EXPECT_FALSE(store.OpenKey("Software\\New", false));
    // OpenKey without create did not make the key.
    EXPECT_FALSE(store.KeyExists("Software\\New"));
    ASSERT_TRUE(store.OpenKey("Software", false));
    ASSERT_TRUE(store.OpenKey("Brontelix", false)); // relative
    EXPECT_TRUE(store.ValueExists("a"));
    // A leading backslash starts from the root, whatever key is open; with create, the new key is
    // written as an empty section.
    ASSERT_TRUE(store.OpenKey("\\Software\\New\\", true));
    EXPECT_FALSE(store.ValueExists("A"));
    EXPECT_TRUE(store.KeyExists("\\Software\\New"));
    ASSERT_TRUE(store.OpenKey("\\Software\\Brontelix", false));
    EXPECT_TRUE(store.DeleteValue("A"));
    EXPECT_FALSE(store.ValueExists("A"));
    // Deleting a value that is already gone answers false.
    EXPECT_FALSE(store.DeleteValue("A"));
    store.Flush();
    EXPECT_EQ(ReadText(file()), kHead + "\n[HKEY_CURRENT_USER\\Software\\New]\n\n");
}

// Deleting a key takes its subkeys, matched case-insensitively and with stray backslashes ignored.
// Keys that only share a prefix (BrontelixOther, Brontelix!) stay, and so does the same path under
// HKEY_LOCAL_MACHINE.
TEST_F(RegistryTest, deletingAKeyRemovesItsSectionAndSubkeysOnly) {
    const std::string before = "[HKEY_CURRENT_USER\\Software\\Before]\n\"X\"=dword:00000001\n\n";
    const std::string after = "[HKEY_CURRENT_USER\\Software\\BrontelixOther]\n\"Y\"=\"y\"\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Brontelix!]\n\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\Brontelix]\n\n";
    writeFile("Windows Registry Editor Version 5.00\n\n" + before + kHead.substr(38) +
              "\"Lang\"=dword:00000001\n\n"
              "[HKEY_CURRENT_USER\\Software\\Brontelix\\Sub]\n\"Z\"=dword:00000002\n\n"
              "[HKEY_CURRENT_USER\\Software\\Brontelix\\Sub\\Deeper]\n\n" +
              after);
    Registry store(m_folder.string());
    ASSERT_TRUE(store.OpenKey("Software\\Brontelix\\Sub", false));
    EXPECT_TRUE(store.DeleteKey("\\software\\brontelix\\"));
    EXPECT_THROW((void)store.ReadInteger("Z"), RegistryError); // the open key went with it
    EXPECT_FALSE(store.KeyExists("Software\\Brontelix"));
    EXPECT_FALSE(store.DeleteKey("Software\\Brontelix"));
    // The root, given as "\" or as "", cannot be deleted.
    EXPECT_FALSE(store.DeleteKey("\\"));
    EXPECT_FALSE(store.DeleteKey(""));
    store.Flush();
    EXPECT_EQ(ReadText(file()), "Windows Registry Editor Version 5.00\n\n" + before + after);
}

TEST_F(RegistryTest, aFileThatDoesNotParseIsSetAsideAndNeverOverwritten) {
    const std::string corrupt = kHead + "\"Lang\"=dword:00000001\n\"Broken\"=dword:\n";
    writeFile(corrupt);
    ::chmod(file().c_str(), 0640);
    Registry store(m_folder.string());
    ASSERT_EQ(store.state(), Registry::State::SetAside);
    EXPECT_NE(store.problem().find("line 5"), std::string::npos) << store.problem();
    const std::string aside = fs::path(store.setAsidePath()).filename().string();
    // The name is "user.reg.bad-" (13 characters) plus a YYYYMMDD-HHMMSS stamp (15), 28 in all,
    // with the stamp's dash at index 21.
    EXPECT_TRUE(aside.size() == 28 && aside.starts_with("user.reg.bad-") && aside[21] == '-' &&
                std::all_of(aside.begin() + 13, aside.end(),
                            [](char c) { return c == '-' || (c >= '0' && c <= '9'); }))
        << aside;
    EXPECT_EQ(fs::path(store.setAsidePath()).parent_path(), m_folder);
    EXPECT_EQ(ReadText(store.setAsidePath()), corrupt);
    // The copy keeps the original's mode and bytes, and user.reg itself is gone.
    EXPECT_EQ(Mode(store.setAsidePath()), 0640u);
    EXPECT_FALSE(fs::exists(file()));
    // The store starts empty: every read fails, so the caller writes the defaults.
    EXPECT_FALSE(store.OpenKey(kBrontelixKey, false));
    ASSERT_TRUE(store.OpenKey(kBrontelixKey, true));
    store.WriteInteger("Lang", 0);
    store.Flush();
    EXPECT_EQ(ReadText(file()), kHead + "\"Lang\"=dword:00000000\n\n");
    // The later save writes a new user.reg and leaves the copy alone.
    EXPECT_EQ(ReadText(store.setAsidePath()), corrupt);
}

TEST_F(RegistryTest, aFileTooLargeForASettingsFileIsSetAsideUnread) {
    writeFile(kHead);
    // 16u << 20 is 16 MiB, 16777216 bytes; one byte more is over the limit.
    fs::resize_file(file(), (16u << 20) + 1); // sparse: costs no disk
    {
        Registry store(m_folder.string());
        EXPECT_EQ(store.state(), Registry::State::SetAside);
        EXPECT_EQ(fs::file_size(store.setAsidePath()), (16u << 20) + 1);
        fs::remove(store.setAsidePath());
    }
    // The limit alone decides: a file that would parse is read up to 16 MiB and set aside
    // one byte beyond it.
    const std::string value = kHead + "\"Lang\"=dword:00000001\n";
    for (const std::size_t size : {std::size_t{16u << 20}, std::size_t{(16u << 20) + 1}}) {
        std::string text = value;
        // Each note is 2 + 1021 + 1 = 1024 bytes. The loop leaves at least 3 bytes, so the final
        // comment ("; ", its x's and "\n") fills the file to exactly size.
        const std::string note = "; " + std::string(1021, 'x') + "\n";
        while (text.size() + note.size() + 3 <= size) {
            text += note;
        }
        text += "; " + std::string(size - text.size() - 3, 'x') + "\n";
        ASSERT_EQ(text.size(), size);
        writeFile(text);
        // A fresh store loads each size, so the verdict rests on the size alone.
        Registry store(m_folder.string());
        if (size == 16u << 20) {
            ASSERT_EQ(store.state(), Registry::State::Loaded) << store.problem();
            ASSERT_TRUE(store.OpenKey(kBrontelixKey, false));
            EXPECT_EQ(store.ReadInteger("Lang"), 1);
        } else {
            EXPECT_EQ(store.state(), Registry::State::SetAside);
            EXPECT_EQ(store.problem(), "larger than 16 MiB");
            EXPECT_EQ(fs::file_size(store.setAsidePath()), size);
        }
    }
}

TEST_F(RegistryTest, settingAsideNeverReplacesAnEarlierCopy) {
    fs::create_directories(m_folder);
    // A fixed time makes the expected names computable below.
    const std::time_t when = 1700000000;
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        WriteText(file(), "copy " + std::to_string(i));
        // MoveAside returns the new path, or an empty string on failure, in which case errno is
        // printed.
        names.push_back(MoveAside(file().string(), when));
        ASSERT_FALSE(names.back().empty()) << std::strerror(errno);
    }
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    // The stamp is local time in the store's format. A second and a third move in the same second
    // get -2 and -3 instead of replacing the first copy.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file().string() + ".bad-" + stamp;
    EXPECT_EQ(names, (std::vector<std::string>{base, base + "-2", base + "-3"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadText(names[static_cast<std::size_t>(i)]), "copy " + std::to_string(i));
    }
    // With user.reg already moved, there is nothing to move and the result is empty.
    EXPECT_TRUE(MoveAside(file().string(), when).empty()); // nothing left to move
}

TEST_F(RegistryTest, aFailedSaveThrowsAndLeavesTheOldFileWhole) {
    const std::string old = kHead + "\"Lang\"=dword:00000001\n\n";
    writeFile(old);
    // Returns 0 when Flush throws, 1 when it succeeds and 2 when loading fails, so the parent can
    // tell the outcomes apart. Two hundred values take the text far past 100 bytes.
    const auto saveMany = [&] {
        Registry store(m_folder.string());
        if (store.state() != Registry::State::Loaded || !store.OpenKey(kBrontelixKey, false)) {
            return 2;
        }
        for (int i = 0; i < 200; ++i) {
            store.WriteInteger("Value" + std::to_string(i), i);
        }
        try {
            store.Flush();
        } catch (const RegistryError&) {
            return 0;
        }
        return 1;
    };
    // A full disk: the file may not grow past 100 bytes.
    EXPECT_EQ(RunInChild([&] {
                  // RLIMIT_FSIZE makes writes past 100 bytes fail. Ignoring SIGXFSZ turns that
                  // into a write error instead of a killed child, and 3 reports that setrlimit
                  // failed.
                  const rlimit limit{100, 100};
                  std::signal(SIGXFSZ, SIG_IGN);
                  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? saveMany() : 3;
              }),
              0);
    // The old file is intact and no temporary is left.
    EXPECT_EQ(ReadText(file()), old);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"user.reg"});
    // A folder that cannot be written.
    EXPECT_EQ(RunInChild([&] { return ::chmod(m_folder.c_str(), 0500) == 0 ? saveMany() : 3; },
                         true, m_root),
              0);
    // The second child, unprivileged, cannot create a file in the 0500 folder, and the old file
    // again stays whole.
    EXPECT_EQ(ReadText(file()), old);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"user.reg"});
}

TEST_F(RegistryTest, keepsTheFileModeAndMakesNewFilesPrivate) {
    // umask 0 stops the process mask from hiding bits, so the modes checked below are the ones the
    // store asks for.
    const mode_t oldMask = ::umask(0);
    m_folder = m_root / "config" / "deeper" / "brontelix";
    {
        Registry store(m_folder.string());
        ASSERT_EQ(store.state(), Registry::State::New) << store.problem();
        // Folders the store creates, parents included, get 0700.
        EXPECT_EQ(Mode(m_root / "config"), 0700u);
        EXPECT_EQ(Mode(m_folder), 0700u);
        EXPECT_FALSE(fs::exists(file())); // made when something is saved
        ASSERT_TRUE(store.OpenKey(kBrontelixKey, true));
        store.Flush();
        // A new file is made 0600.
        EXPECT_EQ(Mode(file()), 0600u);
    }
    ::chmod(file().c_str(), 0644);
    {
        // The second store loads the existing 0644 file and saves over it.
        Registry store(m_folder.string());
        ASSERT_TRUE(store.OpenKey(kBrontelixKey, false));
        store.WriteInteger("Lang", 1);
        store.Flush();
    }
    ::umask(oldMask);
    // A file that already exists keeps its mode, here 0644, through a save, and no temporary is
    // left.
    EXPECT_EQ(Mode(file()), 0644u);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"user.reg"});
}

TEST_F(RegistryTest, aLinkedFileStaysALink) {
    fs::create_directories(m_folder);
    fs::create_directories(m_root / "dotfiles");
    WriteText(m_root / "dotfiles" / "brontelix.reg", kHead);
    ::chmod((m_root / "dotfiles" / "brontelix.reg").c_str(), 0640);
    // A relative link into a sibling folder, resolved from the store folder.
    fs::create_symlink("../dotfiles/brontelix.reg", file());
    Registry store(m_folder.string());
    ASSERT_EQ(store.state(), Registry::State::Loaded) << store.problem();
    ASSERT_TRUE(store.OpenKey(kBrontelixKey, false));
    store.WriteInteger("Lang", 1);
    store.Flush();
    // Saving writes through to the target: the link stays a link, and the target gets the new text
    // while keeping its 0640 mode.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(ReadText(m_root / "dotfiles" / "brontelix.reg"),
              kHead + "\"Lang\"=dword:00000001\n\n");
    EXPECT_EQ(Mode(m_root / "dotfiles" / "brontelix.reg"), 0640u);
}

// A save that is killed leaves its temporary file; the next load removes it, and nothing else:
// not a recent one (another instance may be writing it), nor a name of another form, a link, a
// folder, or another user's file.
TEST_F(RegistryTest, aSaveKilledMidwayLeavesNoTemporaryForGood) {
    // Without another uid, the Other1 row is an ordinary file of ours and is expected to be
    // removed.
    const std::optional<uid_t> other = OtherUser();
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::time_t age; // seconds
        bool removed;
    } cases[] = {
        {".user.reg-Ab3xYz", [](const fs::path& p) { WriteText(p, "half a hive"); }, 600, true},
        {".user.reg-Ab3xY1", [](const fs::path& p) { WriteText(p, "being written"); }, 0, false},
        {".user.reg-Ab3xYzz", [](const fs::path& p) { WriteText(p, "x"); }, 600, false},
        {".user.reg-Ab3", [](const fs::path& p) { WriteText(p, "x"); }, 600, false},
        {".user.rex-Ab3xYz", [](const fs::path& p) { WriteText(p, "x"); }, 600, false},
        {".user.reg-Link01", [](const fs::path& p) { fs::create_symlink("user.reg", p); }, 600,
         false},
        {".user.reg-Fold01", [](const fs::path& p) { fs::create_directory(p); }, 600, false},
        {".user.reg-Other1",
         [&](const fs::path& p) {
             WriteText(p, "x");
             if (other) {
                 ASSERT_EQ(::lchown(p.c_str(), *other, static_cast<gid_t>(-1)), 0);
             }
         },
         600, !other.has_value()},
    };
    fs::create_directories(m_folder);
    WriteText(file(), kHead);
    for (const Case& c : cases) {
        c.make(m_folder / c.name);
        // Access and modification times are both set back by age seconds; AT_SYMLINK_NOFOLLOW
        // dates the link itself.
        const timespec times[2] = {{now - c.age, 0}, {now - c.age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m_folder / c.name).c_str(), times, AT_SYMLINK_NOFOLLOW),
                  0);
    }
    // Loading does the cleanup. Only a regular file of ours named ".user.reg-" plus six characters
    // and 600 seconds old goes. Age 0, a seven- or three-character suffix, another base name, a
    // link, a folder and another user's file all stay.
    Registry store(m_folder.string());
    EXPECT_EQ(store.state(), Registry::State::Loaded);
    for (const Case& c : cases) {
        // symlink_status counts a link as present whether or not its target exists.
        EXPECT_EQ(fs::exists(fs::symlink_status(m_folder / c.name)), !c.removed) << c.name;
    }
    EXPECT_EQ(ReadText(file()), kHead);
}

// In a sticky folder that everyone may write in, the store is never written through another
// user's link, nor into another user's file, even by root: the save fails and they stay.
TEST_F(RegistryTest, anotherUsersLinkOrFileInASharedFolderIsNotWritten) {
    const std::optional<uid_t> other = OtherUser();
    if (!other) {
        GTEST_SKIP() << "needs root and useradd to make a second user that plants links";
    }
    const fs::path victim = m_root / "victim.reg";
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::path untouched;
    } cases[] = {
        {"a link to root's file", [&] { fs::create_symlink(victim, file()); }, victim},
        {"a dangling link", [&] { fs::create_symlink(m_root / "made.reg", file()); },
         m_root / "made.reg"},
        {"a plain file", [&] { WriteText(file(), kHead); }, file()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty folder.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // Sticky and writable by all, like a shared folder.
        ASSERT_EQ(::chmod(m_folder.c_str(), 01777), 0);
        WriteText(victim, kHead);
        c.make();
        // lchown gives user.reg, or the link itself, to the other user.
        ASSERT_EQ(::lchown(file().c_str(), *other, static_cast<gid_t>(-1)), 0);
        // A dangling link's target does not exist before the save and must not exist after it.
        const bool existed = fs::exists(c.untouched);
        Registry store(m_folder.string());
        ASSERT_TRUE(store.OpenKey(kBrontelixKey, true));
        store.WriteInteger("Lang", 1);
        // The save throws instead of writing through the link or into the file.
        EXPECT_THROW(store.Flush(), RegistryError);
        EXPECT_EQ(fs::exists(c.untouched), existed);
        if (existed) {
            EXPECT_EQ(ReadText(c.untouched), kHead);
        }
        // No temporary is left behind.
        EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"user.reg"});
    }
}

// An empty user.reg is treated as no file: the state is New, there is no set-aside copy, and the
// file stays.
TEST_F(RegistryTest, anEmptyFileCountsAsNone) {
    writeFile("");
    Registry store(m_folder.string());
    EXPECT_EQ(store.state(), Registry::State::New);
    EXPECT_TRUE(store.setAsidePath().empty());
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"user.reg"});
}

TEST_F(RegistryTest, aStoreThatCannotBeReachedIsUnavailable) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        fs::path folder;
    };
    const fs::path plainFile = m_root / "plain";
    // In each case no usable user.reg can be reached: the folder lies below a plain file, the
    // folder is a file, user.reg is a folder or a FIFO, or the folder path is empty.
    const std::vector<Case> cases = {
        {"folder below a file", [&] { WriteText(plainFile, "x"); }, plainFile / "brontelix"},
        {"folder is a file", [&] { WriteText(m_root / "file", "x"); }, m_root / "file"},
        {"user.reg is a folder", [&] { fs::create_directories(m_root / "a" / "user.reg"); },
         m_root / "a"},
        {"user.reg is a FIFO",
         [&] {
             fs::create_directories(m_root / "b");
             ASSERT_EQ(::mkfifo((m_root / "b" / "user.reg").c_str(), 0600), 0);
         },
         m_root / "b"},
        {"no folder at all", [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        Registry store(c.folder.string());
        // An unavailable store answers OpenKey, KeyExists and DeleteKey with false, answers reads,
        // writes and Flush with RegistryError, and problem() is not empty.
        EXPECT_EQ(store.state(), Registry::State::Unavailable);
        EXPECT_FALSE(store.available());
        EXPECT_FALSE(store.problem().empty());
        EXPECT_FALSE(store.OpenKey(kBrontelixKey, true));
        EXPECT_FALSE(store.KeyExists("Software"));
        EXPECT_FALSE(store.DeleteKey(kBrontelixKey));
        EXPECT_THROW((void)store.ReadInteger("Lang"), RegistryError);
        EXPECT_THROW(store.WriteInteger("Lang", 1), RegistryError);
        EXPECT_THROW(store.Flush(), RegistryError);
    }
    // The plain file in the way is left untouched.
    EXPECT_EQ(ReadText(plainFile), "x");
}

TEST_F(RegistryTest, aFileThatCanBeNeitherReadNorSetAsideIsUnavailable) {
    writeFile("unreadable");
    fs::create_directories(m_root / "ro");
    WriteText(m_root / "ro" / "user.reg", "not the format");
    const int code = RunInChild(
        [&] {
            // Mode 0 makes user.reg unreadable. The ro folder at 0500 holds a file that does not
            // parse and cannot be moved aside.
            if (::chmod(file().c_str(), 0) != 0 || ::chmod((m_root / "ro").c_str(), 0500) != 0) {
                return 3;
            }
            // Loading alone decides availability; no call is made on either store.
            const Registry unreadable(m_folder.string());
            const Registry stuck((m_root / "ro").string());
            // The sum shows which store, if any, reports available.
            return (unreadable.available() ? 1 : 0) + (stuck.available() ? 2 : 0);
        },
        true, m_root);
    EXPECT_EQ(code, 0);
    // The file that could not be set aside keeps its text.
    EXPECT_EQ(ReadText(m_root / "ro" / "user.reg"), "not the format");
}

TEST(Registry, defaultFolderFollowsXdg) {
    struct Case {
        const char* xdg; // nullptr: unset
        const char* home;
        std::string expected;
    };
    // XDG_CONFIG_HOME is used only when it holds an absolute path; unset, empty or relative values
    // fall back to HOME/.config.
    const std::vector<Case> cases = {
        {"/x/config", "/home/u", "/x/config/brontelix"},
        {nullptr, "/home/u", "/home/u/.config/brontelix"},
        {"", "/home/u", "/home/u/.config/brontelix"},
        {"relative/config", "/home/u", "/home/u/.config/brontelix"},
    };
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied before any setenv, because the pointers getenv returns may not survive
    // a later change to the variable.
    const std::optional<std::string> xdg =
        savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
    const std::optional<std::string> home =
        savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    for (const Case& c : cases) {
        if (c.xdg != nullptr) {
            ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(Registry::DefaultFolder(), c.expected) << (c.xdg ? c.xdg : "unset");
    }
    // The saved environment is put back so later tests see it as before.
    xdg ? ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
}
