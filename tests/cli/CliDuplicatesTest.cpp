// brontelix-cli --duplicates as a script reads it: the groups in each print format, the search's
// filters, the summary, and what it will not go with.

#include "CliRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kCli = BRONTELIX_CLI;

// `prefix` runs the program through another (setpriv ...).
CliRun Cli(const std::string& args, const std::string& prefix = "") {
    const std::string base =
        (fs::temp_directory_path() / ("brontelix-cli-dupes-" + std::to_string(getpid()))).string();
    const int status = std::system(("LC_ALL=C " + prefix + kCli + " " + args + " >" + base +
                                    ".out 2>" + base + ".err </dev/null")
                                       .c_str());
    CliRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(base + ".out");
    r.err = Slurp(base + ".err");
    fs::remove(base + ".out");
    fs::remove(base + ".err");
    return r;
}

std::string Bytes(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761U + 7;
    for (char& c : s) {
        x = x * 1664525U + 1013904223U;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

using Groups = std::vector<std::set<std::string>>; // in the order printed

// Groups from `text`: records ended by `end`, groups ended by an empty record.
Groups Split(const std::string& text, char end, std::size_t skipTo) {
    Groups groups(1);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t stop = text.find(end, at);
        const std::string record = text.substr(at, stop - at);
        at = stop + 1;
        if (record.empty()) {
            groups.emplace_back();
        } else {
            groups.back().insert(record.substr(skipTo == 0 ? 0 : record.find('\t') + 1));
        }
    }
    if (groups.back().empty()) {
        groups.pop_back();
    }
    return groups;
}

class CliDuplicates : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("brontelix-cli-dupes-tree-" + std::to_string(getpid()));
        fs::remove_all(root);
        Write(root / "a", Bytes(300000, 1));
        Write(root / "s" / "b", Bytes(300000, 1));
        fs::create_hard_link(root / "a", root / "c");
        Write(root / "s" / "t" / "line\nfeed", Bytes(300000, 1));
        Write(root / "big1", Bytes(400000, 2));
        Write(root / "s" / "big2", Bytes(400000, 2));
        Write(root / "last", Bytes(400000, 2).substr(0, 399999) + "x");
        Write(root / "small1", Bytes(100000, 3)); // below the minimum size
        Write(root / "small2", Bytes(100000, 3));
    }
    void TearDown() override { fs::remove_all(root); }
    std::string path(const std::string& name) const { return (root / name).string(); }
    fs::path root;
};

TEST_F(CliDuplicates, eachPrintFormatGivesTheGroupsMostSpaceFirst) {
    const Groups expected = {
        {path("a"), path("c"), path("s/b"), path("s/t/line\nfeed")},
        {path("big1"), path("s/big2")},
    };
    const std::string common = "-q -s 0.25 --duplicates '" + root.string() + "'";

    const CliRun null = Cli("--print null " + common);
    EXPECT_EQ(null.exitCode, 0) << null.err;
    EXPECT_EQ(Split(null.out, '\0', 0), expected);
    EXPECT_TRUE(null.out.ends_with(std::string("\0\0", 2)));

    const CliRun list = Cli(common);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("300000\t" + path("s/b") + "\n"), std::string::npos);
    EXPECT_NE(list.out.find("\n\n400000\t"), std::string::npos) << list.out;
    EXPECT_TRUE(list.out.ends_with("\n\n"));
    EXPECT_EQ(list.out.find("small"), std::string::npos);
    EXPECT_EQ(list.out.find("last"), std::string::npos);

    const CliRun json = Cli("--print json " + common);
    EXPECT_EQ(json.exitCode, 0) << json.err;
    std::vector<std::string> lines;
    std::istringstream in(json.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 6U) << json.out;
    for (const std::string& line : lines) {
        const bool first = line.find("\"size\":300000,") != std::string::npos;
        EXPECT_NE(line.find(first ? ",\"group\":1" : ",\"group\":2"), std::string::npos) << line;
        const bool linked = line.find("\"path\":\"" + path("a") + "\"") != std::string::npos ||
                            line.find("\"path\":\"" + path("c") + "\"") != std::string::npos;
        EXPECT_EQ(line.find(",\"hardlinks\":") != std::string::npos, linked) << line;
        EXPECT_EQ(line.find("shared_extents"), std::string::npos) << line;
        EXPECT_TRUE(line.starts_with("{\"path\":") && line.ends_with("}")) << line;
    }
    // Both names of one file carry the same number.
    std::set<std::string> numbers;
    for (const std::string& line : lines) {
        const std::size_t at = line.find(",\"hardlinks\":");
        if (at != std::string::npos) {
            numbers.insert(line.substr(at, line.find_first_of(",}", at + 1) - at));
        }
    }
    EXPECT_EQ(numbers.size(), 1U);
}

// The summary and a file that cannot be read, in the language asked for: the window's texts, the
// sizes as the walk's total shows them. The "C" locale has no thousands separator.
TEST_F(CliDuplicates, theSummaryAndProblemsSpeakTheChosenLanguage) {
    // Equal to big1 in size and content, so it is opened; nobody may read it.
    Write(root / "locked", Bytes(400000, 2));
    fs::permissions(root / "locked", fs::perms::none);
    // Root reads anything: without the capabilities that let it, it is held to the file's mode.
    const std::string asReader =
        geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search " : "";
    // 3 files of 300000 bytes (a and c are one) and 2 of 400000: copies take 2 * 300000 +
    // 400000. Each file of a group read once whole after its ends, the near copy only at its ends.
    const std::int64_t read = 6 * 32768 + 3 * 300000 + 2 * 400000;
    ASSERT_EQ(read, 1896608);
    const struct {
        const char* lang;
        const char* files;
        const char* summary;
        const char* unreadable;
    } cases[] = {
        {"en", "Files: 8\n",
         "Groups: 2, copies take 0.95 MiB (1000000 B)\n"
         "Read: 1.81 MiB (1896608 B), 1.90 per byte of copies\n",
         "Cannot be read: "},
        {"de", "Dateien: 8\n",
         "Gruppen: 2, Kopien belegen 0.95 MiB (1000000 B)\n"
         "Gelesen: 1.81 MiB (1896608 B), 1.90 je Byte der Kopien\n",
         "Nicht lesbar: "},
        {"ru", "Файлов: 8\n",
         "Групп: 2, копии занимают 0.95 МиБ (1000000 Б)\n"
         "Прочитано: 1.81 МиБ (1896608 Б), 1.90 на байт копий\n",
         "Не удаётся прочитать: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const CliRun r =
            Cli(std::string("--lang ") + c.lang + " -s 0.25 --duplicates '" + root.string() + "'",
                asReader);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(std::string(c.files)), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.summary)) << r.err;
        EXPECT_NE(r.err.find(std::string("brontelix-cli: ") + c.unreadable + path("locked") + ": " +
                             std::strerror(EACCES) + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.out.find("locked"), std::string::npos);
        EXPECT_EQ(r.err.find("left out"), std::string::npos) << r.err;
    }
}

// Nothing of equal content: no share of the reading to give, whether or not anything was read.
TEST_F(CliDuplicates, aRunWithoutCopiesSaysOnlyWhatItRead) {
    const struct {
        const char* folder;
        const char* summary;
    } cases[] = {
        {"s/t", "Groups: 0, copies take 0.00 MiB (0 B)\nRead: 0.00 MiB (0 B)\n"},
        // big1 and last differ in their last byte: their ends are read, and no more.
        {"", "Groups: 0, copies take 0.00 MiB (0 B)\nRead: 0.06 MiB (65536 B)\n"},
    };
    fs::remove(root / "s" / "big2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const CliRun r = Cli("--lang en -s 0.35 --duplicates '" + (root / c.folder).string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_TRUE(r.err.ends_with(c.summary)) << r.err;
    }
}

// Interrupted while the groups wait for a reader: 130, and the summary of what was found, in the
// language asked for.
TEST_F(CliDuplicates, anInterruptedListingStillSummarisesInTheChosenLanguage) {
    const fs::path many = root / "many";
    constexpr int kPairs = 3000; // far more listing than a pipe holds
    for (int i = 0; i < kPairs; ++i) {
        const std::string bytes = "pair " + std::to_string(100000 + i);
        Write(many / ("first-of-a-pair-" + std::to_string(i)), bytes);
        Write(many / ("second-of-a-pair-" + std::to_string(i)), bytes);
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
        setenv("LC_ALL", "C", 1);
        execl(kCli.c_str(), kCli.c_str(), "--lang", "de", "-s", "0", "--duplicates", many.c_str(),
              nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Groups are written only once all are found: the child is listing when the signal comes,
    // and blocked, as the pipe is not read meanwhile.
    char buf[4096];
    ASSERT_GT(read(out[0], buf, sizeof buf), 0);
    kill(pid, SIGINT);
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
    }
    std::string errText;
    while ((n = read(err[0], buf, sizeof buf)) > 0) {
        errText.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_NE(errText.find("Dateien: 6000\n"), std::string::npos) << errText;
    EXPECT_NE(errText.find("\nGruppen: 3000, Kopien belegen 0.03 MiB (33000 B)\nGelesen: "),
              std::string::npos)
        << errText;
    EXPECT_TRUE(errText.ends_with(" je Byte der Kopien\n")) << errText;
}

TEST_F(CliDuplicates, optionsThatWorkOnTheListAreRefused) {
    for (const char* other : {"--sort size", "--summary", "--export /dev/null"}) {
        const CliRun r = Cli(std::string(other) + " --duplicates '" + root.string() + "'");
        EXPECT_EQ(r.exitCode, 2) << other;
        EXPECT_TRUE(r.out.empty()) << other;
    }
}

} // namespace
