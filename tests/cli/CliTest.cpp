// brontelix-cli as other tools call it: output against find's, exit codes, messages.

#include "../OtherUser.h"
#include "../PythonRecords.h"
#include "CliOptions.h"
#include "LanguageTable.h"
#include "TerminalText.h"
#include "TextEncoding.h"
#include "TextFormat.h"

#include "CliRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Result = CliRun;

// Wraps `s` in single quotes for sh; each quote inside closes the quoting, adds an escaped quote
// and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs `command` through the shell with both streams caught in files; the parentheses make the
// redirections cover the whole line, environment prefixes and setpriv included.
Result Shell(const std::string& command) {
    // The files are named after the process id, so calls in one process overwrite each other and
    // must not run at the same time.
    const fs::path base =
        fs::temp_directory_path() / ("brontelix-cli-out-" + std::to_string(getpid()));
    const std::string full =
        "(" + command + ") >" + base.string() + ".out 2>" + base.string() + ".err";
    const int status = std::system(full.c_str());
    Result r;
    // -1 when the shell ended by a signal.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(base.string() + ".out");
    r.err = Slurp(base.string() + ".err");
    fs::remove(base.string() + ".out");
    fs::remove(base.string() + ".err");
    return r;
}

// Splits the NUL-ended records of find's -print0 or --print null and sorts them, so a listing
// compares with find's whatever order either walks in; bytes after the last NUL are dropped.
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

// Starts brontelix-cli with standard output on `out` and standard error on `err` (-1: closed),
// SIGPIPE ignored (as after a shell's `trap '' PIPE`), in the C locale.
pid_t SpawnCli(const std::vector<std::string>& args, int out, int err) {
    // argv points into the strings of `all`, which stay alive in the child until execv replaces
    // it; execv takes non-const char pointers, hence data().
    std::vector<std::string> all = {kCli};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // With descriptor 1 closed, the program's writes fail with EBADF, which one of the output
        // cases expects.
        out < 0 ? close(1) : dup2(out, 1);
        err < 0 ? close(2) : dup2(err, 2);
        // An ignored SIGPIPE stays ignored across execv, so a write into a pipe with no reader
        // fails with EPIPE instead of ending the program.
        signal(SIGPIPE, SIG_IGN);
        setenv("LC_ALL", "C", 1);
        execv(kCli.c_str(), argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    return pid;
}

// The exit code, or -1 when it ended by a signal.
int ExitCodeOf(pid_t pid) {
    // Reaps the child, so it can be called once per pid.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to a minute for `pid` to end (a hang fails the test instead of stalling the suite);
// kills it and returns -2 when it does not.
int ExitCodeWithin(pid_t pid) {
    // 3000 polls 20 ms apart make the minute.
    for (int i = 0; i < 3000; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The killed child is waited for as well, so it is reaped.
    kill(pid, SIGKILL);
    (void)ExitCodeOf(pid);
    return -2;
}

// A locale whose decimal separator is a comma: the system's de_DE.UTF-8, else one compiled
// into a temporary folder for LOCPATH. `available` is false when neither can be had.
struct CommaLocale {
    // Set by GermanLocale once the locale has been seen to give a comma.
    bool available = false;
    std::string locpath; // empty: the system's
    std::string name = "de_DE.UTF-8";

    // The environment for a shell command under this locale.
    std::string env() const {
        // A prefix for a command that Shell runs: "LC_ALL=de_DE.UTF-8 " for the system's locale,
        // with LOCPATH before it for a compiled one.
        return (locpath.empty() ? "" : "LOCPATH=" + Quote(locpath) + " ") + "LC_ALL=" + name + " ";
    }
    // Runs at program exit for the static in GermanLocale and removes the compiled locale's
    // folder.
    ~CommaLocale() {
        if (!locpath.empty()) {
            fs::remove_all(locpath);
        }
    }
};

// Both statics are set up on the first call only; later calls return the same object without
// starting the shell again.
const CommaLocale& GermanLocale() {
    static CommaLocale l; // its destructor removes a compiled locale at exit
    static const bool once = [] {
        auto comma = [] {
            // The locale tool prints the decimal point under the env prefix; a missing locale
            // brings a warning on standard error, so the check wants exactly ",\n" and an empty
            // standard error.
            const Result r = Shell(l.env() + "locale decimal_point");
            return r.out == ",\n" && r.err.empty();
        };
        l.available = comma();
        if (!l.available) {
            // Otherwise de_DE is compiled as UTF-8 into a folder per process and checked again;
            // localedef's own result is not looked at, the second check decides.
            l.locpath =
                (fs::temp_directory_path() / ("brontelix-locale-" + std::to_string(getpid())))
                    .string();
            fs::create_directories(l.locpath);
            (void)Shell("localedef -i de_DE -f UTF-8 " + Quote(l.locpath + "/" + l.name));
            l.available = comma();
        }
        // The value only lets the lambda run as a static's initializer.
        return true;
    }();
    (void)once;
    return l;
}

// The export title in Russian, which an export with --lang ru must contain.
std::string_view LanguageRussianTitle() {
    return LanguageText(RowExportTextTitle, LangRussian);
}

class CliTree : public ::testing::Test {
protected:
    // Builds the tree fresh for each test after removing what a run with the same process id left.
    void SetUp() override {
        root = fs::temp_directory_path() / ("brontelix-cli-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "a" / "b" / "c");
        fs::create_directories(root / "locked" / "inner");
        fs::create_directories(root / "open");
        // exact is 0.5 MiB and one-less one byte below it: the two sides of -s 0.5.
        sized(root / "exact", 524288);
        sized(root / "one-less", 524287);
        sized(root / "a" / "b" / "c" / "deep file.iso", 600000);
        // A name with a raw high byte, which must reach the output unchanged.
        sized(root / "a" / std::string("caf\xe9-latin1.bin"), 700000);
        sized(root / "a" / "new\nline.mkv", 800000);
        sized(root / "a" / "tab\there.avi", 800000);
        sized(root / "locked" / "inner" / "hidden-from-nobody.bin", 900000);
        sized(root / "open" / "big.bin", 1 << 20);
        // A link to a file, a link back to the root and a dangling link: find -P follows none of
        // them, so big.bin is listed once and the loop is not walked into.
        fs::create_symlink(root / "open" / "big.bin", root / "link.bin");
        fs::create_directory_symlink(root, root / "a" / "loop");
        fs::create_directory_symlink("/nonexistent", root / "a" / "dangling");
        // A second name for exact: both names are listed, and the total counts its bytes twice.
        fs::create_hard_link(root / "exact", root / "a" / "hard");
        mkfifo((root / "fifo").c_str(), 0644);
        // Everyone may read the tree but the locked folder.
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_symlink()) {
                chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
            }
        }
        chmod(root.c_str(), 0755);
        // Only the owner may enter locked; when the test runs as root, the walk as nobody finds it
        // unreadable.
        chmod((root / "locked").c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(root); }

    // Sets the length without writing data, so the files are made fast whatever their size; their
    // bytes read as zero.
    static void sized(const fs::path& p, std::int64_t size) {
        std::ofstream(p).close();
        fs::resize_file(p, static_cast<std::uintmax_t>(size));
    }

    // Runs as an unprivileged user where this test runs as root, so permissions bite.
    static std::string AsNobody(const std::string& command) {
        // Not root: the test's own user already meets the folders' modes.
        if (geteuid() != 0) {
            return command;
        }
        // Root: setpriv runs the command as another user and group, with no supplementary groups.
        return "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    }

    fs::path root;
};

} // namespace

TEST_F(CliTree, listsExactlyWhatFindLists) {
    // One job and three must give the same set of files.
    for (const char* jobs : {"1", "3"}) {
        const Result mine =
            Shell(AsNobody(kCli + " -q -j " + jobs + " -s 0.5 --print null " + Quote(root)));
        // -size +524287c means more than 524287 bytes, the same cut as -s 0.5 giving 524288; -P
        // follows no link.
        const Result find =
            Shell(AsNobody("find -P " + Quote(root) + " -type f -size +524287c -print0"));
        EXPECT_EQ(mine.exitCode, 0) << mine.err;
        const auto listed = SplitNul(mine.out);
        EXPECT_EQ(listed, SplitNul(find.out));
        EXPECT_EQ(listed.size(), 7u);
        // The name with a raw high byte comes out once and byte for byte.
        EXPECT_EQ(std::count(listed.begin(), listed.end(),
                             root.string() + "/a/" + std::string("caf\xe9-latin1.bin")),
                  1);
    }
}

// Left out as find prunes: the options reach the walk.
TEST_F(CliTree, excludedFoldersAreLeftOutAsFindPrunesThem) {
    // -x keeps to the root's file system as find's -xdev does, and each --exclude prunes by name
    // as find's -prune does.
    const Result mine =
        Shell(kCli + " -q -x --exclude a --exclude '*.bin' -s 0.5 --print null " + Quote(root));
    // -mindepth 1 keeps the root itself out of the name tests.
    const Result find =
        Shell("find -P " + Quote(root) +
              " -xdev -mindepth 1 \\( -name a -o -name '*.bin' \\) -prune -o -type f -size "
              "+524287c -print0");
    EXPECT_EQ(mine.exitCode, 0) << mine.err;
    EXPECT_EQ(SplitNul(mine.out), SplitNul(find.out));
    // The excludes must take something away, or the comparison could not show that they reached
    // the walk.
    EXPECT_LT(SplitNul(mine.out).size(), 7u);
}

TEST_F(CliTree, summaryCountsWhatWasListedAndTheUnreadableFolders) {
    // Without -q the listing goes to standard output and the summary to standard error.
    const Result r = Shell(AsNobody(kCli + " -s 0.5 " + Quote(root)));
    EXPECT_EQ(r.exitCode, 0);
    // Seven files but eight line feeds: the name "new\nline.mkv" adds one.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 8); // one name holds a line feed
    EXPECT_NE(r.out.find("524288\t" + root.string() + "/exact\n"), std::string::npos);
    // 524288 × 2 (exact and its hard link) + 600000 + 700000 + 800000 × 2 + 1048576 = 4997152,
    // shown in the summary as "(4997152 B)".
    const std::int64_t total = 524288 * 2 + 600000 + 700000 + 800000 * 2 + (1 << 20);
    const std::string totalText = "(" + std::to_string(total) + " B)";
    EXPECT_NE(r.err.find("Files: 7\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(totalText), std::string::npos) << r.err;
    // Only as root does setpriv shut the locked folder for the run.
    if (geteuid() == 0) {
        EXPECT_NE(r.err.find("Folders that could not be read: 1"), std::string::npos) << r.err;
    }
}

TEST_F(CliTree, longFormatAndNoSubfolders) {
    // -n keeps the walk to the root's own files.
    const Result r = Shell(kCli + " -q -n -a -s 0.5 --print long " + Quote(root));
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line)) {
        got.push_back(line);
    }
    // Only exact reaches 0.5 MiB in the root itself: one-less is a byte short, link.bin is a link
    // and fifo is not a regular file.
    ASSERT_EQ(got.size(), 1u) << r.out; // only the root's own files
    // size, class, risk, three ISO dates, path
    EXPECT_TRUE(got[0].starts_with("524288\tUnclassified\t0\t")) << got[0];
    // Seven fields, six tabs.
    EXPECT_EQ(std::count(got[0].begin(), got[0].end(), '\t'), 6);
    EXPECT_TRUE(got[0].ends_with("\t" + root.string() + "/exact"));
    // The ISO dates put a T between date and time.
    EXPECT_NE(got[0].find('T'), std::string::npos);
}

// The fixture tree stands for any folder: small, and the same on every machine.
TEST_F(CliTree, errorsAndExitCodes) {
    // In the cases, 2 is for arguments that cannot be used, 1 for a folder that cannot be opened,
    // 0 otherwise; -s 100000 lists nothing in this small tree, and de_AT.UTF-8 is taken as German,
    // as the parse test shows.
    const std::string tree = Quote(root.string());
    struct Case {
        std::string args;
        int exitCode;
        std::string errPart;
    } cases[] = {
        {"-s abc " + tree, 2, "Invalid data"},
        {"-s '' " + tree, 2, "Invalid data"},
        {"-s -1 " + tree, 2, "Invalid data"},
        {"--bogus " + tree, 2, "Usage: brontelix-cli"},
        {"-j 0 " + tree, 2, "Usage"},
        {"--created someday " + tree, 2, "Usage"},
        {"", 2, "Usage"},
        {"/nonexistent/folder", 1, "/nonexistent/folder"},
        {"-q -s 100000 " + tree, 0, ""},
        {"--help", 0, ""},
        // An unset variable in a script is no search of the root.
        {"-q -n -s 100000 ''", 2, "FOLDER is empty\nUsage"},
        {"-q -n -s 100000 --lang '' " + tree, 2, "unknown language \nUsage"},
        {"-q -n -s 100000 --lang xx " + tree, 2, "unknown language xx\nUsage"},
        {"-q -n -s 100000 --lang de_AT.UTF-8 " + tree, 0, ""},
    };
    // An empty errPart is found in any text, so those cases check the exit code only.
    for (const Case& c : cases) {
        const Result r = Shell(kCli + " " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.args << "\n" << r.err;
    }
    // Quiet means quiet, even with a folder that cannot be read (where it is locked for us).
    const Result quiet = Shell(AsNobody(kCli + " -q -s 100000 " + tree));
    // With -q, standard error stays empty even when the locked folder could not be read.
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    const Result told = Shell(AsNobody(kCli + " -s 100000 " + tree));
    EXPECT_EQ(told.exitCode, 0) << told.err;
    // Files: 0, as no file reaches 100000 MiB.
    EXPECT_NE(told.err.find("Files: 0"), std::string::npos) << told.err;
    if (geteuid() == 0) {
        EXPECT_NE(told.err.find(LanguageText(RowUnreadableFolders, LangEnglish)), std::string::npos)
            << told.err;
    }
}

TEST(Cli, interruptStopsAndSummarisesWhatWasFound) {
    const fs::path root =
        fs::temp_directory_path() / ("brontelix-sigint-" + std::to_string(getpid()));
    // 400 folders of ten empty files each: 4000 lines of long names, far more than the pipe holds.
    for (int i = 0; i < 400; ++i) {
        fs::create_directories(root / std::to_string(i));
        for (int j = 0; j < 10; ++j) {
            std::ofstream(root / std::to_string(i) /
                          ("file-with-a-long-name-" + std::to_string(j)));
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
    // The first read shows the child is writing; the pipe is then left to fill, so the child is
    // blocked mid-walk when SIGINT arrives.
    ASSERT_GT(read(out[0], buf, sizeof buf), 0);
    kill(pid, SIGINT);
    std::string rest(buf, sizeof buf);
    ssize_t n;
    // Draining standard output lets the blocked child go on to its exit; the loop ends when the
    // child closes its end.
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        rest.append(buf, static_cast<std::size_t>(n));
    }
    std::string errText;
    // Standard error is read only after standard output ends, so the summary must fit its pipe
    // meanwhile.
    while ((n = read(err[0], buf, sizeof buf)) > 0) {
        errText.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The tree is removed before the checks, so a failed assertion does not leave it behind.
    fs::remove_all(root);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_NE(errText.find("Files: "), std::string::npos);
    // Every file is empty, so however many were counted, the total is 0 bytes.
    EXPECT_NE(errText.find("Total size: 0.00 MiB (0 B)"), std::string::npos) << errText;
}

TEST_F(CliTree, exportsInEveryFormatAndLanguage) {
    // Exports go to a folder beside root, not inside it, so no walk of root sees them.
    const fs::path out = root.parent_path() / ("brontelix-cli-export-" + std::to_string(getpid()));
    fs::create_directories(out);
    // Each case gives the export options, the file name they should produce, its first bytes and a
    // piece it must contain: "b" gets .htm from --format, "c.csv" with --format txt becomes
    // c.csv.txt, and f.csv is CSV by its name, in UTF-8 and bytes despite --encoding and --mib.
    struct Case {
        std::string args;
        std::string file;
        std::string start;
        std::string contains;
    } cases[] = {
        {"--export " + Quote(out / "a.htm"), "a.htm", "\xEF\xBB\xBF<HTML>", "charset = utf8\""},
        {"--export " + Quote(out / "b") + " --format htm --encoding utf16le", "b.htm",
         "\xFF\xFE" + Utf16LeBytes(u"<H"), Utf16LeBytes(u"charset = utf16\"")},
        {"--export " + Quote(out / "c.csv") + " --format txt", "c.csv.txt",
         "\xEF\xBB\xBFList of files found by Brontelix\r\n",
         "\t" + root.string() + "/open/big.bin\r\n"},
        // CSV from the name, UTF-8 with sizes in bytes whatever is asked.
        {"--export " + Quote(out / "f.csv") + " --encoding utf16le --mib", "f.csv",
         "\xEF\xBB\xBFpath,size,type,risk,created,modified,accessed\r\n",
         root.string() + "/open/big.bin,1048576,executable,,"},
        {"--export " + Quote(out / "d.txt") + " --encoding utf16le --name-only --mib", "d.txt",
         "\xFF\xFE", Utf16LeBytes(u"1.00 MiB\tbig.bin\r\n")},
        {"--export " + Quote(out / "e.txt") + " --lang ru", "e.txt", "\xEF\xBB\xBF",
         std::string(LanguageRussianTitle())},
    };
    for (const Case& c : cases) {
        // Only root/open is searched, so big.bin is the one file listed.
        const Result r = Shell(kCli + " -q -s 0.5 " + c.args + " " + Quote(root / "open"));
        EXPECT_EQ(r.exitCode, 0) << c.args << r.err;
        const std::string text = Slurp(out / c.file);
        EXPECT_TRUE(text.starts_with(c.start)) << c.file;
        EXPECT_NE(text.find(c.contains), std::string::npos) << c.file;
    }
    // -s 0 brings in one-less; ascending puts it before exact, and exact before big.bin.
    const Result sorted = Shell(kCli + " -q -s 0 --sort size --ascending --export " +
                                Quote(out / "s.txt") + " " + Quote(root));
    const std::string s = Slurp(out / "s.txt");
    EXPECT_LT(s.find("/one-less\r\n"), s.find("/exact\r\n"));
    EXPECT_LT(s.find("/exact\r\n"), s.find("/open/big.bin\r\n"));

    // No export file can be made under /proc: exit code 1 and a German message holding "Datei".
    const Result failed = Shell(kCli + " -q --lang de --export /proc/x.txt " + Quote(root));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("Datei"), std::string::npos) << failed.err;
    fs::remove_all(out);
}

// Root exporting to a name in a sticky, world-writable folder: another user's link there (to a
// file of root's, or dangling) and another user's file are refused with exit code 1 and a
// message naming them, and nothing is written; root's own link there and a link in root's own
// folder still lead to their file.
TEST_F(CliTree, exportRefusesAnotherUsersLinksInASharedFolder) {
    // OtherUser gives a second user's id, or nothing, and then the test is skipped.
    const std::optional<uid_t> other = OtherUser();
    if (!other) {
        GTEST_SKIP() << "needs root and useradd to make a second user that plants links";
    }
    const fs::path own = root.parent_path() / ("brontelix-cli-own-" + std::to_string(getpid()));
    // mkdtemp replaces the X's with a unique suffix in place.
    std::string sharedName = (fs::temp_directory_path() / "brontelix-shared-XXXXXX").string();
    ASSERT_NE(::mkdtemp(sharedName.data()), nullptr);
    const fs::path shared = sharedName;
    // Sticky and writable by all, as a shared temporary folder is.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_directories(own);
    const std::string kept = "root's own file";
    // Each case gives the export path, where a link there points, whether the link or file belongs
    // to the other user, whether the export must be refused, and which file must get the list or
    // stay as it was.
    struct Case {
        const char* name;
        fs::path link;   // exported to
        fs::path points; // where the link leads; empty: a plain file
        bool byOther;
        bool refused;
        fs::path written; // the file that gets the list, or that must stay as it was
    } cases[] = {
        {"another user's link to root's file", shared / "a.txt", own / "victim.txt", true, true,
         own / "victim.txt"},
        {"another user's dangling link", shared / "b.txt", own / "made.txt", true, true,
         own / "made.txt"},
        {"another user's file", shared / "c.txt", {}, true, true, shared / "c.txt"},
        {"root's own link there", shared / "d.txt", own / "mine-d.txt", false, false,
         own / "mine-d.txt"},
        {"a link in root's own folder", own / "e.txt", own / "mine-e.txt", true, false,
         own / "mine-e.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No target: a plain file with the kept text stands at the export path.
        if (c.points.empty()) {
            std::ofstream(c.link) << kept;
        } else {
            // made.txt is the dangling link's target and is not created; every other target starts
            // with the kept text.
            if (c.points.filename() != "made.txt") {
                std::ofstream(c.points) << kept;
            }
            fs::create_symlink(c.points, c.link);
        }
        if (c.byOther) {
            // lchown changes the owner of the link itself, not of its target; -1 keeps the group.
            ASSERT_EQ(::lchown(c.link.c_str(), *other, static_cast<gid_t>(-1)), 0);
        }
        const Result r =
            Shell(kCli + " -q -s 0.5 --export " + Quote(c.link) + " " + Quote(root / "open"));
        if (c.refused) {
            EXPECT_EQ(r.exitCode, 1);
            // The message names the export path followed by a colon.
            EXPECT_NE(r.err.find(c.link.string() + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("another user"), std::string::npos) << r.err;
            // A refused export touches nothing: the dangling link's target still does not exist,
            // and any other file keeps its text.
            if (c.points.filename() == "made.txt") {
                EXPECT_FALSE(fs::exists(c.written));
            } else {
                EXPECT_EQ(Slurp(c.written), kept);
            }
        } else {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // An accepted export reaches the file the link leads to.
            EXPECT_NE(Slurp(c.written).find("/open/big.bin"), std::string::npos);
        }
        // The link itself is never replaced by a file, whether the export was refused or not.
        EXPECT_TRUE(c.points.empty() || fs::is_symlink(c.link));
    }
    fs::remove_all(shared);
    fs::remove_all(own);
}

TEST(TerminalText, progressLineFitsOneRow) {
    // One column per character in the first two words, two per character in the third, and one for
    // a byte that is not UTF-8.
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
        // FitLine keeps `head` and cuts the middle of the tail to "...": in the second case 2
        // columns of head and 18 of tail, "/home" + "..." + "y/film.mkv" being 5 + 3 + 10; when
        // the head alone is wider than asked, as "Files: 1234567890  " is at 12, the tail is
        // dropped and the line stays wider, hence the max below.
        const std::string line = FitLine(c.head, c.tail, c.columns);
        EXPECT_EQ(line, c.expected) << c.tail;
        EXPECT_LE(DisplayColumns(line), std::max(c.columns, DisplayColumns(c.head))) << c.tail;
    }
}

TEST(CliArguments, parsedIntoTypedValues) {
    struct Case {
        std::vector<std::string> args;
        std::string error; // empty: parsed
        std::function<bool(const CliOptions&)> expect;
    } cases[] = {
        {{"/tmp"},
         "",
         [](const CliOptions& o) {
             // With only a folder given: minimum size text "100", no sort or export format, UTF-8,
             // list printing, no language and no excludes.
             return o.folder == "/tmp" && o.minSizeText == "100" && !o.sortKey && !o.format &&
                    o.encoding == ExportEncoding::Utf8 && !o.lang && o.print == PrintFormat::List &&
                    !o.oneFileSystem && o.excludes.empty();
         }},
        {{"-xq", "--exclude", "cache", "--exclude=build/", "--exclude", "*.o", "d"},
         "",
         [](const CliOptions& o) {
             // -xq bundles -x and -q; --exclude works both as two words and with "=", and the
             // patterns keep their order.
             return o.oneFileSystem && o.quiet && o.folder == "d" &&
                    o.excludes == std::vector<std::string>{"cache", "build/", "*.o"};
         }},
        {{"--sort", "modified", "--ascending", "d"},
         "",
         [](const CliOptions& o) { return o.sortKey == SortByLastWriteDate && o.ascending; }},
        {{"--print=null", "--format", "htm", "--encoding=utf16le", "d"},
         "",
         [](const CliOptions& o) {
             // A value may also follow "=" in the same word.
             return o.print == PrintFormat::Null && o.format == ExportFormat::Htm &&
                    o.encoding == ExportEncoding::Utf16le;
         }},
        {{"--created", "week", "--accessed", "earlier", "d"},
         "",
         [](const CliOptions& o) {
             const DateFilterSettings& f = o.dateFilters;
             // Only the periods asked for are compared: --modified was not given, so
             // CompareModified stays off.
             return f.CompareCreated && f.CreatedPeriod == PeriodThisWeek && !f.CompareModified &&
                    f.CompareAccessed && f.AccessedPeriod == PeriodEarlier;
         }},
        {{"-qna", "-j", "3", "-s", "-1", "d"},
         "",
         [](const CliOptions& o) {
             // -s -1 parses: the text is kept as given and only refused later, as "Invalid data"
             // in errorsAndExitCodes.
             return o.quiet && o.noSubfolders && o.analyze && o.jobs == 3 && o.minSizeText == "-1";
         }},
        {{"--lang", "de_AT", "-s", "0,5", "d"},
         "",
         [](const CliOptions& o) { return o.lang == LangGerman && o.minSizeText == "0,5"; }},
        {{"-q", "--", "-n"},
         "",
         [](const CliOptions& o) { return o.folder == "-n" && !o.noSubfolders; }},
        {{""}, "FOLDER is empty", nullptr},
        {{}, "no FOLDER given", nullptr},
        {{"a", "b"}, "more than one FOLDER given", nullptr},
        {{"--lang", "", "d"}, "unknown language ", nullptr},
        {{"--bogus", "d"}, "unknown option --bogus", nullptr},
        {{"-j", "257", "d"}, "option --jobs needs a number of threads from 1 to 256", nullptr},
        {{"-j", "2x", "d"}, "option --jobs needs a number of threads from 1 to 256", nullptr},
        {{"--sort", "name", "d"},
         "option --sort takes size, created, accessed, modified or type",
         nullptr},
        {{"--created", "someday", "d"},
         "option --created takes today, yesterday, week, month, year or earlier",
         nullptr},
        {{"--encoding", "utf16", "d"}, "option --encoding takes utf8 or utf16le", nullptr},
        {{"--export", "", "d"}, "option --export needs a file", nullptr},
        {{"d", "--print"}, "option --print needs a value", nullptr},
        {{"d", "--exclude"}, "option --exclude needs a value", nullptr},
        {{"--one-file-system=1", "d"}, "option --one-file-system takes no value", nullptr},
        {{"--quiet=x", "d"}, "option --quiet takes no value", nullptr},
    };
    // Arguments are shown in brackets so an empty one is visible in a failure.
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) {
            shown += "[" + a + "]";
        }
        const CliParse p = ParseCliArguments(c.args);
        // None of these asks for help; the last line shows --help wins even after other options.
        EXPECT_FALSE(p.help) << shown;
        if (c.error.empty()) {
            ASSERT_TRUE(p.options.has_value()) << shown << ": " << p.error;
            EXPECT_TRUE(c.expect(*p.options)) << shown;
        } else {
            EXPECT_FALSE(p.options.has_value()) << shown;
            EXPECT_EQ(p.error, c.error) << shown;
        }
    }
    EXPECT_TRUE(ParseCliArguments({"-s", "1", "--help"}).help);
}

TEST(Cli, helpDocumentsTheExitCodesAndMatchesTheReadme) {
    const Result r = Shell(kCli + " --help");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // The help must say what exit codes 1, 2 and 130 mean.
    EXPECT_NE(r.out.find("1 the folder cannot be opened, the output cannot be written\nor the "
                         "export fails; 2 bad arguments; 130 interrupted"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("(with --sort, all at the end)"), std::string::npos) << r.out;
    // The README shows the options as --help prints them.
    const std::string readme = Slurp(fs::path(BRONTELIX_TEST_DATA) / ".." / ".." / "README.md");
    const std::size_t start = readme.find("```\nbrontelix-cli [OPTIONS] FOLDER\n");
    ASSERT_NE(start, std::string::npos);
    // start + 4 skips the opening fence and its line feed; the block runs to the closing fence and
    // must equal the help up to "FOLDER's files" once "Usage: " is put before it.
    const std::string block = readme.substr(start + 4, readme.find("```", start + 4) - start - 4);
    EXPECT_EQ("Usage: " + block, r.out.substr(0, r.out.find("FOLDER's files")));
}

TEST(TerminalText, controlCharactersAreWrittenOut) {
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"/home/u/Vid\xC3\xA9os/\xE3\x83\x87", "/home/u/Vid\xC3\xA9os/\xE3\x83\x87"},
        {"a\\b", "a\\b"},
        {"\x1B]0;TITLE\a\x1B[2J", "\\x1b]0;TITLE\\x07\\x1b[2J"},
        {"new\nline\ttab\rret", "new\\nline\\ttab\\rret"},
        {std::string("nul\0", 4) + "\x7F", "nul\\x00\\x7f"},
        {"utf8 csi \xC2\x9B"
         "2J, nel \xC2\x85, nbsp \xC2\xA0",
         "utf8 csi \\u009b2J, nel \\u0085, nbsp \xC2\xA0"},
        {"raw csi \x9B"
         "2J, latin1 caf\xE9",
         "raw csi \\x9b2J, latin1 caf\\xe9"},
        {"overlong esc \xC0\x9B, surrogate \xED\xA0\x80, cut \xE3\x83",
         "overlong esc \\xc0\\x9b, surrogate \\xed\\xa0\\x80, cut \\xe3\\x83"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TerminalSafe(c.text), c.shown) << c.shown;
    }
    // The progress line carries the folder being read.
    const std::string line = ProgressLine("Files: 1  ", "/t/\x1B]0;TITLE\a\x1B[2J/\xC2\x9B", 80);
    // The line begins with a carriage return and an erase-to-end-of-line sequence, then the head
    // and the escaped tail.
    EXPECT_EQ(line, "\r\x1B[KFiles: 1  /t/\\x1b]0;TITLE\\x07\\x1b[2J/\\u009b");
    // Forty escape bytes become text and are shortened; the one raw escape left is the line's own
    // erase sequence.
    const std::string shortened = ProgressLine("F ", std::string(40, '\x1B'), 20);
    EXPECT_EQ(std::count(shortened.begin(), shortened.end(), '\x1B'), 1) << shortened; // ours
}

TEST(Cli, messagesShowControlCharactersWrittenOut) {
    // Terminal control bytes that must reach standard error only as escaped text, whether they
    // come in a folder, an option or a language name.
    const std::string hostile = "\x1B]0;TITLE\a\x1B[2J\xC2\x9B\x9B";
    struct Case {
        std::string args;
        int exitCode;
        std::string shown;
    } cases[] = {
        {Quote("/nonexistent/" + hostile), 1,
         "/nonexistent/\\x1b]0;TITLE\\x07\\x1b[2J\\u009b\\x9b ("},
        {Quote("--" + hostile) + " /tmp", 2, "unknown option --\\x1b]0;TITLE"},
        {"--lang " + Quote(hostile) + " /tmp", 2, "unknown language \\x1b]0;TITLE"},
    };
    for (const Case& c : cases) {
        const Result r = Shell(kCli + " " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.shown;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        // Every byte of standard error must be a line feed or at least 0x20 and neither 0x7F nor
        // 0x9B; other high bytes may pass as parts of UTF-8.
        for (std::size_t i = 0; i < r.err.size(); ++i) {
            const auto b = static_cast<unsigned char>(r.err[i]);
            EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7F && b != 0x9B))
                << c.shown << " at " << i;
        }
    }
}

TEST_F(CliTree, outputThatCannotBeWrittenFailsTheRun) {
    const fs::path errFile = root.parent_path() / ("brontelix-cli-err-" + std::to_string(getpid()));
    const std::vector<std::string> listing = {"-s", "0", root.string()};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<int()> openOut; // -1: closed
        int error;                    // the errno the message names
    } cases[] = {
        {"a full device", listing, [] { return open("/dev/full", O_WRONLY); }, ENOSPC},
        {"a closed stdout", listing, [] { return -1; }, EBADF},
        {"a pipe nobody reads any more", listing,
         [] {
             int p[2];
             EXPECT_EQ(pipe(p), 0);
             close(p[0]);
             return p[1];
         },
         EPIPE},
        {"--help on a full device", {"--help"}, [] { return open("/dev/full", O_WRONLY); }, ENOSPC},
        {"sorted, on a full device",
         {"--sort", "size", "-s", "0", root.string()},
         [] { return open("/dev/full", O_WRONLY); },
         ENOSPC},
    };
    // Standard output per case: /dev/full fails with ENOSPC, a closed descriptor with EBADF, and a
    // pipe whose read end is closed with EPIPE, as SpawnCli ignores SIGPIPE.
    for (const Case& c : cases) {
        // A new descriptor per case, closed again in the parent after the run.
        const int out = c.openOut();
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int exitCode = ExitCodeOf(SpawnCli(c.args, out, err));
        close(err);
        if (out >= 0) {
            close(out);
        }
        // Any write error ends the run with 1 and this one message, with no summary after it.
        EXPECT_EQ(exitCode, 1) << c.name;
        // The message only: no summary of a listing that did not arrive.
        EXPECT_EQ(Slurp(errFile),
                  std::string("brontelix-cli: write error: ") + std::strerror(c.error) + "\n")
            << c.name;
    }
    // The summary is checked as well: it is the answer to a quiet-less run.
    const int devNull = open("/dev/null", O_WRONLY);
    const int full = open("/dev/full", O_WRONLY);
    EXPECT_EQ(ExitCodeOf(SpawnCli(listing, devNull, full)), 1);
    close(devNull);
    close(full);
    fs::remove(errFile);
}

TEST(Cli, interruptEndsARunWhoseOutputNobodyReads) {
    const fs::path root =
        fs::temp_directory_path() / ("brontelix-stall-" + std::to_string(getpid()));
    fs::create_directories(root);
    // Far more than the one page the pipe below holds, in every batch the walk hands over.
    for (int i = 0; i < 500; ++i) {
        // 500 names of more than 150 bytes each.
        std::ofstream(root / (std::string(150, 'n') + "-" + std::to_string(i)));
    }
    const fs::path errFile = root.string() + ".err";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // F_SETPIPE_SZ is Linux's; the pipe is cut to 4096 bytes.
    ASSERT_EQ(fcntl(out[1], F_SETPIPE_SZ, 4096), 4096);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = SpawnCli({"-s", "0", "-j", "1", root.string()}, out[1], err);
    close(out[1]);
    close(err);
    // The first bytes show that the handler is in place and that the run has more to write
    // than the pipe takes; from here on nobody reads.
    pollfd p{out[0], POLLIN, 0};
    // poll waits up to a minute for the first bytes; after the signal nothing reads the pipe
    // again.
    ASSERT_EQ(poll(&p, 1, 60000), 1);
    kill(pid, SIGINT);
    // -2 means the program was still running a minute after SIGINT and was killed.
    const int exitCode = ExitCodeWithin(pid);
    close(out[0]);
    const std::string errText = Slurp(errFile);
    // Cleanup comes before the checks, so a failure leaves no files behind.
    fs::remove_all(root);
    fs::remove(errFile);
    EXPECT_EQ(exitCode, 130) << "-2: still blocked on the pipe after the interrupt";
    // The summary still reaches standard error after the interrupt.
    EXPECT_NE(errText.find("Files: "), std::string::npos) << errText;
    EXPECT_NE(errText.find("Total size: "), std::string::npos) << errText;
}

TEST_F(CliTree, sortedListingComesInOrderWithEveryFile) {
    // Records that start "SIZE<TAB>": one name holds a line feed, its second line does not.
    auto records = [](const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            // A record line starts with digits and a TAB; the second line of the name with a line
            // feed has no tab, so it is skipped.
            const auto tab = line.find('\t');
            if (tab != std::string::npos && tab > 0 &&
                std::all_of(line.begin(), line.begin() + static_cast<long>(tab), ::isdigit)) {
                lines.push_back(line);
            }
        }
        return lines;
    };
    auto sizes = [](const std::vector<std::string>& lines) {
        std::vector<long long> s;
        for (const std::string& l : lines) {
            s.push_back(std::stoll(l.substr(0, l.find('\t'))));
        }
        return s;
    };
    const Result found = Shell(kCli + " -q -s 0 " + Quote(root));
    ASSERT_EQ(found.exitCode, 0);
    // The unsorted listing, sorted as text: the set each sorted listing must hold.
    auto all = records(found.out);
    std::sort(all.begin(), all.end());
    // -s 0 lets every regular file in, one-less included.
    ASSERT_GE(all.size(), 8u);
    for (const bool ascending : {false, true}) {
        const Result r = Shell(kCli + " -q -s 0 --sort size" + (ascending ? " --ascending " : " ") +
                               Quote(root));
        EXPECT_EQ(r.exitCode, 0);
        const auto listed = records(r.out);
        const auto s = sizes(listed);
        // Descending order is checked by reading the sizes backwards.
        EXPECT_TRUE(ascending ? std::is_sorted(s.begin(), s.end())
                              : std::is_sorted(s.rbegin(), s.rend()))
            << r.out;
        auto same = listed;
        std::sort(same.begin(), same.end());
        // No file lost or repeated by the sort.
        EXPECT_EQ(same, all);
    }
}

TEST(CliLocale, minimumSizeIgnoresTheNumericLocale) {
    const CommaLocale& german = GermanLocale();
    bool commaNumbers = false;
    if (german.available) {
        if (!german.locpath.empty()) {
            // LOCPATH is needed only for a compiled locale and is unset after setlocale, so later
            // children do not inherit it.
            setenv("LOCPATH", german.locpath.c_str(), 1);
        }
        // The process's numeric locale is set to the comma locale to show that parsing does not
        // depend on it.
        commaNumbers = std::setlocale(LC_NUMERIC, german.name.c_str()) != nullptr &&
                       std::string(std::localeconv()->decimal_point) == ",";
        unsetenv("LOCPATH");
    }
    // The comma reaches the parser only as this Locale's decimal separator.
    Locale comma;
    comma.decimalSeparator = ",";
    struct Case {
        std::string text;
        std::optional<std::int64_t> bytes;
    } cases[] = {
        {"0,5", 524288},
        {"0.5", 524288},
        {"+1,25", 1310720},
        {"-0,5", std::nullopt}, // negative: invalid
        {"-0,0", 0},
        {"2,5e1", 25 * 1048576LL},
        {"1e400", INT64_MAX}, // beyond a double: saturates as beyond 64 bits does
        {"-1e400", std::nullopt},
        {"1e-400", 0},
        {"1" + std::string(400, '0'), INT64_MAX},
        {"0," + std::string(400, '0') + "1", 0},
        {"0,5,5", std::nullopt},
    };
    for (const Case& c : cases) {
        // Worked: "0,5" is 0.5 MiB = 524288 bytes; "+1,25" is 1.25 × 1048576 = 1310720; "2,5e1" is
        // 25 MiB; values past a double's range or past 64 bits give INT64_MAX, one too small for a
        // double gives 0, and negatives other than zero, or a second separator, are refused.
        EXPECT_EQ(MinSizeBytesFromText(c.text, comma), c.bytes) << c.text;
    }
    // Back to the C locale for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
    // The cases have run either way; the skip reports that the process locale never had a comma.
    if (!commaNumbers) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale (the \"locales\" package has its sources)";
    }
}

TEST_F(CliTree, decimalSizeUnderACommaLocale) {
    const CommaLocale& german = GermanLocale();
    if (!german.available) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale (the \"locales\" package has its sources)";
    }
    for (const char* size : {"0,5", "0.5"}) {
        // "0,5" and "0.5" both mean 524288 bytes: exact is listed, one-less is not.
        const Result r =
            Shell(german.env() + kCli + " -q -s " + size + " --print null " + Quote(root));
        EXPECT_EQ(r.exitCode, 0) << size << r.err;
        const auto listed = SplitNul(r.out);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), root.string() + "/one-less"), 0) << size;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), root.string() + "/exact"), 1) << size;
    }
}

// Names that break naive readers, each with the valid UTF-8 text JSON and CSV give for it.
TEST(CliRecords, hostileNamesReadBackByJsonAndCsvParsers) {
    // The replacement character's UTF-8 bytes, which the JSON and CSV texts hold in place of each
    // byte that is not valid UTF-8, as the table shows.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Name {
        std::string raw;
        std::string text;
    } names[] = {
        {"say \"cheese\"", "say \"cheese\""},
        {"back\\slash\\", "back\\slash\\"},
        {"new\nline", "new\nline"},
        {"tab\there", "tab\there"},
        {"cr\rlf\r\n", "cr\rlf\r\n"},
        {"ctl \x01\x1B[2J\x7F", "ctl \x01\x1B[2J\x7F"},
        {"c1 \xC2\x85\xC2\x9B, ls \xE2\x80\xA8", "c1 \xC2\x85\xC2\x9B, ls \xE2\x80\xA8"},
        {"comma, \"and\" quote", "comma, \"and\" quote"},
        {"\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE \xF0\x9D\x84\x9E",
         "\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE \xF0\x9D\x84\x9E"},
        {"latin1 caf\xE9", "latin1 caf" + fffd},
        {"cut \xE3\x83", "cut " + fffd + fffd},
        {"raw csi \x9B"
         "2J",
         "raw csi " + fffd + "2J"},
        {"=1+1", "=1+1"},
    };
    const fs::path root =
        fs::temp_directory_path() / ("brontelix-hostile-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // Modified in summer, read in winter: the offsets differ.
    std::tm summer{};
    // tm_mon counts from 0 and tm_year from 1900; timegm reads the fields as UTC.
    summer.tm_year = 126;
    summer.tm_mon = 6;
    summer.tm_mday = 1;
    summer.tm_hour = 12;
    std::tm winter{};
    winter.tm_year = 126;
    winter.tm_mday = 15;
    winter.tm_hour = 7;
    winter.tm_min = 1;
    winter.tm_sec = 2;
    // Access time first, then modification time, as utimensat takes them.
    const timespec times[2] = {{timegm(&winter), 0}, {timegm(&summer), 0}};
    std::map<std::string, std::size_t> byText;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const fs::path p = root / names[i].raw;
        std::ofstream(p).close();
        // Sizes 1000 + i tell the files apart and give a size sort the table's order.
        fs::resize_file(p, 1000 + i);
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << names[i].text;
        // Maps each expected text to its index, so records can be found in whatever order they
        // come.
        byText[names[i].text] = i;
    }
    // A fixed zone one hour ahead of UTC with summer time, so the offsets do not depend on the
    // machine: 12:00 UTC in summer shows as 14:00+02:00, 07:01:02 UTC in winter as 08:01:02+01:00.
    const std::string zone = "TZ='CET-1CEST,M3.5.0,M10.5.0/3' ";
    const fs::path saved = root.string() + ".out";

    // Once unsorted and once with -a and an ascending size sort; risk is null only in the run
    // without -a.
    for (const std::string& order : {std::string(), std::string(" -a --sort size --ascending")}) {
        const Result r = Shell(zone + kCli + " -q -s 0 --print json" + order + " " + Quote(root));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ofstream(saved, std::ios::binary) << r.out;
        // Python also checks the keys, their order and the UTF-8; each record comes back as nine
        // fields.
        const auto records = ReadWithPython("json", saved);
        ASSERT_EQ(records.size(), std::size(names)) << order;
        std::vector<std::size_t> seen;
        for (const auto& record : records) {
            ASSERT_EQ(record.size(), 9u);
            // min keeps substr from throwing on a path shorter than the root.
            const std::string text =
                record[0].substr(std::min(record[0].size(), root.string().size() + 1));
            ASSERT_TRUE(byText.contains(text)) << record[0];
            const std::size_t i = byText[text];
            seen.push_back(i);
            const Name& n = names[i];
            EXPECT_EQ(record[0], root.string() + "/" + n.text);
            // The exact bytes: decoded from path_bytes when given, else the path's own UTF-8.
            EXPECT_EQ(record[1], root.string() + "/" + n.raw) << n.text;
            // Python prints its booleans as True and False; path_bytes is given only for names
            // whose text differs from their bytes.
            EXPECT_EQ(record[8], n.raw == n.text ? "False" : "True") << n.text; // path_bytes given
            EXPECT_EQ(record[2], std::to_string(1000 + i));
            EXPECT_EQ(record[3], "unclassified");
            EXPECT_EQ(record[4] == "null", order.empty()) << record[4];
            // Created is the creation time, which utimensat does not set, so only its length
            // (date, time and offset) and its offset are checked.
            EXPECT_EQ(record[5].size(), 25u) << record[5]; // created: now, in winter
            EXPECT_TRUE(record[5].ends_with("+01:00")) << record[5];
            EXPECT_EQ(record[6], "2026-07-01T14:00:00+02:00");
            EXPECT_EQ(record[7], "2026-01-15T08:01:02+01:00");
        }
        if (!order.empty()) {
            // Index order is size order, so an ascending size sort gives the indexes in order.
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "sorted by size";
        }
    }

    for (const bool nameOnly : {false, true}) {
        // A CSV of full paths and one of names only.
        const fs::path csv = root.string() + (nameOnly ? "-names.csv" : "-paths.csv");
        const Result r = Shell(zone + kCli + " -q -s 0 --export " + Quote(csv) +
                               (nameOnly ? " --name-only " : " ") + Quote(root));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto rows = ReadWithPython("csv", csv);
        fs::remove(csv);
        // The header row plus one row per name.
        ASSERT_EQ(rows.size(), std::size(names) + 1);
        EXPECT_EQ(rows[0], (std::vector<std::string>{"path", "size", "type", "risk", "created",
                                                     "modified", "accessed"}));
        std::vector<std::size_t> seen;
        for (std::size_t k = 1; k < rows.size(); ++k) {
            const auto& row = rows[k];
            ASSERT_EQ(row.size(), 7u);
            std::string text = row[0];
            if (nameOnly) {
                // A name that a spreadsheet would run as a formula comes with a leading "'".
                EXPECT_NE(text, "=1+1");
                // Under --name-only the name that starts with "=" comes with a leading apostrophe,
                // stripped here before the lookup; full paths start with the root, as the assert
                // checks.
                text = text == "'=1+1" ? "=1+1" : text;
            } else {
                ASSERT_TRUE(text.starts_with(root.string() + "/")) << text;
                text = text.substr(root.string().size() + 1);
            }
            ASSERT_TRUE(byText.contains(text)) << row[0];
            const std::size_t i = byText[text];
            seen.push_back(i);
            EXPECT_EQ(row[1], std::to_string(1000 + i));
            EXPECT_EQ(row[2], "unclassified");
            // Without -a the risk field is empty.
            EXPECT_EQ(row[3], "");
            EXPECT_EQ(row[5], "2026-07-01T14:00:00+02:00");
            EXPECT_EQ(row[6], "2026-01-15T08:01:02+01:00");
        }
        std::sort(seen.begin(), seen.end());
        // Sorted indexes with no equal neighbours: each name once, and the row count above makes
        // it every name.
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "each name once";
    }
    fs::remove(saved);
    fs::remove_all(root);
}

// --summary: after the files, each type class's count and bytes, largest first, as TAB-separated
// lines or, with --print json, as objects of their own; --map-size sizes the SVG map.
TEST_F(CliTree, summaryTotalsEachTypeClassLargestFirst) {
    // Sums over the eight files of 0.5 MiB or more, hidden-from-nobody included as this run is not
    // as nobody: 1048576 + 700000 + 900000 = 2648576 for the three .bin files, 2 × 800000 for the
    // two videos, exact and its hard link 2 × 524288, deep file.iso 600000.
    const std::string totals[][3] = {{"executable", "3", "2648576"},
                                     {"video", "2", "1600000"},
                                     {"unclassified", "2", "1048576"},
                                     {"disc_image", "1", "600000"}};
    std::string text;
    std::string json;
    for (const auto& [type, count, bytes] : totals) {
        text += type + "\t" + count + "\t" + bytes + "\n";
        json += "{\"summary\":{\"type\":\"" + type + "\",\"count\":" + count +
                ",\"bytes\":" + bytes + "}}\n";
    }
    // Eight files plus one line feed for the name that holds one, then 4 summary lines; JSON
    // escapes that line feed, so 8 + 4.
    const struct {
        const char* options;
        std::string want;
        int lines; // a name holds a line feed, escaped in JSON
    } cases[] = {{"--summary", text, 9 + 4},
                 {"--summary --sort size", text, 9 + 4},
                 {"--print json --summary", json, 8 + 4}};
    for (const auto& c : cases) {
        const Result r = Shell(kCli + " -q -s 0.5 " + c.options + " " + Quote(root));
        EXPECT_EQ(r.exitCode, 0) << c.options << ": " << r.err;
        EXPECT_TRUE(r.out.ends_with(c.want)) << c.options << ":\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.lines) << c.options;
    }
    const Result plain = Shell(kCli + " -q -s 0.5 " + Quote(root));
    // The per-type lines appear only with --summary.
    EXPECT_EQ(plain.out.find("executable\t"), std::string::npos) << "only when asked for";

    const fs::path map = root.string() + "-map.svg";
    // -e names an SVG export whose width and height --map-size sets.
    const Result svg =
        Shell(kCli + " -q -s 0.5 --map-size 300x200 -e " + Quote(map.string()) + " " + Quote(root));
    EXPECT_EQ(svg.exitCode, 0) << svg.err;
    EXPECT_NE(Slurp(map).find("width=\"300\" height=\"200\""), std::string::npos);
    fs::remove(map);
    // Zero, a missing or extra part, a width too large and a sign are each refused with 2.
    for (const char* bad : {"0x200", "300", "300x", "x200", "300x200x1", "100001x5", "-3x4"}) {
        const Result r = Shell(kCli + " --map-size " + Quote(bad) + " " + Quote(root));
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("option --map-size takes WIDTHxHEIGHT"), std::string::npos)
            << bad << ": " << r.err;
    }
}
