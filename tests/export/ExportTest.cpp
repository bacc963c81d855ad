/*
 * Checks the export of a found-files list from start to end: each test fills a FileList, turns it
 * into an ExportInput with fixed locale and date values, calls WriteExport or one of its
 * Txt8/Txt16/Htm8/Htm16 wrappers, then reads back what was written. Whole files are compared with
 * expected ones, and tables of cases cover encodings, extensions and default names. Further tests
 * check how a target is replaced or written in place, how links, devices, FIFOs and other users'
 * files are treated, and how cancelling, full disks and signals leave no temporary file. Some
 * tests change TZ, the umask or resource limits, and fork a child where a user change or a signal
 * must not reach the test process.
 */
#include "../OtherUser.h"
#include "../PythonRecords.h"
#include "ErrorText.h"
#include "ExportCleanup.h"
#include "ExportFormats.h"
#include "ExportPaths.h"
#include "ExportWriters.h"
#include "LanguageTable.h"
#include "MachineRecords.h"
#include "OpenExportFile.h"
#include "TextEncoding.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Used to put one record one byte below a MiB (1048575), a size at the edge of the MiB display.
constexpr std::int64_t MiB = 1048576;
constexpr uid_t kNobody = 65534; // nobody and nogroup on Debian

// An expected file that does not exist reads as empty, so a missing expected file shows up as a
// content mismatch and not as a crash.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Records as a test writes them, kept in the compact list that an export reads.
class FileList {
public:
    FileList() = default;
    // Every record goes through push_back, so m_records and the store hold the same records in the
    // same order.
    FileList(std::initializer_list<FileInfo> files) {
        for (const FileInfo& f : files) {
            push_back(f);
        }
    }
    // Each record is appended to the store as a batch of one. If append refuses, EXPECT_TRUE
    // records the failure, but the record is already in m_records and the test goes on.
    void push_back(const FileInfo& f) {
        m_records.push_back(f);
        FoundBatch batch;
        batch.add(f);
        EXPECT_TRUE(m_store->append(batch));
    }
    // Forwards its arguments to a FileInfo constructor, so a test can write records as argument
    // lists.
    template <typename... Args> void emplace_back(Args&&... args) {
        push_back(FileInfo(std::forward<Args>(args)...));
    }
    [[nodiscard]] std::size_t size() const { return m_records.size(); }
    [[nodiscard]] auto begin() const { return m_records.begin(); }
    [[nodiscard]] auto end() const { return m_records.end(); }
    // The export reads the records from this store. The vector is only for the test's own loops,
    // such as summing sizes in Input.
    [[nodiscard]] const FoundFiles& store() const { return *m_store; }

private:
    std::vector<FileInfo> m_records;
    // Held through a unique_ptr, so a FileList cannot be copied and its store stays at one address
    // while an ExportInput points to it.
    std::unique_ptr<FoundFiles> m_store = std::make_unique<FoundFiles>();
};

// Three records chosen for edge cases: a name with "&" for HTML escaping; a name with a four-byte
// UTF-8 character and a size of 5 << 30 = 5368709120, which does not fit in 32 bits; and a size of
// MiB - 1 with a date and no time of day.
FileList ThreeFiles() {
    return {
        FileInfo("/data/a&b.iso", "a&b.iso", 1536, DiscImage, NoIcon, NotAnalysed,
                 EncodeDateTime({2026, 3, 7, 14, 5, 9, 0}), 0, 0),
        FileInfo("/data/\xF0\x9D\x84\x9E music.mkv", "\xF0\x9D\x84\x9E music.mkv", 5LL << 30, Video,
                 NoIcon, NotAnalysed, EncodeDateTime({2025, 11, 30, 9, 0, 0, 0}), 0, 0),
        FileInfo("/data/midnight.bin", "midnight.bin", MiB - 1, Unclassified, NoIcon, NotAnalysed,
                 EncodeDate(2026, 1, 1), 0, 0),
    };
}

// Every value that would otherwise come from the machine or the user is fixed here (root folder,
// language, date and time formats, today, web address), so the written files depend only on the
// records and the two options.
ExportInput Input(const FileList& files, bool fullPath, bool mib) {
    ExportInput in;
    in.files = &files.store();
    in.searchRoot = "/data";
    for (const FileInfo& f : files) {
        // The total is summed from the records, so it always matches the list the store holds.
        in.foundTotalSize += f.FileSize;
    }
    in.showFullPath = fullPath;
    in.sizeInMiB = mib;
    in.lang = LangEnglish;
    in.locale.shortDateFormat = "M/d/yyyy";
    in.locale.longTimeFormat = "h:mm:ss AP";
    in.today = EncodeDate(2026, 12, 15);
    in.websiteAddress = "www.brontelix.org";
    in.websiteUrl = "https://www.brontelix.org";
    return in;
}

// One written format: a short name used in the expected files' names, the format and encoding to
// ask for, and the extension the written file is expected to get.
struct Format {
    const char* name;
    ExportFormat format;
    ExportEncoding encoding;
    const char* extension;
};
// Every format, with each encoding it honours.
const Format kWrittenFormats[] = {
    {"txt-utf8", ExportFormat::Txt, ExportEncoding::Utf8, ".txt"},
    {"txt-utf16", ExportFormat::Txt, ExportEncoding::Utf16le, ".txt"},
    {"htm-utf8", ExportFormat::Htm, ExportEncoding::Utf8, ".htm"},
    {"htm-utf16", ExportFormat::Htm, ExportEncoding::Utf16le, ".htm"},
    {"csv", ExportFormat::Csv, ExportEncoding::Utf8, ".csv"}, // always UTF-8
};

// The wrappers are given paths without an extension, and the tests then read the file with the
// extension added, e.g. "a" becomes "a.txt".
bool Txt8(const std::string& path, const ExportInput& in) {
    return WriteExport(path, ExportFormat::Txt, ExportEncoding::Utf8, in);
}
bool Txt16(const std::string& path, const ExportInput& in) {
    return WriteExport(path, ExportFormat::Txt, ExportEncoding::Utf16le, in);
}
bool Htm8(const std::string& path, const ExportInput& in) {
    return WriteExport(path, ExportFormat::Htm, ExportEncoding::Utf8, in);
}
bool Htm16(const std::string& path, const ExportInput& in) {
    return WriteExport(path, ExportFormat::Htm, ExportEncoding::Utf16le, in);
}

class ExportFiles : public ::testing::Test {
protected:
    // Each test gets a folder under the temporary folder named after the process id, and TearDown
    // removes it. Several tests empty and remake it between cases.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("brontelix-export-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

} // namespace

// Whole files against the expected ones in tests/data/export. BRONTELIX_UPDATE_EXPECTED=1
// rewrites them (then read the diff before committing it).
TEST_F(ExportFiles, matchExpectedFilesByteForByte) {
    const FileList empty;
    const FileList three = ThreeFiles();
    // When the variable is set, each written file is copied over its expected file before the
    // comparison. The comparison then always passes, and the change shows only in the diff of
    // tests/data/export.
    const bool update = std::getenv("BRONTELIX_UPDATE_EXPECTED") != nullptr;
    setenv("TZ", "UTC0", 1); // the CSV dates carry the offset
    // tzset makes the C library read the TZ just set, not the zone it loaded earlier.
    tzset();
    // 5 formats × 2 lists × 2 option sets give 20 files, each compared with its own expected file.
    for (const Format& format : kWrittenFormats) {
        for (const auto& [listName, list] :
             {std::pair{"empty", &empty}, std::pair{"three", &three}}) {
            for (const auto& [optionName, fullPath, mib] :
                 {std::tuple{"path", true, false}, std::tuple{"name-mib", false, true}}) {
                // For example "htm-utf16-empty-name-mib.htm". The path already ends in the
                // format's extension, so it is expected to be kept as it is.
                const std::string name =
                    std::string(format.name) + "-" + listName + "-" + optionName + format.extension;
                const fs::path written = dir / name;
                ASSERT_TRUE(WriteExport(written.string(), format.format, format.encoding,
                                        Input(*list, fullPath, mib)))
                    << name;
                const fs::path expected = fs::path(BRONTELIX_TEST_DATA) / "export" / name;
                if (update) {
                    fs::copy_file(written, expected, fs::copy_options::overwrite_existing);
                }
                EXPECT_EQ(Slurp(written), Slurp(expected)) << name;
            }
        }
    }
}

// The UTF-16 file must be the UTF-8 file re-encoded, apart from its byte-order mark and one known
// difference per format, checked for text and for HTML.
TEST_F(ExportFiles, utf8AndUtf16HoldTheSameText) {
    const auto files = ThreeFiles();
    const ExportInput in = Input(files, true, false);
    for (bool html : {false, true}) {
        const std::string a = (dir / "a").string();
        const std::string b = (dir / "b").string();
        ASSERT_TRUE(html ? Htm8(a, in) : Txt8(a, in));
        ASSERT_TRUE(html ? Htm16(b, in) : Txt16(b, in));
        const char* ext = html ? ".htm" : ".txt";
        const std::string utf8 = Slurp(a + ext);
        const std::string utf16 = Slurp(b + ext);
        // The UTF-8 file opens with the 3-byte byte-order mark and the UTF-16 one with the 2-byte
        // little-endian mark. Both are removed before the texts are compared.
        ASSERT_TRUE(utf8.starts_with("\xEF\xBB\xBF"));
        ASSERT_TRUE(utf16.starts_with("\xFF\xFE"));
        std::string expected = Utf16LeBytes(DecodeUtf8ToUtf16(utf8.substr(3)));
        if (html) {
            // The position is found in the UTF-8 file with its mark, so 3 is subtracted for the
            // substr(3) text, and 10 (the length of "charset = ") is added to reach the 4-letter
            // "utf8", which is replaced by "utf16".
            expected = Utf16LeBytes(DecodeUtf8ToUtf16(
                utf8.substr(3).replace(utf8.find("charset = utf8") - 3 + 10, 4, "utf16")));
        } else {
            // The closing line of the list is "-" in UTF-8 files and "=" in UTF-16 ones.
            std::string text = utf8.substr(3);
            // Only the first run of 75 dashes is swapped, which is the closing line of the list.
            text.replace(text.find(std::string(75, '-')), 75, std::string(75, '='));
            expected = Utf16LeBytes(DecodeUtf8ToUtf16(text));
        }
        // substr(2) removes the UTF-16 byte-order mark, so the rest must match the converted UTF-8
        // text exactly.
        EXPECT_EQ(utf16.substr(2), expected) << ext;
        // The character outside the Basic Multilingual Plane: 4 bytes, or a surrogate pair.
        EXPECT_NE(utf8.find("\xF0\x9D\x84\x9E"), std::string::npos);
        // The same character as two UTF-16 units, each written low byte first.
        EXPECT_NE(utf16.find(std::string("\x34\xD8\x1E\xDD", 4)), std::string::npos);
        // The UTF-8 text file is expected to end without a line break after its last line.
        EXPECT_FALSE(utf8.ends_with("\n"));
    }
}

// A name holding a byte that is not valid UTF-8 is copied unchanged into UTF-8 text files. In
// UTF-16 that byte becomes U+FFFD. Lines end with CR LF in both.
TEST_F(ExportFiles, namesThatAreNotUtf8) {
    const FileList files = {
        FileInfo("/d/caf\xE9.iso", "caf\xE9.iso", 1, DiscImage, NoIcon, NotAnalysed, 0, 0, 0)};
    const ExportInput in = Input(files, true, false);
    ASSERT_TRUE(Txt8((dir / "u8").string(), in));
    ASSERT_TRUE(Txt16((dir / "u16").string(), in));
    EXPECT_NE(Slurp(dir / "u8.txt").find("/d/caf\xE9.iso\r\n"), std::string::npos);
    EXPECT_NE(Slurp(dir / "u16.txt").find(Utf16LeBytes(u"/d/caf\uFFFD.iso\r\n")),
              std::string::npos);
}

// A path whose extension already matches the wanted one in any letter case is kept. Otherwise the
// wanted extension is appended, never swapped in: "list.csv" becomes "list.csv.txt". ".html" does
// not count as ".htm" here.
TEST_F(ExportFiles, targetNameFollowsTheExtensionRule) {
    struct Case {
        const char* path;
        const char* wanted;
        const char* target;
    } cases[] = {
        {"/x/list.TXT", ".txt", "/x/list.TXT"},
        {"/x/a.TxT", ".txt", "/x/a.TxT"},
        {"/x/list.csv", ".txt", "/x/list.csv.txt"},
        {"/x/list", ".txt", "/x/list.txt"},
        {"/x/a.txt.bak", ".txt", "/x/a.txt.bak.txt"},
        {"/x/x.html", ".htm", "/x/x.html.htm"},
        {"/x/X.HTM", ".htm", "/x/X.HTM"},
        {"/x.d/list", ".txt", "/x.d/list.txt"}, // a dot in a folder is no extension
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportTargetPath(c.path, c.wanted), c.target) << c.path;
    }
    // WriteExport is expected to follow the same rule, so "list.csv" asked for as text is written
    // as "list.csv.txt".
    const FileList none;
    ASSERT_TRUE(Txt8((dir / "list.csv").string(), Input(none, true, false)));
    EXPECT_TRUE(fs::exists(dir / "list.csv.txt"));
}

// The format is read from the last extension in any case, with ".html" counting as HTML. A dot in
// a folder name, no extension, or an unknown last extension gives Txt.
TEST(ExportPaths, formatAskedForByTheName) {
    struct Case {
        const char* path;
        ExportFormat format;
    } cases[] = {
        {"/x/list.htm", ExportFormat::Htm}, {"/x/list.HTML", ExportFormat::Htm},
        {"/x/list.txt", ExportFormat::Txt}, {"/x/list", ExportFormat::Txt},
        {"/x.htm/list", ExportFormat::Txt}, {"/x/list.htm.bak", ExportFormat::Txt},
        {"/x/list.csv", ExportFormat::Csv}, {"/x/list.CSV", ExportFormat::Csv},
        {"/x.csv/list", ExportFormat::Txt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportFormatForPath(c.path), c.format) << c.path;
    }
}

// Each row of kFormats read back the ways a user reaches it: a path with its extension (any
// case) asks for it, a change of format swaps the extension for its own, and its writer makes a
// file with its extension.
TEST_F(ExportFiles, everyFormatRowReadsBackToItsFormat) {
    const FileList none;
    for (const ExportFormatRow& row : kFormats) {
        SCOPED_TRACE(std::string(row.extension));
        // alsoExtension is empty for a row with no second extension, and that row is skipped.
        for (std::string_view extension : {row.extension, row.alsoExtension}) {
            if (extension.empty()) {
                continue;
            }
            std::string upper(extension);
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            EXPECT_EQ(ExportFormatForPath("/x/list" + std::string(extension)), row.format);
            EXPECT_EQ(ExportFormatForPath("/x/list" + upper), row.format);
        }
        // Asking for this row's format from a path with any row's extension, including its own,
        // must give exactly this row's extension.
        for (const ExportFormatRow& from : kFormats) {
            EXPECT_EQ(PathForFormat("/x/list" + std::string(from.extension), row.format),
                      "/x/list" + std::string(row.extension));
        }
        // Every row writes to the same base name "list" in one folder, so the count at the end
        // requires one distinct extension per row.
        ASSERT_TRUE(WriteExport((dir / "list").string(), row.format, ExportEncoding::Utf8,
                                Input(none, true, false)));
        EXPECT_TRUE(fs::exists(dir / ("list" + std::string(row.extension))));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(ExportFormatCount));
}

TEST_F(ExportFiles, failuresLeaveTheOldFileAndNoLeftovers) {
    const auto files = ThreeFiles();
    const ExportInput in = Input(files, true, false);
    // A missing folder, a place where files cannot be made, and a folder that already has the
    // wanted name must each fail.
    EXPECT_FALSE(Txt8((dir / "no" / "such" / "folder" / "x").string(), in));
    EXPECT_FALSE(Txt8("/proc/x", in)); // no one may create files there
    fs::create_directories(dir / "folder.txt");
    EXPECT_FALSE(Txt8((dir / "folder.txt").string(), in));

    // A full disk, as the file-size limit makes every write past it fail.
    const fs::path old = dir / "old.htm";
    std::ofstream(old) << "the previous export";
    FileList many;
    for (int i = 0; i < 2000; ++i) {
        many.emplace_back("/data/" + std::to_string(i), std::to_string(i), i, Unclassified, NoIcon,
                          NotAnalysed, 0, 0, 0);
    }
    // A write past the RLIMIT_FSIZE soft limit raises SIGXFSZ, whose default action ends the
    // process. With the signal ignored, the write fails with EFBIG and the writer sees the error.
    // The signal stays ignored afterwards.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = Htm8(old.string(), Input(many, true, false));
    // The limit is restored at once, so later writes in this process are no longer capped at 4096
    // bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_EQ(Slurp(old), "the previous export");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u); // old.htm and folder.txt: no temporary file left behind
}

// A progress report that answers false cancels the export at once, in every format: the
// writer gives ECANCELED, the file it was replacing is as it was, and nothing is left behind.
// So too for a file with another hard link, which is written in place. Reports come every 4096
// rows and once at the end; an export that goes on writes it all.
TEST_F(ExportFiles, progressCancelsAndLeavesTheOldFile) {
    // 5000 rows give two reports, one at 4096 and one at the end, so both the first report and the
    // last one can be tested as the point of cancelling.
    constexpr std::size_t kRows = 5000;
    FileList many;
    for (std::size_t i = 0; i < kRows; ++i) {
        many.emplace_back("/data/" + std::to_string(i), std::to_string(i),
                          static_cast<std::int64_t>(i), Unclassified, NoIcon, NotAnalysed, 0, 0, 0);
    }
    const struct {
        std::size_t cancelAt; // the report that answers false; 0: none does
        std::vector<std::size_t> reports;
    } cases[] = {{4096, {4096}}, {kRows, {4096, kRows}}, {0, {4096, kRows}}};
    // A hard-linked target is written in place, not replaced, yet a cancelled export must still
    // leave its old contents.
    for (const bool linked : {false, true}) {
        for (const Format& f : kWrittenFormats) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(f.name) + " cancelled at " + std::to_string(c.cancelAt) +
                             (linked ? ", hard-linked" : ""));
                const fs::path old = dir / (std::string("old") + f.extension);
                std::ofstream(old) << "the previous export";
                const fs::path link = dir / "link";
                if (linked) {
                    fs::create_hard_link(old, link);
                }
                ExportInput in = Input(many, true, false);
                std::vector<std::size_t> reports;
                in.progress = [&](std::size_t written) {
                    reports.push_back(written);
                    // The answer is false only for the report equal to cancelAt. With cancelAt 0
                    // no report matches, since reports count 4096 and 5000 rows.
                    return written != c.cancelAt;
                };
                errno = 0;
                const bool written = WriteExport(old.string(), f.format, f.encoding, in);
                // errno is copied right after the call, before EXPECT or Slurp can change it.
                const int error = errno;
                EXPECT_EQ(reports, c.reports);
                if (c.cancelAt != 0) {
                    EXPECT_FALSE(written);
                    EXPECT_EQ(error, ECANCELED);
                    EXPECT_EQ(Slurp(old), "the previous export");
                } else {
                    EXPECT_TRUE(written);
                    // kRows * 4 = 20000 bytes is a loose lower bound showing that the rows reached
                    // the file, not just a header.
                    EXPECT_GT(Slurp(old).size(), kRows * 4);
                }
                if (linked) {
                    // The two names must still be one file, so neither a cancelled nor a finished
                    // export broke the hard link.
                    EXPECT_TRUE(fs::equivalent(old, link));
                    fs::remove(link);
                }
                // After the link is removed, the old file must be the only entry: no temporary
                // file is left.
                EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
                fs::remove(old);
            }
        }
    }
}

namespace {

struct stat Lstat(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st;
}

// Temporary export files anywhere below `dir`.
int Leftovers(const fs::path& dir) {
    int n = 0;
    // The search goes into subfolders, so a temporary file left next to a file reached through a
    // link, e.g. in sub/, is counted too.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        n += e.path().filename().string().starts_with(".bx-") ? 1 : 0;
    }
    return n;
}

// Counts only the direct entries of dir, with links and folders counted like files.
int Entries(const fs::path& dir) {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Runs `body` in a child process and returns its wait status. With `asNobody` a root test
// drops to the user nobody first, so that file permissions count as for any user.
int InChild(bool asNobody, const std::function<int()>& body) {
    // The child ends with _exit and the body's result, so the test framework and atexit handlers
    // do not run a second time in the child. 99 means the user change failed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The order is required: once setuid has dropped root, the process can no longer clear its
        // supplementary groups or change its gid. A test not run as root keeps its own user.
        if (asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(99);
        }
        ::_exit(body());
    }
    // -1 stays as the status if waitpid fails, and no exit check accepts it.
    int status = -1;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

// The export replaces or rewrites the target without changing what the target is.
TEST_F(ExportFiles, targetKeepsWhatItIs) {
    const FileList files = ThreeFiles();
    const ExportInput in = Input(files, true, false);
    // The reference export is made first, so every case can compare the file it reaches with the
    // expected content.
    ASSERT_TRUE(Txt8((dir / "reference.txt").string(), in));
    const std::string content = Slurp(dir / "reference.txt");
    const bool root = ::geteuid() == 0;
    mode_t saved = 0;
    // The file is made with whatever mode the umask allows, then chmod sets the exact mode the
    // case needs.
    auto file = [&](const char* name, mode_t mode) {
        std::ofstream(dir / name) << "old";
        ::chmod((dir / name).c_str(), mode);
    };
    struct Case {
        const char* name;
        const char* target; // what is exported to, in dir
        std::function<void()> make;
        std::function<void()> check;
    } cases[] = {
        {"mode 0600 and owner kept", "private.txt",
         [&] {
             file("private.txt", 0600);
             if (root) { // a file of another user, which only root can keep as it was
                 ASSERT_EQ(::chown((dir / "private.txt").c_str(), kNobody, kNobody), 0);
             }
         },
         [&] {
             const struct stat st = Lstat(dir / "private.txt");
             EXPECT_EQ(st.st_mode & 07777, 0600u);
             // Without root the file cannot be given away, so it stays the caller's, and the owner
             // and group must still be the caller's after the export.
             EXPECT_EQ(st.st_uid, root ? kNobody : ::geteuid());
             EXPECT_EQ(st.st_gid, root ? kNobody : ::getegid());
         }},
        {"hard links stay linked", "a.txt",
         [&] {
             file("a.txt", 0644);
             // If the export swapped in a new file, a.txt and b.txt would become two files, and
             // b.txt would keep "old".
             fs::create_hard_link(dir / "a.txt", dir / "b.txt");
         },
         [&] {
             EXPECT_EQ(Slurp(dir / "b.txt"), content);
             EXPECT_TRUE(fs::equivalent(dir / "a.txt", dir / "b.txt"));
         }},
        {"a link stays a link, the file it names gets the export", "link.txt",
         [&] {
             file("real.txt", 0640);
             fs::create_symlink("real.txt", dir / "link.txt");
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
             EXPECT_EQ(Slurp(dir / "real.txt"), content);
             EXPECT_EQ(Lstat(dir / "real.txt").st_mode & 07777, 0640u);
         }},
        {"a chain of relative links through a folder", "l1.txt",
         [&] {
             file("real.txt", 0644);
             fs::create_directories(dir / "sub");
             // "../real.txt" is taken from sub, where the link lives, so the chain only reaches
             // dir/real.txt if each link is resolved against its own folder.
             fs::create_symlink("../real.txt", dir / "sub" / "l2");
             fs::create_symlink("sub/l2", dir / "l1.txt");
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink(dir / "l1.txt"));
             EXPECT_TRUE(fs::is_symlink(dir / "sub" / "l2"));
             EXPECT_EQ(Slurp(dir / "real.txt"), content);
         }},
        {"a dangling link: the file it names is made", "dangling.txt",
         [&] {
             fs::create_directories(dir / "sub");
             // The link names a file in an existing folder that does not exist yet; the export
             // must make that file and leave the link as a link.
             fs::create_symlink("sub/made.txt", dir / "dangling.txt");
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
             EXPECT_EQ(Slurp(dir / "sub" / "made.txt"), content);
         }},
        {"a new file: 0666 less the umask", "new.txt", [&] { saved = ::umask(077); },
         [&] {
             ::umask(saved);
             // 0666 & ~077 = 0600. The umask is restored first, so later cases run with the old
             // mask.
             EXPECT_EQ(Lstat(dir / "new.txt").st_mode & 07777, 0600u);
         }},
        {"a device is written to, not replaced", "null.txt",
         [&] { fs::create_symlink("/dev/null", dir / "null.txt"); },
         [&] {
             EXPECT_TRUE(fs::is_symlink(dir / "null.txt"));
             // /dev/null must still be a character device after the export: it was written
             // through, not replaced by a regular file.
             EXPECT_TRUE(S_ISCHR(Lstat("/dev/null").st_mode));
         }},
    };
    // Each case starts from an empty folder: make sets up the target, the export runs, check tests
    // the result, and no temporary file may stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make();
        ASSERT_TRUE(Txt8((dir / c.target).string(), in));
        c.check();
        EXPECT_EQ(Leftovers(dir), 0);
    }
}

// In a sticky, world-writable folder (/tmp), a link or a file that another user put there is
// never written through, even by root and whether or not the kernel's fs.protected_symlinks and
// fs.protected_regular are on: the export fails with EACCES naming it, and nothing is written.
// Our own links there, the folder owner's, and links in our own folder still lead to their file.
TEST_F(ExportFiles, anotherUsersLinksAndFilesInASharedFolder) {
    // The test needs a second user id to own links and files. Without one it is skipped.
    const std::optional<uid_t> other = OtherUser();
    if (!other) {
        GTEST_SKIP() << "needs root and useradd to make a second user that plants links";
    }
    const FileList files = ThreeFiles();
    const ExportInput in = Input(files, true, false);
    // The shared folder is made with mkdtemp and, before each case, given to root with mode 01777,
    // so it is sticky and everyone can write in it, like /tmp.
    std::string sharedName = (fs::temp_directory_path() / "brontelix-shared-XXXXXX").string();
    ASSERT_NE(::mkdtemp(sharedName.data()), nullptr);
    const fs::path shared = sharedName;
    // lchown changes the owner of a link itself, not the file it names. A group of -1 leaves the
    // group as it is.
    auto give = [&](const fs::path& p, uid_t owner) {
        ASSERT_EQ(::lchown(p.c_str(), owner, static_cast<gid_t>(-1)), 0) << p;
    };
    const std::string kept = "root's own file";
    struct Case {
        const char* name;
        std::function<fs::path(const std::string& ext)> make; // returns the path exported to
        const char* refused; // the path named as refused, below `shared`; null: the export works
        std::function<void(const std::string& ext)> check;
    } cases[] = {
        {"another user's link to root's file",
         [&](const std::string& ext) {
             // A link owned by the other user in the sticky folder that points at root's file in
             // dir. The export must refuse it, and the check makes sure the victim file still
             // holds root's text.
             fs::create_symlink(dir / ("victim" + ext), shared / ("list" + ext));
             give(shared / ("list" + ext), *other);
             return shared / ("list" + ext);
         },
         "list", [&](const std::string& ext) { EXPECT_EQ(Slurp(dir / ("victim" + ext)), kept); }},
        {"another user's dangling link",
         [&](const std::string& ext) {
             fs::create_symlink(dir / ("made" + ext), shared / ("list" + ext));
             give(shared / ("list" + ext), *other);
             return shared / ("list" + ext);
         },
         "list", [&](const std::string& ext) { EXPECT_FALSE(fs::exists(dir / ("made" + ext))); }},
        {"another user's file",
         [&](const std::string& ext) {
             std::ofstream(shared / ("list" + ext)) << "theirs";
             give(shared / ("list" + ext), *other);
             return shared / ("list" + ext);
         },
         "list",
         [&](const std::string& ext) {
             EXPECT_EQ(Slurp(shared / ("list" + ext)), "theirs");
             EXPECT_EQ(Lstat(shared / ("list" + ext)).st_uid, *other);
         }},
        {"another user's link to a folder on the way",
         [&](const std::string& ext) {
             // The other user's link is a folder in the middle of the path, not its last part, so
             // the refused path named is shared/sub.
             fs::create_directory_symlink(dir, shared / "sub");
             give(shared / "sub", *other);
             return shared / "sub" / ("victim" + ext);
         },
         "sub", [&](const std::string& ext) { EXPECT_EQ(Slurp(dir / ("victim" + ext)), kept); }},
        {"our own link there",
         [&](const std::string& ext) {
             fs::create_symlink(dir / ("victim" + ext), shared / ("list" + ext));
             return shared / ("list" + ext);
         },
         nullptr,
         [&](const std::string& ext) {
             EXPECT_TRUE(fs::is_symlink(shared / ("list" + ext)));
             EXPECT_NE(Slurp(dir / ("victim" + ext)), kept);
         }},
        {"the folder owner's link",
         [&](const std::string& ext) {
             // Once the shared folder is the other user's, a link that user owns there belongs to
             // the folder's owner and is followed.
             give(shared, *other);
             fs::create_symlink(dir / ("victim" + ext), shared / ("list" + ext));
             give(shared / ("list" + ext), *other);
             return shared / ("list" + ext);
         },
         nullptr, [&](const std::string& ext) { EXPECT_NE(Slurp(dir / ("victim" + ext)), kept); }},
        {"another user's link in our own folder",
         [&](const std::string& ext) {
             // The link lies in dir, which is not sticky, so its owner does not matter and the
             // export goes through it.
             fs::create_symlink("victim" + ext, dir / ("list" + ext));
             give(dir / ("list" + ext), *other);
             return dir / ("list" + ext);
         },
         nullptr, [&](const std::string& ext) { EXPECT_NE(Slurp(dir / ("victim" + ext)), kept); }},
    };
    // Every format is run against every case, 5 × 7 = 35 exports, each in a freshly emptied dir
    // and shared folder.
    for (const Format& f : kWrittenFormats) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.name);
            fs::remove_all(dir);
            fs::create_directories(dir);
            // Only the contents of the shared folder are removed. The folder itself keeps its
            // mkdtemp name for the whole test.
            for (const auto& e : fs::directory_iterator(shared)) {
                fs::remove_all(e.path());
            }
            ASSERT_EQ(::chown(shared.c_str(), 0, 0), 0);
            ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
            std::ofstream(dir / (std::string("victim") + f.extension)) << kept;
            const fs::path target = c.make(f.extension);
            std::string refused;
            errno = 0;
            // The last argument receives the path of the link or file that was refused, and it is
            // expected to stay empty when the export works.
            const bool written = WriteExport(target.string(), f.format, f.encoding, in, &refused);
            if (c.refused != nullptr) {
                EXPECT_FALSE(written);
                EXPECT_EQ(errno, EACCES);
                // "list" stands for the target file with the format's extension. Any other value
                // names a path component below shared directly, e.g. shared/sub.
                const std::string named = std::string(c.refused) == "list"
                                              ? (shared / ("list" + std::string(f.extension)))
                                              : (shared / c.refused);
                EXPECT_EQ(refused, named);
            } else {
                EXPECT_TRUE(written) << ErrorText(errno);
                EXPECT_EQ(refused, "");
            }
            c.check(f.extension);
            // A refused or finished export must leave no temporary file in the shared folder
            // either.
            EXPECT_EQ(Leftovers(shared), 0);
        }
    }
    fs::remove_all(shared);
}

// Names of up to 255 bytes, the longest a Linux file system takes, are valid targets.
TEST_F(ExportFiles, longestNamesWork) {
    const FileList none;
    for (const std::size_t length : {249u, 254u, 255u}) {
        // For example, length 255 gives 251 'n' and ".txt", exactly the longest name the file
        // system takes.
        const std::string name = std::string(length - 4, 'n') + ".txt";
        ASSERT_TRUE(Txt8((dir / name).string(), Input(none, true, false))) << length;
        // This call replaces an existing file, so whatever temporary file that uses must also fit
        // within the 255-byte name limit, and Leftovers checks that none is left.
        ASSERT_TRUE(Txt8((dir / name).string(), Input(none, true, false))) << length; // replaced
        EXPECT_TRUE(fs::exists(dir / name));
    }
    EXPECT_EQ(Leftovers(dir), 0);
}

// Where replacing is not allowed or would change the file's owner, the file is written in place.
TEST_F(ExportFiles, writtenInPlaceWhereItCannotBeReplaced) {
    const FileList files = ThreeFiles();
    const ExportInput in = Input(files, true, false);
    ASSERT_TRUE(Txt8((dir / "reference.txt").string(), in));
    const std::string content = Slurp(dir / "reference.txt");
    const bool root = ::geteuid() == 0;
    // When run as root, the child drops to nobody, so the file in the first case belongs to
    // nobody. Otherwise it belongs to the caller.
    const uid_t user = root ? kNobody : ::geteuid();
    // In the first case the folder is read-only, so no new file can be put there and only writing
    // in place can work. In the second, root owns the file and nobody may write it through group
    // nogroup with mode 0664.
    struct Case {
        const char* name;
        bool needsRoot;
        mode_t folderMode;
        uid_t fileOwner;
        gid_t fileGroup;
        mode_t fileMode;
    } cases[] = {
        {"folder not writable, file writable", false, 0555, user, root ? kNobody : ::getegid(),
         0644},
        // Writable through its group; replacing it would make it ours.
        {"another user's file", true, 0777, 0, kNobody, 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) {
            continue;
        }
        const fs::path folder = dir / "folder";
        fs::create_directories(folder);
        const fs::path target = folder / "list.txt";
        std::ofstream(target) << "old";
        ASSERT_EQ(::chown(target.c_str(), c.fileOwner, c.fileGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
        // The folder is made read-only only after list.txt was created in it, since that creation
        // needed write permission.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const struct stat before = Lstat(target);
        // The export runs in a child as nobody (when root), so permissions count as for an
        // ordinary user and the test process keeps its own user.
        const int status = InChild(true, [&] { return Txt8(target.string(), in) ? 0 : 1; });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const struct stat after = Lstat(target);
        // The same inode means the file was rewritten in place, not replaced by a new file with
        // the same name.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, c.fileOwner);
        EXPECT_EQ(after.st_gid, c.fileGroup);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(Slurp(target), content);
        EXPECT_EQ(Leftovers(dir), 0);
        ::chmod(folder.c_str(), 0755);
        fs::remove_all(folder);
    }
}

// Devices and fifos are written to where that makes sense, never replaced; a write that fails
// there is reported with its reason.
TEST_F(ExportFiles, devicesAndFifos) {
    const FileList files = ThreeFiles();
    const ExportInput in = Input(files, true, false);

    // Every write to /dev/full fails with ENOSPC, which must reach the caller through errno, and
    // the device must stay a device.
    fs::create_symlink("/dev/full", dir / "full.txt");
    errno = 0;
    EXPECT_FALSE(Txt8((dir / "full.txt").string(), in));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(S_ISCHR(Lstat("/dev/full").st_mode));

    const fs::path fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // ENXIO is what a non-blocking open for writing gives when a FIFO has no reader.
    EXPECT_FALSE(Txt8(fifo.string(), in)); // no reader: fails at once instead of waiting
    EXPECT_EQ(errno, ENXIO);

    // The reader is opened non-blocking, so this open returns at once instead of waiting for a
    // writer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(Txt8(fifo.string(), in)); // far less than a pipe holds
    // A single read of up to 64 KiB is expected to take the whole export, which the export wrote
    // before this read began.
    std::string got(65536, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ASSERT_GT(n, 0);
    got.resize(static_cast<std::size_t>(n));
    // The reference is written after the read, and the FIFO's content must match it byte for byte.
    ASSERT_TRUE(Txt8((dir / "reference.txt").string(), in));
    EXPECT_EQ(got, Slurp(dir / "reference.txt"));

    // The reader goes away: the export fails and the program goes on.
    auto file = OpenExportFile(fifo.string(), ".txt");
    // The file is opened directly so the reader can be closed between opening and committing.
    ASSERT_NE(file, nullptr);
    ::close(reader);
    // The failure is only checked at commit, which must report EPIPE, and the FIFO must stay a
    // FIFO.
    file->write("lost");
    EXPECT_FALSE(file->commit());
    EXPECT_EQ(errno, EPIPE);
    EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
    EXPECT_EQ(Leftovers(dir), 0);
}

// A program ended by a signal in the middle of an export leaves no temporary file behind.
TEST_F(ExportFiles, signalRemovesTheTemporaryFile) {
    // What the child does with the signal before the export's cleanup is installed: leave it at
    // default, ignore it, or set a handler of its own.
    enum Before { Default, Ignored, OwnHandler };
    struct Case {
        int sig;
        Before before;
        int expectedSignal; // the child ends by this signal, or exits 0 when none
    } cases[] = {
        {SIGTERM, Default, SIGTERM}, {SIGINT, Default, SIGINT},
        {SIGHUP, Default, SIGHUP},   {SIGHUP, Ignored, 0}, // nohup stays in force
        {SIGINT, OwnHandler, 0}, // a front end's own handler stays, and may clean up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const int status = InChild(false, [&] {
            if (c.before == Ignored) {
                std::signal(c.sig, SIG_IGN);
            } else if (c.before == OwnHandler) {
                // The handler removes the temporary files itself and exits 0. The case expects
                // exit 0, which holds only if this handler is still in place after the cleanup is
                // installed.
                std::signal(c.sig, [](int) {
                    RemoveExportTemporaryFiles();
                    ::_exit(0);
                });
            }
            // The cleanup is installed after the child has set its own disposition, which is the
            // order each case tests.
            InstallExportCleanupOnSignals();
            auto file = OpenExportFile((dir / "list").string(), ".txt");
            // 90 marks a failed setup. One entry means the temporary file already exists in dir
            // while the export is open.
            if (file == nullptr || Entries(dir) != 1) {
                return 90;
            }
            file->write("half of it");
            ::raise(c.sig);
            // Still here: the signal was ignored; the file is dropped as after any failure.
            file.reset();
            return 0;
        });
        if (c.expectedSignal != 0) {
            // With the default disposition, the child is expected to die by the same signal after
            // the temporary file is gone, so a parent still sees why it ended.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.expectedSignal) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // In every case the folder must be empty, whether the child died or exited.
        EXPECT_EQ(Entries(dir), 0);
    }
}

// Lone surrogates, at the end or first in a string, each become U+FFFD. EncodeUtf8 stops at a zero
// unit. In decoding, each byte that does not begin or end a valid sequence gives one U+FFFD, so an
// overlong 2-byte form gives two and a 3-byte surrogate gives three.
TEST(TextEncoding, conversions) {
    EXPECT_EQ(EncodeUtf8(u"a\u00e9\u20ac"), "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(EncodeUtf8(u"\xD834\xDD1E"), "\xF0\x9D\x84\x9E");
    EXPECT_EQ(EncodeUtf8(std::u16string_view(u"x\xD834", 2)), "x\xEF\xBF\xBD"); // lone at the end
    EXPECT_EQ(EncodeUtf8(u"\xDD1E"
                         u"a"),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(EncodeUtf8(std::u16string_view(u"ab\0cd", 5)), "ab"); // up to a zero unit
    EXPECT_EQ(DecodeUtf8ToUtf16("\xF0\x9D\x84\x9E"), u"\xD834\xDD1E");
    EXPECT_EQ(DecodeUtf8ToUtf16("a\xFF"
                                "b"),
              u"a\uFFFDb");
    EXPECT_EQ(DecodeUtf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");           // overlong
    EXPECT_EQ(DecodeUtf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"); // a surrogate
    EXPECT_EQ(DecodeUtf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");           // cut short
    // Each UTF-16 unit is written as two bytes, low byte first: "A" becomes 41 00.
    EXPECT_EQ(Utf16LeBytes(u"A\u20ac"), std::string("A\0\xAC\x20", 4));
    // The four characters < > " & become entities, and other text stays as it is.
    EXPECT_EQ(EscapeHtml("<script>\"a&b\"</script>"),
              "&lt;script&gt;&quot;a&amp;b&quot;&lt;/script&gt;");
}

TEST(ExportPaths, defaultPathForSeveralDateFormats) {
    const TDateTime day = EncodeDate(2014, 12, 14);
    struct Case {
        const char* format;
        int lang;
        const char* expected;
    } cases[] = {
        {"dd.MM.yyyy", LangEnglish, "/home/u/List of found files 14.12.2014.txt"},
        {"M/d/yy", LangEnglish, "/home/u/List of found files 12-14-14.txt"}, // no folders from "/"
        {"yyyy-MM-dd", LangEnglish, "/home/u/List of found files 2014-12-14.txt"},
    };
    for (const Case& c : cases) {
        Locale l;
        l.shortDateFormat = c.format;
        // The default path is the folder, the language's list title and the date in the short
        // format. Slashes in the date become dashes so they make no folders: "M/d/yy" for 14
        // December 2014 gives "12-14-14".
        EXPECT_EQ(DefaultExportPath("/home/u", c.lang, l, day), c.expected) << c.format;
    }
    Locale l;
    l.shortDateFormat = "dd.MM.yyyy";
    // A trailing slash on the folder is not doubled in the path.
    EXPECT_EQ(DefaultExportPath("/home/u/", LangGerman, l, day),
              "/home/u/" + std::string(LanguageText(RowListOfFoundFiles, LangGerman)) +
                  " 14.12.2014.txt");
    // The proposed name is the same title and date, with no folder and no extension.
    EXPECT_EQ(ProposedExportName(LangEnglish, l, day), "List of found files 14.12.2014");
}

TEST(ExportPaths, formatChangeKeepsTheExtensionInStep) {
    constexpr ExportFormat Txt = ExportFormat::Txt;
    constexpr ExportFormat Htm = ExportFormat::Htm;
    constexpr ExportFormat Csv = ExportFormat::Csv;
    struct Case {
        const char* path;
        ExportFormat format;
        const char* expected;
    } cases[] = {
        {"/h/List 1.txt", Htm, "/h/List 1.htm"},
        {"/h/List 1.htm", Txt, "/h/List 1.txt"},
        {"/h/List 1.txt", Txt, "/h/List 1.txt"},
        {"/d/a.txt.files/list.txt", Htm, "/d/a.htm.files/list.htm"}, // every occurrence
        {"/d/list.TXT", Htm, "/d/list.TXT.htm"},                     // case-sensitive here
        {"/d/list", Htm, "/d/list.htm"},
        {"/d/list.csv", Txt, "/d/list.txt"},     // CSV is one of the dialog's formats
        {"/d.txt/list", Htm, "/d.txt/list.htm"}, // a folder's dot is no extension
        {"/h/List 1.txt", Csv, "/h/List 1.csv"},
        {"/d/a.htm.files/list.htm", Csv, "/d/a.csv.files/list.csv"},
        {"/d/a.csv.files/list.csv", Htm, "/d/a.htm.files/list.htm"},
        {"/d/list.csv", Csv, "/d/list.csv"},
        {"/d/list.CSV", Csv, "/d/list.CSV.csv"},
        {"/d/list.dat", Csv, "/d/list.dat.csv"},
    };
    for (const Case& c : cases) {
        // Only the exact lower-case extension is swapped, so "list.TXT" gets ".htm" appended. A
        // folder named like "a.txt.files" follows the change too, while a plain folder "d.txt"
        // does not.
        EXPECT_EQ(PathForFormat(c.path, c.format), c.expected) << c.path;
    }
}

namespace {

// A zone with summer time that needs no time-zone database: CET, CEST from the last Sunday of
// March to the last Sunday of October.
constexpr const char* kBerlinRule = "CET-1CEST,M3.5.0,M10.5.0/3";

// tzset makes the new TZ take effect at once, since the C library otherwise keeps the zone it read
// earlier.
void SetZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

} // namespace

TEST(MachineRecords, fieldTexts) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Standard Base64 with padding: "f", one byte, gives two characters and two "=".
    const Case base64[] = {{"", ""},
                           {"f", "Zg=="},
                           {"fo", "Zm8="},
                           {"foo", "Zm9v"},
                           {"foob", "Zm9vYg=="},
                           {"fooba", "Zm9vYmE="},
                           {"foobar", "Zm9vYmFy"},
                           {std::string("\xFF\xFE\x00", 3), "//4A"}};
    for (const Case& c : base64) {
        EXPECT_EQ(Base64(c.in), c.out) << c.out;
    }
    const std::string fffd = "\xEF\xBF\xBD";
    // Each invalid byte becomes its own U+FFFD, so a cut-off 3-byte sequence of two bytes gives
    // two, and valid text, even with a four-byte character, stays unchanged.
    const Case valid[] = {
        {"caf\xC3\xA9 \xF0\x9D\x84\x9E", "caf\xC3\xA9 \xF0\x9D\x84\x9E"},
        {"caf\xE9.iso", "caf" + fffd + ".iso"},
        {"cut \xE3\x83", "cut " + fffd + fffd}, // one for each byte
        {"overlong \xC0\xAF", "overlong " + fffd + fffd},
        {"surrogate \xED\xA0\x80", "surrogate " + fffd + fffd + fffd},
        {"\xFF", fffd},
    };
    for (const Case& c : valid) {
        EXPECT_EQ(ValidUtf8(c.in), c.out) << c.out;
    }
    // Quote, backslash and control characters (below 0x20, 0x7F, and the C1 range) are escaped, as
    // are U+2028 and U+2029. Other non-ASCII text, "/" and U+00A0 are kept as they are.
    const Case json[] = {
        {"plain /a b", R"("plain /a b")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
        {std::string("nul\0\x01\x1B\x1F\x7F", 8), R"("nul\u0000\u0001\u001b\u001f\u007f")"},
        {"c1 \xC2\x85\xC2\x9F, nbsp \xC2\xA0", "\"c1 \\u0085\\u009f, nbsp \xC2\xA0\""},
        {"ls \xE2\x80\xA8 ps \xE2\x80\xA9 dash \xE2\x80\x94",
         "\"ls \\u2028 ps \\u2029 dash \xE2\x80\x94\""},
        {"\xD0\xB6 \xF0\x9D\x84\x9E", "\"\xD0\xB6 \xF0\x9D\x84\x9E\""},
    };
    for (const Case& c : json) {
        EXPECT_EQ(JsonString(c.in), c.out) << c.out;
    }
}

TEST(MachineRecords, typeKeysAreDistinctLowerCaseNames) {
    std::set<std::string_view> keys;
    // Every type class from 0 up to TypeClassCount must have a non-empty key of lower-case
    // letters, digits and underscores, and the set size proves the keys are all distinct.
    for (int c = 0; c < TypeClassCount; ++c) {
        const std::string_view key = TypeClassKey(static_cast<std::uint8_t>(c));
        EXPECT_FALSE(key.empty());
        EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"),
                  std::string_view::npos)
            << key;
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(TypeClassCount));
    EXPECT_EQ(TypeClassKey(Video), "video");
    EXPECT_EQ(TypeClassKey(DiscImage), "disc_image");
    EXPECT_EQ(TypeClassKey(Model3D), "model_3d");
    EXPECT_EQ(TypeClassKey(Unclassified), "unclassified");
    // A value outside the known classes, such as 200, is given the key of Unclassified.
    EXPECT_EQ(TypeClassKey(200), "unclassified");
}

TEST(MachineRecords, datesCarryTheOffsetOfTheirMoment) {
    struct Case {
        const char* zone;
        DateTimeFields local;
        const char* text;
    } cases[] = {
        {kBerlinRule, {2026, 1, 15, 8, 1, 2, 999}, "2026-01-15T08:01:02+01:00"},
        {kBerlinRule, {2026, 7, 1, 14, 0, 0, 0}, "2026-07-01T14:00:00+02:00"},
        {kBerlinRule, {2026, 10, 25, 3, 30, 0, 0}, "2026-10-25T03:30:00+01:00"}, // after the fold
        {"UTC0", {2026, 7, 1, 14, 0, 0, 0}, "2026-07-01T14:00:00+00:00"},
        {"<-0330>3:30", {2026, 7, 1, 14, 0, 0, 0}, "2026-07-01T14:00:00-03:30"},
        {"<+0545>-5:45", {1999, 12, 31, 23, 59, 59, 0}, "1999-12-31T23:59:59+05:45"},
        {kBerlinRule, {2026, 7, 1, 14, 0, 0, 0}, "2026-07-01T14:00:00+02:00"}, // zone back
    };
    // Each local time gets the offset in force at that moment, and the milliseconds are dropped.
    // In a POSIX TZ the sign is reversed, so "<-0330>3:30" prints as -03:30. At the end of October
    // the clocks go from 03:00 back to 02:00, so 03:30 falls in CET, +01:00. The last case returns
    // to the Berlin rule to show the zone is read again each time.
    for (const Case& c : cases) {
        SetZone(c.zone);
        EXPECT_EQ(IsoDateTimeWithOffset(EncodeDateTime(c.local)), c.text) << c.zone;
    }
    // TZ is unset so later tests start from the system zone. Tests that need a zone set their own.
    unsetenv("TZ");
    tzset();
}

TEST_F(ExportFiles, csvReadsBackAsTheListedFiles) {
    // With this rule, July times show +02:00 and January times show +01:00.
    SetZone(kBerlinRule);
    const TDateTime summer = EncodeDateTime({2026, 7, 1, 14, 0, 0, 0});
    const TDateTime winter = EncodeDateTime({2026, 1, 15, 8, 1, 2, 0});
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string name;
        std::string shownName; // in the file, with --name-only
        std::string shownPath; // in the file, with full paths
    } cases[] = {
        {"comma,name.iso", "comma,name.iso", "/d/comma,name.iso"},
        {"say \"cheese\".jpg", "say \"cheese\".jpg", "/d/say \"cheese\".jpg"},
        {"new\nline.mkv", "new\nline.mkv", "/d/new\nline.mkv"},
        {"cr\rlf\r\n.bin", "cr\rlf\r\n.bin", "/d/cr\rlf\r\n.bin"},
        {"bare\rcr.bin", "bare\rcr.bin", "/d/bare\rcr.bin"},
        {"caf\xE9.iso", "caf" + fffd + ".iso", "/d/caf" + fffd + ".iso"},
        {"\xD0\xB6\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9 \xF0\x9D\x84\x9E.mkv",
         "\xD0\xB6\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9 \xF0\x9D\x84\x9E.mkv",
         "/d/\xD0\xB6\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9 \xF0\x9D\x84\x9E.mkv"},
        // Formulas stay text in a spreadsheet; a full path cannot start like one.
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")", "/d/=HYPERLINK(\"x\")"},
        {"+1", "'+1", "/d/+1"},
        {"-1", "'-1", "/d/-1"},
        {"@SUM(A1)", "'@SUM(A1)", "/d/@SUM(A1)"},
        {"\tlead", "'\tlead", "/d/\tlead"},
        {"\rlead", "'\rlead", "/d/\rlead"},
        {"'quoted", "'quoted", "/d/'quoted"},
        {"tab\tand\x01ctl", "tab\tand\x01ctl", "/d/tab\tand\x01ctl"},
    };
    FileList files;
    // Sizes start at 5 << 30 = 5368709120 and grow by one per row. They are expected in bytes even
    // though the input asks for MiB.
    std::int64_t size = 5LL << 30; // sizes in bytes, MiB asked for or not
    for (const Case& c : cases) {
        // Only the second record (index 1) gets risk 7, and the others leave the risk field empty.
        // The dates are given as summer, winter, summer, and each row is expected to show summer,
        // summer, winter in the created, modified and accessed columns.
        files.emplace_back("/d/" + c.name, c.name, size++, DiscImage, NoIcon,
                           files.size() == 1 ? std::uint8_t{7} : NotAnalysed, summer, winter,
                           summer);
    }
    for (const bool fullPath : {true, false}) {
        const fs::path file = dir / (fullPath ? "paths.csv" : "names.csv");
        // The UTF-8 export runs second and replaces the file, so the file read back comes from
        // that call. The UTF-16 call only has to succeed.
        for (const ExportEncoding encoding : {ExportEncoding::Utf16le, ExportEncoding::Utf8}) {
            ASSERT_TRUE(WriteExport(file.string(), ExportFormat::Csv, encoding,
                                    Input(files, fullPath, /*mib=*/true)));
        }
        const std::string raw = Slurp(file);
        EXPECT_TRUE(
            raw.starts_with("\xEF\xBB\xBFpath,size,type,risk,created,modified,accessed\r\n"));
        EXPECT_TRUE(raw.ends_with("+01:00\r\n"));
        // One CR LF ends the header, one ends each row, and one sits inside the quoted name
        // "cr\rlf\r\n.bin", which gives the count of cases + 2.
        std::size_t crlf = 0; // one name holds CR LF, in quotes
        for (std::size_t at = raw.find("\r\n"); at != std::string::npos;
             at = raw.find("\r\n", at + 2)) {
            ++crlf;
        }
        EXPECT_EQ(crlf, std::size(cases) + 2);
        // A separate CSV reader must turn the file back into exactly one row per record plus the
        // header, with quotes, commas and line breaks in names restored.
        const auto rows = ReadWithPython("csv", file);
        ASSERT_EQ(rows.size(), std::size(cases) + 1);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"path", "size", "type", "risk", "created",
                                                     "modified", "accessed"}));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            // In name-only mode, a name starting with "=", "+", "-", "@", a tab or a CR gets a
            // leading apostrophe. A name that already starts with one is kept as it is. Full paths
            // start with "/", so they never get one.
            EXPECT_EQ(rows[i + 1], (std::vector<std::string>{
                                       fullPath ? c.shownPath : c.shownName,
                                       std::to_string((5LL << 30) + static_cast<long long>(i)),
                                       "disc_image", i == 1 ? "7" : "", "2026-07-01T14:00:00+02:00",
                                       "2026-07-01T14:00:00+02:00", "2026-01-15T08:01:02+01:00"}))
                << c.shownPath;
        }
    }
    const FileList none;
    // An empty list gives only the byte-order mark and the header line.
    ASSERT_TRUE(WriteExport((dir / "empty").string(), ExportFormat::Csv, ExportEncoding::Utf8,
                            Input(none, true, false)));
    EXPECT_EQ(Slurp(dir / "empty.csv"),
              "\xEF\xBB\xBFpath,size,type,risk,created,modified,accessed\r\n");
}
