// brontelix-cli --input: a list read back instead of a walk, as scripts merge lists from several
// machines; a bad line stops the run before anything is written.

#include "CliRun.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes `text` as raw bytes and creates no folders, so a name with a slash needs its folder made
// first; SetUp makes tree/sub before the loop writes "sub/nested.mkv" and the other name under
// sub.
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Each test gets a folder named after the process id under the temp folder; SetUp removes whatever
// an earlier process with the same id left there, then fills tree with ten small files whose names
// JSON must escape or cannot carry as text at all.
class CliInput : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("brontelix-input-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "tree" / "sub");
        // Every kind of byte a name may hold that JSON must escape or cannot carry as text.
        const std::vector<std::string> names = {
            "plain.iso",    "new\nline",   "tab\there", "quo\"te",        "back\\slash",
            "byte\xFF.bin", "ctl\x01\x1b", "del\x7F",   "sub/nested.mkv", "sub/\xC3\xA9t\xC3\xA9"};
        // File i holds 100 + i bytes, so the ten sizes 100 to 109 all differ and a size sort has
        // only one order; -s 0 keeps every one of them.
        for (std::size_t i = 0; i < names.size(); ++i) {
            Write(m_dir / "tree" / names[i], std::string(100 + i, 'x'));
        }
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // brontelix-cli with `args` (shell words), standard input from `input` when given.
    CliRun cli(const std::string& args, const fs::path& input = {}) const {
        const std::string out = (m_dir / "out").string();
        const std::string err = (m_dir / "err").string();
        // The arguments go into a shell command unquoted, so callers quote words with spaces
        // themselves; output and errors land in fixed files in m_dir, which each call overwrites,
        // so calls must not overlap.
        std::string command = std::string(BRONTELIX_CLI) + " " + args + " >" + out + " 2>" + err;
        // Without `input` the child reads the test's own standard input.
        if (!input.empty()) {
            command += " <" + input.string();
        }
        const int status = std::system(command.c_str());
        // The exit code, or -1 when the run ended by a signal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
    }

    [[nodiscard]] std::string tree() const { return (m_dir / "tree").string(); }
    fs::path m_dir;
};

// For comparing outputs whose record order may differ; each line is one record only while the
// print format escapes line feeds, as JSON does.
std::vector<std::string> SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(CliInput, listReadBackPrintsTheSameLinesWithAndWithoutHost) {
    // Once without a host and once with one whose name holds non-ASCII bytes and a space,
    // single-quoted for the shell; reading the list back must give either form byte for byte.
    for (const std::string& host : std::vector<std::string>{"", " --host 'h\xC3\xA9 1'"}) {
        const CliRun walk = cli("-q -s 0 --print json" + host + " " + tree());
        ASSERT_EQ(walk.exitCode, 0) << walk.err;
        // Ten lines for ten files: the name with a line feed stays on one line in JSON.
        ASSERT_EQ(SortedLines(walk.out).size(), 10U);
        Write(m_dir / "list.json", walk.out);
        const CliRun fromFile =
            cli("-q -s 0 --print json --input " + (m_dir / "list.json").string());
        EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
        EXPECT_EQ(fromFile.out, walk.out) << host; // in the list's order, byte for byte
        // "-" reads the list from standard input, which cli feeds from the same file.
        const CliRun fromStdin = cli("-q -s 0 --print json --input -", m_dir / "list.json");
        EXPECT_EQ(fromStdin.out, walk.out) << host;
        // Sorted as a walk sorts.
        const CliRun sortedWalk = cli("-q -s 0 --sort size --print long " + tree());
        const CliRun sortedList =
            cli("-q -s 0 --sort size --print long --input " + (m_dir / "list.json").string());
        EXPECT_EQ(sortedList.out, sortedWalk.out);
    }
}

TEST_F(CliInput, filtersApplyAsToAWalk) {
    const CliRun walk = cli("-q -s 0 --print json " + tree());
    Write(m_dir / "list.json", walk.out);
    // Each filter goes both to a walk of the tree and to the list made with -s 0, and the two
    // outputs must match; taking -s in MiB as elsewhere (0.5 gives 524288 bytes), 0.0001 is about
    // 104.9 bytes, between the 100 and 109 byte sizes.
    for (const std::string& filters :
         std::vector<std::string>{"-s 0.0001", "--exclude sub", "--exclude '*.iso'",
                                  "--modified today", "--created earlier"}) {
        const CliRun fromWalk = cli("-q --sort size " + filters + " " + tree());
        const CliRun fromList =
            cli("-q --sort size " + filters + " --input " + (m_dir / "list.json").string());
        EXPECT_EQ(fromList.exitCode, 0) << filters << fromList.err;
        EXPECT_EQ(fromList.out, fromWalk.out) << filters;
    }
}

TEST_F(CliInput, hostNamesRecordsThatHaveNoneAndCsvGetsAColumn) {
    const std::string dates = R"("created":"2026-12-01T09:30:00+01:00",)"
                              R"("modified":"2026-12-01T09:30:00+01:00",)"
                              R"("accessed":"2026-12-01T09:30:00+01:00")";
    // Two hand-written records: /a names host "one" and /b names none; both share the same three
    // dates.
    Write(m_dir / "mixed.json",
          R"({"path":"/a","size":1,"type":"video","risk":null,)" + dates + R"(,"host":"one"})" +
              "\n" + R"({"path":"/b","size":2,"type":"video","risk":null,)" + dates + "}\n");
    const std::string list = (m_dir / "mixed.json").string();
    const CliRun kept = cli("-q -s 0 --print json --input " + list);
    EXPECT_NE(kept.out.find(R"("path":"/a")"), std::string::npos);
    EXPECT_NE(kept.out.find(R"("host":"one"})"), std::string::npos);
    EXPECT_EQ(kept.out.find(R"("host":"two")"), std::string::npos);
    EXPECT_EQ(std::count(kept.out.begin(), kept.out.end(), '\n'), 2);
    // No line after the first mentions a host: without --host, a record that had none is given
    // none.
    EXPECT_EQ(kept.out.find("host", kept.out.find('\n')), std::string::npos);
    // --host fills in only the records that carry no host, so /a keeps "one".
    const CliRun given = cli("-q -s 0 --print json --host two --input " + list);
    EXPECT_NE(given.out.find(R"("host":"one"})"), std::string::npos);
    EXPECT_NE(given.out.find(R"(,"host":"two"})"), std::string::npos);
    const std::string csv = (m_dir / "mixed.csv").string();
    // Because a record carries a host, the CSV export of this list gets a host column at the end.
    ASSERT_EQ(cli("-q -s 0 -e " + csv + " --input " + list).exitCode, 0);
    const std::string text = Slurp(csv);
    EXPECT_NE(text.find("accessed,host\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(":00,one\r\n"), std::string::npos) << text;
    // /b's row ends with an empty host field.
    EXPECT_NE(text.find(",\r\n"), std::string::npos) << text; // /b names none
    // A walk without --host keeps the CSV as it always was.
    const std::string plain = (m_dir / "plain.csv").string();
    ASSERT_EQ(cli("-q -s 0 -e " + plain + " " + tree()).exitCode, 0);
    EXPECT_EQ(Slurp(plain).find("host"), std::string::npos);
}

TEST_F(CliInput, badLineStopsBeforeAnythingIsWritten) {
    const CliRun walk = cli("-q -s 0 --print json " + tree());
    // The first good line is written again after the bad one, so the bad line is not the file's
    // last and reading must stop there, not at the end.
    const std::string good = walk.out.substr(0, walk.out.find('\n') + 1);
    const char* const badLines[] = {
        "not json",
        R"({"size":1})",
        R"({"path":"/a\q","size":1})",
        R"({"path":"/a\ud800","size":1})",
    };
    for (const char* bad : badLines) {
        Write(m_dir / "bad.json", walk.out + std::string(bad) + "\n" + good);
        const std::string list = (m_dir / "bad.json").string();
        const std::string expected = list + ":11: ";
        fs::remove(m_dir / "new.csv");
        Write(m_dir / "old.csv", "kept");
        for (const std::string& output :
             std::vector<std::string>{"-e " + (m_dir / "new.csv").string(),
                                      "-e " + (m_dir / "old.csv").string(), "--sort size", ""}) {
            const CliRun fromFile = cli("-q -s 0 --print json " + output + " --input " + list);
            EXPECT_EQ(fromFile.exitCode, 2) << bad;
            EXPECT_NE(fromFile.err.find(expected), std::string::npos) << bad << fromFile.err;
            EXPECT_EQ(fromFile.out, "") << bad << " " << output;
            // The same list through standard input, in the default print format.
            const CliRun fromStdin = cli("-q -s 0 " + output + " --input -", list);
            EXPECT_EQ(fromStdin.exitCode, 2) << bad;
            EXPECT_NE(fromStdin.err.find("-:11: "), std::string::npos) << fromStdin.err;
            EXPECT_EQ(fromStdin.out, "") << bad;
        }
        EXPECT_FALSE(fs::exists(m_dir / "new.csv")) << bad;
        EXPECT_EQ(Slurp(m_dir / "old.csv"), "kept") << bad;
    }
    // A list that cannot be opened ends with 2 like a bad argument, and the message names the
    // file.
    const CliRun missing = cli("-q --input " + (m_dir / "none.json").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.json: "), std::string::npos);
}

TEST_F(CliInput, walkOptionsAreRefusedWithAList) {
    Write(m_dir / "empty.json", "");
    const std::string list = " --input " + (m_dir / "empty.json").string();
    // Each of these belongs to a walk: a folder, -n, -x, -j, -a and --host, even an empty --host;
    // together with --input each ends with 2 and prints nothing.
    for (const std::string& args :
         std::vector<std::string>{tree() + list, "-n" + list, "-x" + list, "-j 2" + list,
                                  "-a" + list, "--host ''" + list}) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
    // An empty list is valid: no records and exit code 0.
    EXPECT_EQ(cli("-q" + list).exitCode, 0);
}

} // namespace

// Duplicates of a list read back: only the files of this machine that are still the ones listed
// are compared, and the groups are those of a walk; the others are named and left out.
TEST_F(CliInput, duplicatesOfAListAreThoseOfTheFilesStillHere) {
    fs::create_directories(m_dir / "dup");
    // Three files of equal content and a fourth of the same size but other content, so equal size
    // alone does not make a group.
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        Write(m_dir / "dup" / name, std::string(300, 'y'));
    }
    Write(m_dir / "dup" / "other.bin", std::string(300, 'z'));
    const std::string dup = (m_dir / "dup").string();
    // The groups a walk finds are what the list's groups are checked against.
    const CliRun walk = cli("-q -s 0 --duplicates " + dup);
    ASSERT_EQ(walk.exitCode, 0) << walk.err;
    const CliRun listed = cli("-q -s 0 --print json " + dup);
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    Write(m_dir / "list.json", listed.out);
    // No -q, so the messages about left-out records reach standard error for the checks below.
    const CliRun fromList = cli("-s 0 --input " + (m_dir / "list.json").string() + " --duplicates");
    ASSERT_EQ(fromList.exitCode, 0) << fromList.err;
    EXPECT_EQ(SortedLines(fromList.out), SortedLines(walk.out));
    EXPECT_NE(fromList.out.find("/dup/a.bin"), std::string::npos);

    // c.bin replaced since the list was made, and the list's records of another machine.
    fs::remove(m_dir / "dup" / "c.bin");
    Write(m_dir / "dup" / "c.bin", std::string(300, 'y'));
    // The content is as before but the modification time is set to a fixed value while the access
    // time is left alone, so the file no longer matches what the list recorded.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (m_dir / "dup" / "c.bin").c_str(), times, 0), 0);
    // The same folder listed as if from another machine: these records name a.bin, b.bin and c.bin
    // again under host far-away.
    const CliRun elsewhere = cli("-q -s 0 --print json --host far-away " + dup);
    // The list now holds this machine's older records followed by the far-away ones.
    Write(m_dir / "list.json", listed.out + elsewhere.out);
    const CliRun mixed = cli("-s 0 --input " + (m_dir / "list.json").string() + " --duplicates");
    ASSERT_EQ(mixed.exitCode, 0) << mixed.err;
    EXPECT_NE(mixed.out.find("/dup/a.bin"), std::string::npos);
    EXPECT_NE(mixed.out.find("/dup/b.bin"), std::string::npos);
    // c.bin drops out of the groups, while a.bin and b.bin still form one.
    EXPECT_EQ(mixed.out.find("/dup/c.bin"), std::string::npos);
    EXPECT_NE(mixed.err.find("The file there is no longer the one listed: " + dup + "/c.bin"),
              std::string::npos)
        << mixed.err;
    EXPECT_NE(mixed.err.find("The file is on another machine: far-away: " + dup + "/a.bin"),
              std::string::npos)
        << mixed.err;
}
