// brontelix-cli --duplicates as a script reads it: the groups in each print format, the search's
// filters, the summary, and what it will not go with.

#include "CliRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

CliRun Cli(const std::string& args) {
    const std::string base =
        (fs::temp_directory_path() / ("brontelix-cli-dupes-" + std::to_string(getpid()))).string();
    const int status = std::system(
        ("LC_ALL=C " + kCli + " " + args + " >" + base + ".out 2>" + base + ".err </dev/null")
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

TEST_F(CliDuplicates, theSummaryCountsGroupsAndTheSpaceOfTheCopies) {
    const CliRun r = Cli("-s 0.25 --duplicates '" + root.string() + "'");
    EXPECT_EQ(r.exitCode, 0);
    // 3 files of 300000 bytes (a and c are one) and 2 of 400000.
    EXPECT_NE(r.err.find("duplicate groups: 2\ncopies take: 1000000 bytes\n"), std::string::npos)
        << r.err;
    // Each file of a group read once whole after its ends, the near copy only at its ends.
    EXPECT_NE(r.err.find("read: " + std::to_string(6 * 32768 + 3 * 300000 + 2 * 400000) + " bytes"),
              std::string::npos)
        << r.err;
}

TEST_F(CliDuplicates, optionsThatWorkOnTheListAreRefused) {
    for (const char* other : {"--sort size", "--summary", "--export /dev/null"}) {
        const CliRun r = Cli(std::string(other) + " --duplicates '" + root.string() + "'");
        EXPECT_EQ(r.exitCode, 2) << other;
        EXPECT_TRUE(r.out.empty()) << other;
    }
}

} // namespace
