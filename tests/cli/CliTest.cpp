// brontelix-cli as other tools call it: output against find's, exit codes, messages.

#include "LanguageTable.h"
#include "TerminalText.h"
#include "TextEncoding.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

Result Shell(const std::string& command) {
    const fs::path base = fs::temp_directory_path() / ("brontelix-cli-out-" + std::to_string(getpid()));
    const std::string full = "(" + command + ") >" + base.string() + ".out 2>" + base.string() + ".err";
    const int status = std::system(full.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(base.string() + ".out");
    r.err = Slurp(base.string() + ".err");
    fs::remove(base.string() + ".out");
    fs::remove(base.string() + ".err");
    return r;
}

std::vector<std::string> SplitNul(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\0') {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

const std::string kCli = BRONTELIX_CLI;

std::string_view LanguageRussianTitle() { return LanguageText(RowExportTextTitle, LangRussian); }

class CliTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("brontelix-cli-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "a" / "b" / "c");
        fs::create_directories(root / "locked" / "inner");
        fs::create_directories(root / "open");
        sized(root / "exact", 524288);
        sized(root / "one-less", 524287);
        sized(root / "a" / "b" / "c" / "deep file.iso", 600000);
        sized(root / "a" / std::string("caf\xe9-latin1.bin"), 700000);
        sized(root / "a" / "new\nline.mkv", 800000);
        sized(root / "a" / "tab\there.avi", 800000);
        sized(root / "locked" / "inner" / "hidden-from-nobody.bin", 900000);
        sized(root / "open" / "big.bin", 1 << 20);
        fs::create_symlink(root / "open" / "big.bin", root / "link.bin");
        fs::create_directory_symlink(root, root / "a" / "loop");
        fs::create_directory_symlink("/nonexistent", root / "a" / "dangling");
        fs::create_hard_link(root / "exact", root / "a" / "hard");
        mkfifo((root / "fifo").c_str(), 0644);
        // Everyone may read the tree but the locked folder.
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_symlink()) {
                chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
            }
        }
        chmod(root.c_str(), 0755);
        chmod((root / "locked").c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(root); }

    static void sized(const fs::path& p, std::int64_t size) {
        std::ofstream(p).close();
        fs::resize_file(p, static_cast<std::uintmax_t>(size));
    }

    // Runs as an unprivileged user where this test runs as root, so permissions bite.
    static std::string AsNobody(const std::string& command) {
        if (geteuid() != 0) {
            return command;
        }
        return "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    }

    fs::path root;
};

} // namespace

TEST_F(CliTree, listsExactlyWhatFindLists) {
    for (const char* jobs : {"1", "3"}) {
        const Result mine = Shell(AsNobody(kCli + " -q -j " + jobs + " -s 0.5 --print null " + Quote(root)));
        const Result find = Shell(AsNobody("find -P " + Quote(root) + " -type f -size +524287c -print0"));
        EXPECT_EQ(mine.exitCode, 0) << mine.err;
        const auto listed = SplitNul(mine.out);
        EXPECT_EQ(listed, SplitNul(find.out));
        EXPECT_EQ(listed.size(), 7u);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), root.string() + "/a/" + std::string("caf\xe9-latin1.bin")), 1);
    }
}

TEST_F(CliTree, summaryCountsWhatWasListedAndTheUnreadableFolders) {
    const Result r = Shell(AsNobody(kCli + " -s 0.5 " + Quote(root)));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 8); // one name holds a line feed
    EXPECT_NE(r.out.find("524288\t" + root.string() + "/exact\n"), std::string::npos);
    const std::int64_t total = 524288 * 2 + 600000 + 700000 + 800000 * 2 + (1 << 20);
    const std::string totalText = "(" + std::to_string(total) + " B)";
    EXPECT_NE(r.err.find("Files: 7\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(totalText), std::string::npos) << r.err;
    if (geteuid() == 0) {
        EXPECT_NE(r.err.find("Folders that could not be read: 1"), std::string::npos) << r.err;
    }
}

TEST_F(CliTree, longFormatAndNoSubfolders) {
    const Result r = Shell(kCli + " -q -n -a -s 0.5 --print long " + Quote(root));
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) {
        got.push_back(line);
    }
    ASSERT_EQ(got.size(), 1u) << r.out; // only the root's own files
    // size, class, risk, three ISO dates, path
    EXPECT_TRUE(got[0].starts_with("524288\tUnclassified\t0\t")) << got[0];
    EXPECT_EQ(std::count(got[0].begin(), got[0].end(), '\t'), 6);
    EXPECT_TRUE(got[0].ends_with("\t" + root.string() + "/exact"));
    EXPECT_NE(got[0].find('T'), std::string::npos);
}

TEST(Cli, errorsAndExitCodes) {
    struct Case {
        std::string args;
        int exitCode;
        std::string errPart;
    } cases[] = {
        {"-s abc /tmp", 2, "Invalid data"},
        {"-s '' /tmp", 2, "Invalid data"},
        {"--bogus /tmp", 2, "Usage: brontelix-cli"},
        {"-j 0 /tmp", 2, "Usage"},
        {"--created someday /tmp", 2, "Usage"},
        {"", 2, "Usage"},
        {"/nonexistent/folder", 1, "/nonexistent/folder"},
        {"-q -s 100000 /tmp", 0, ""},
        {"--help", 0, ""},
    };
    for (const Case& c : cases) {
        const Result r = Shell(kCli + " " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(Shell(kCli + " -q -s 100000 /tmp").err, ""); // quiet means quiet
}

TEST(Cli, interruptStopsAndSummarisesWhatWasFound) {
    const fs::path root = fs::temp_directory_path() / ("brontelix-sigint-" + std::to_string(getpid()));
    for (int i = 0; i < 400; ++i) {
        fs::create_directories(root / std::to_string(i));
        for (int j = 0; j < 10; ++j) {
            std::ofstream(root / std::to_string(i) / ("file-with-a-long-name-" + std::to_string(j)));
        }
    }
    int out[2];
    int err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        execl(kCli.c_str(), kCli.c_str(), "-s", "0", "-j", "1", root.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // The child fills the pipe and waits for us: it is mid-walk when the signal comes.
    char buf[4096];
    ASSERT_GT(read(out[0], buf, sizeof buf), 0);
    kill(pid, SIGINT);
    std::string rest(buf, sizeof buf);
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        rest.append(buf, static_cast<std::size_t>(n));
    }
    std::string errText;
    while ((n = read(err[0], buf, sizeof buf)) > 0) {
        errText.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove_all(root);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_NE(errText.find("Files: "), std::string::npos);
    EXPECT_NE(errText.find("Total size: 0.00 MiB (0 B)"), std::string::npos) << errText;
}

TEST_F(CliTree, exportsInEveryFormatAndLanguage) {
    const fs::path out = root.parent_path() / ("brontelix-cli-export-" + std::to_string(getpid()));
    fs::create_directories(out);
    struct Case {
        std::string args;
        std::string file;
        std::string start;
        std::string contains;
    } cases[] = {
        {"--export " + Quote(out / "a.htm"), "a.htm", "\xEF\xBB\xBF<HTML>", "charset = utf8\""},
        {"--export " + Quote(out / "b") + " --format htm --encoding utf16le", "b.htm",
         "\xFF\xFE" + Utf16LeBytes(u"<H"), Utf16LeBytes(u"charset = utf16\"")},
        {"--export " + Quote(out / "c.csv"), "c.csv.txt", "\xEF\xBB\xBFList of files found by Brontelix\r\n",
         "\t" + root.string() + "/open/big.bin\r\n"},
        {"--export " + Quote(out / "d.txt") + " --encoding utf16le --name-only --mib", "d.txt",
         "\xFF\xFE", Utf16LeBytes(u"1.00 MiB\tbig.bin\r\n")},
        {"--export " + Quote(out / "e.txt") + " --lang ru", "e.txt", "\xEF\xBB\xBF",
         std::string(LanguageRussianTitle())},
    };
    for (const Case& c : cases) {
        const Result r = Shell(kCli + " -q -s 0.5 " + c.args + " " + Quote(root / "open"));
        EXPECT_EQ(r.exitCode, 0) << c.args << r.err;
        const std::string text = Slurp(out / c.file);
        EXPECT_TRUE(text.starts_with(c.start)) << c.file;
        EXPECT_NE(text.find(c.contains), std::string::npos) << c.file;
    }
    const Result sorted = Shell(kCli + " -q -s 0 --sort size --ascending --export " +
                                Quote(out / "s.txt") + " " + Quote(root));
    const std::string s = Slurp(out / "s.txt");
    EXPECT_LT(s.find("/one-less\r\n"), s.find("/exact\r\n"));
    EXPECT_LT(s.find("/exact\r\n"), s.find("/open/big.bin\r\n"));

    const Result failed = Shell(kCli + " -q --lang de --export /proc/x.txt " + Quote(root));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("Datei"), std::string::npos) << failed.err;
    fs::remove_all(out);
}

TEST(TerminalText, progressLineFitsOneRow) {
    EXPECT_EQ(DisplayColumns("abc"), 3);
    EXPECT_EQ(DisplayColumns("фото"), 4);
    EXPECT_EQ(DisplayColumns("データ"), 6);
    EXPECT_EQ(DisplayColumns("a\xff"), 2);
    struct Case {
        const char* head;
        const char* tail;
        int columns;
        const char* expected;
    } cases[] = {
        {"Files: 1  ", "/short", 40, "Files: 1  /short"},
        {"F ", "/home/user/Videos/holiday/film.mkv", 20, "F /home...y/film.mkv"},
        {"F ", "/データ/データ/データ/データ/x", 16, "F /デ...データ/x"},
        {"Files: 1234567890  ", "/a/b/c", 12, "Files: 1234567890  "},
    };
    for (const Case& c : cases) {
        const std::string line = FitLine(c.head, c.tail, c.columns);
        EXPECT_EQ(line, c.expected) << c.tail;
        EXPECT_LE(DisplayColumns(line), std::max(c.columns, DisplayColumns(c.head))) << c.tail;
    }
}
