// Duplicate files: the traps (equal sizes with other contents, hard links, sparse files, files
// that change or cannot be read, odd names), and jdupes and rdfind on the same tree.

#include "Duplicates.h"
#include "FoundFiles.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Groups = std::set<std::set<std::string>>; // names, relative to the fixture's folder

// A byte flipped at kBig / 2 therefore shows only when files are read whole, which the middle-byte
// cases rely on.
constexpr std::int64_t kBig = 200 * 1024; // past the edges the second stage reads

// Steps a linear congruential state seeded from seed and keeps the top byte of each state. Equal
// size and seed give equal bytes. A longer pattern with the same seed begins with the shorter
// one's bytes, so the "sizes differ" files share a prefix.
std::string Pattern(std::int64_t size, unsigned seed) {
    std::string s(static_cast<std::size_t>(size), '\0');
    std::uint32_t x = seed * 2654435761U + 1;
    for (char& c : s) {
        x = x * 1664525U + 1013904223U;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// XOR with the nonzero mask 0x5a changes the byte at `at` and nothing else, giving a near-copy
// that differs in exactly one place.
std::string Flipped(std::string s, std::size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x5a);
    return s;
}

// Truncates any old contents; binary mode keeps line feeds and other bytes as given.
void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of `size` bytes with holes, `data` written at each offset.
void WriteSparse(const fs::path& p, std::int64_t size,
                 const std::vector<std::pair<std::int64_t, std::string>>& data) {
    // ftruncate sets the length without writing, so the file is holes that read as zero bytes.
    // pwrite then puts each piece at its offset.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // ASSERT in a void helper returns only from the helper; the calling test goes on with whatever
    // was made.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    for (const auto& [at, bytes] : data) {
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    }
    ::close(fd);
}

// What is in the folder, as the walk would list it: regular files, any size.
void AddTree(FoundFiles& files, const fs::path& root) {
    // Paths are collected, then sorted, so rows are numbered in path order. Files "0" or "a"
    // become row 0, which the tests that name row 0 rely on.
    FoundBatch batch;
    std::vector<fs::path> paths;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // Symbolic links, folders and special files are not rows.
        if (!e.is_symlink() && e.is_regular_file()) {
            paths.push_back(e.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    for (const fs::path& p : paths) {
        struct stat st {};
        // lstat describes the entry itself, never a link's target.
        ASSERT_EQ(::lstat(p.c_str(), &st), 0);
        FoundRow r;
        r.size = st.st_size;
        // Major number in the high 32 bits, minor in the low: device 8:1 becomes
        // 0x0000000800000001.
        r.device = (static_cast<std::uint64_t>(major(st.st_dev)) << 32) | minor(st.st_dev);
        r.inode = st.st_ino;
        // The modification time is kept to the nanosecond. Tests that rewrite a file move it
        // forward with utimensat so it differs from this.
        r.modifiedSeconds = st.st_mtim.tv_sec;
        r.modifiedNanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
        // Each row is added under its own folder, and all rows go into FoundFiles in one append,
        // whose failure fails the test.
        batch.beginFolder(p.parent_path().string());
        batch.add(r, p.filename().string());
    }
    ASSERT_TRUE(files.append(batch));
}

// Turns each group's rows back into paths relative to root, so results compare as sets of names
// whatever the row or group order.
Groups NamesOf(const FoundFiles& files, const DuplicateResult& result, const fs::path& root) {
    Groups out;
    for (const DuplicateGroup& g : result.groups) {
        std::set<std::string> names;
        for (const std::uint32_t row : g.rows) {
            names.insert(fs::relative(files.fullPath(row), root).string());
        }
        out.insert(names);
    }
    return out;
}

// Brackets mark each name's bounds in failure messages, even for names holding spaces or line
// feeds.
std::string Show(const Groups& groups) {
    std::string s;
    for (const auto& g : groups) {
        s += "{";
        for (const auto& n : g) {
            s += " [" + n + "]";
        }
        s += " } ";
    }
    return s;
}

// Each test works in its own folder under the system temporary folder, made fresh in SetUp and
// removed in TearDown.
class Duplicates : public ::testing::Test {
protected:
    void SetUp() override {
        // The name joins process id and test name; remove_all clears anything a run killed earlier
        // left there.
        root = fs::temp_directory_path() /
               ("brontelix-dupes-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner permissions go back on every entry before removal. The error_code overloads keep a
        // failed step from reporting, so cleanup does not fail a test.
        for (const auto& e : fs::recursive_directory_iterator(root, ignored)) {
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

// make builds the tree in the given folder; expected lists the groups by relative name.
struct TreeCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    Groups expected;
    // The bytes the search may read at most: what rules files out must not read them whole.
    std::uint64_t maxBytesRead;
};

// Each bound allows 32768 bytes for every same-size file plus the full length of every file that
// must be read whole. Cases that differ at an edge allow no whole read, so reading them through
// would break the bound.
const std::vector<TreeCase>& TreeCases() {
    static const std::vector<TreeCase> cases = {
        {"three equal copies",
         [](const fs::path& d) {
             for (const char* n : {"a", "b", "c"}) {
                 // Three equal files: each read whole once, 3 * kBig + 3 * 32768.
                 Write(d / n, Pattern(kBig, 1));
             }
         },
         {{"a", "b", "c"}},
         3 * kBig + 3 * 32768},
        {"equal size, first byte differs",
         [](const fs::path& d) {
             Write(d / "a", Pattern(kBig, 2));
             // The pair differ at byte 0, so the edges alone tell them apart: 2 * 32768, no whole
             // read.
             Write(d / "b", Flipped(Pattern(kBig, 2), 0));
         },
         {},
         2 * 32768},
        {"equal size, a middle byte differs",
         [](const fs::path& d) {
             Write(d / "a", Pattern(kBig, 3));
             // The edges match, so both are read whole to find the byte at kBig / 2.
             Write(d / "b", Flipped(Pattern(kBig, 3), kBig / 2));
         },
         {},
         2 * kBig + 2 * 32768},
        {"equal size, last byte differs",
         [](const fs::path& d) {
             Write(d / "a", Pattern(kBig, 4));
             // The last byte lies in the end edge, so again only edge reads are allowed.
             Write(d / "b", Flipped(Pattern(kBig, 4), kBig - 1));
         },
         {},
         2 * 32768},
        {"three of one size and ends, one differing in the middle",
         [](const fs::path& d) {
             Write(d / "a", Pattern(kBig, 13));
             Write(d / "b", Pattern(kBig, 13));
             // c matches a and b at both ends, so all three are read whole, and only a and b stay
             // a group.
             Write(d / "c", Flipped(Pattern(kBig, 13), kBig / 2));
         },
         {{"a", "b"}},
         3 * kBig + 3 * 32768},
        {"four of one size and ends: two groups",
         [](const fs::path& d) {
             Write(d / "a", Pattern(kBig, 14));
             Write(d / "a2", Pattern(kBig, 14));
             Write(d / "b", Flipped(Pattern(kBig, 14), kBig / 2));
             // Two pairs share all edges but differ in the middle; the bound allows twice each
             // file's length, 8 * kBig.
             Write(d / "b2", Flipped(Pattern(kBig, 14), kBig / 2));
         },
         {{"a", "a2"}, {"b", "b2"}},
         8 * kBig + 4 * 32768},
        {"nine copies, more than are compared in step: hashed",
         [](const fs::path& d) {
             for (int i = 0; i < 9; ++i) {
                 // The bound allows each of the ten files, "other" included, one whole read.
                 Write(d / ("c" + std::to_string(i)), Pattern(kBig, 15));
             }
             Write(d / "other", Flipped(Pattern(kBig, 15), kBig / 2));
         },
         {{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}},
         10 * kBig + 10 * 32768},
        {"small files, read once",
         [](const fs::path& d) {
             Write(d / "a", Pattern(1000, 5));
             Write(d / "b", Pattern(1000, 5));
             // 1000-byte files: the bound of 3000 allows one full read each and no separate edge
             // read.
             Write(d / "c", Flipped(Pattern(1000, 5), 500));
         },
         {{"a", "b"}},
         3000},
        {"sizes differ: nothing read",
         [](const fs::path& d) {
             Write(d / "a", Pattern(kBig, 6));
             // Sizes differ, so the bound is 0: no file may be opened.
             Write(d / "b", Pattern(kBig + 1, 6));
         },
         {},
         0},
        {"empty files are no duplicates",
         [](const fs::path& d) {
             Write(d / "a", "");
             // Empty files share a size but form no group and cost nothing.
             Write(d / "b", "");
         },
         {},
         0},
        {"hard links are one file",
         [](const fs::path& d) {
             Write(d / "a", Pattern(kBig, 7));
             // a-link is a second name of a. "only" and its link are one file with no copy, so
             // they make no group. Three distinct files of this size give three edge reads, and
             // only a and b are read whole.
             fs::create_hard_link(d / "a", d / "a-link");
             Write(d / "b", Pattern(kBig, 7));
             Write(d / "only", Pattern(kBig, 8));
             fs::create_hard_link(d / "only", d / "only-link");
         },
         {{"a", "a-link", "b"}},
         2 * kBig + 3 * 32768},
        {"sparse files, equal and unequal",
         [](const fs::path& d) {
             constexpr std::int64_t kSize = 8 << 20;
             // 8 MiB files, zero except four bytes at 3 MiB; s3 has them one byte later. Their
             // edges are all zero, so each is read whole, holes included.
             WriteSparse(d / "s1", kSize, {{3 << 20, "data"}});
             WriteSparse(d / "s2", kSize, {{3 << 20, "data"}});
             WriteSparse(d / "s3", kSize, {{(3 << 20) + 1, "data"}});
         },
         {{"s1", "s2"}},
         3 * (8 << 20) + 3 * 32768},
        {"names with a line feed and a byte that is not UTF-8",
         [](const fs::path& d) {
             // A line feed and a lone 0xff byte in names, plus a copy in a subfolder, must come
             // back unchanged through fullPath.
             Write(d / "line\nfeed", Pattern(kBig, 9));
             Write(d / "\xff", Pattern(kBig, 9));
             fs::create_directories(d / "sub");
             Write(d / "sub" / "x", Pattern(kBig, 9));
         },
         {{"line\nfeed", "\xff", "sub/x"}},
         3 * kBig + 3 * 32768},
    };
    return cases;
}

// Each case rebuilds the tree in root, walks it into FoundFiles and searches with 64 KiB reads,
// keeping only the latest progress report.
TEST_F(Duplicates, eachTreeGivesItsGroupsReadingNoMoreThanNeeded) {
    for (const TreeCase& c : TreeCases()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        c.make(root);
        FoundFiles files;
        AddTree(files, root);
        DuplicateProgress last;
        DuplicateOptions options;
        options.readSize = 64 * 1024;
        options.progress = [&](const DuplicateProgress& p) { last = p; };
        const DuplicateResult result = FindDuplicates(files, options);
        EXPECT_EQ(NamesOf(files, result, root), c.expected)
            << "got " << Show(NamesOf(files, result, root));
        // None of these files may be reported as changed or unreadable.
        EXPECT_TRUE(result.problems.empty());
        EXPECT_LE(result.bytesRead, c.maxBytesRead);
        // At the end, progress must have caught up: its read count matches the result and the
        // total it announced.
        EXPECT_EQ(last.bytesRead, result.bytesRead);
        EXPECT_EQ(last.bytesToRead, result.bytesRead);
    }
}

// a and b are hard links, c a plain copy of them, and d and e a pair of twice the size.
TEST_F(Duplicates, hardLinksAreMarkedAndTheCopiesCountOnce) {
    Write(root / "a", Pattern(kBig, 10));
    fs::create_hard_link(root / "a", root / "b");
    Write(root / "c", Pattern(kBig, 10));
    Write(root / "d", Pattern(2 * kBig, 11));
    Write(root / "e", Pattern(2 * kBig, 11));
    FoundFiles files;
    AddTree(files, root);
    const DuplicateResult result = FindDuplicates(files);
    ASSERT_EQ(result.groups.size(), 2U);
    // The larger copies first, whatever the number of rows.
    const DuplicateGroup& big = result.groups[0];
    EXPECT_EQ(big.size, 2 * kBig);
    // copiesBytes is the size times one less than the file count: (2 - 1) * 2 * kBig.
    EXPECT_EQ(big.copiesBytes(), 2 * kBig);
    const DuplicateGroup& g = result.groups[1];
    // fileCount counts files, not names: a and b share an inode, so 2 although there are three
    // rows.
    EXPECT_EQ(g.fileCount, 2U);
    EXPECT_EQ(g.copiesBytes(), kBig);
    ASSERT_EQ(g.rows.size(), 3U);
    // file gives each row its file's index: a and b map to 0 and c to 1, and hasLinks holds for
    // rows of a file with several names.
    EXPECT_EQ(g.file, (std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_TRUE(g.hasLinks(0));
    EXPECT_TRUE(g.hasLinks(1));
    EXPECT_FALSE(g.hasLinks(2));
    EXPECT_EQ(g.sharedExtents, (std::vector<std::uint8_t>{0, 0, 0})); // ext4 and tmpfs share none
}

// Copies that share their blocks (a reflink on Btrfs) are marked, and a plain copy of the same
// bytes is not: removing a reflinked copy frees little. Needs root, loop devices and
// mkfs.btrfs (scripts/deps.sh installs btrfs-progs).
TEST_F(Duplicates, reflinkedCopiesAreMarkedAsSharingTheirBlocks) {
    // Skips rather than fails when the rights or tools are missing.
    if (geteuid() != 0 || access("/sbin/mkfs.btrfs", X_OK) != 0) {
        GTEST_SKIP() << "needs root and mkfs.btrfs to make a Btrfs file system on a loop device";
    }
    const fs::path image = root / "btrfs.img";
    const fs::path mnt = root / "mnt";
    fs::create_directories(mnt);
    { std::ofstream(image).close(); }
    // The image file is grown to 160 MiB before mkfs.btrfs formats it.
    fs::resize_file(image, std::uintmax_t{160} << 20);
    const std::string made = "/sbin/mkfs.btrfs -q " + image.string() + " >/dev/null 2>&1";
    const std::string mount = "mount -o loop " + image.string() + " " + mnt.string() + " 2>&1";
    // mount is tried only if mkfs succeeded; either failure skips.
    if (std::system(made.c_str()) != 0 || std::system(mount.c_str()) != 0) {
        GTEST_SKIP() << "no Btrfs here (no loop device or no btrfs in the kernel)";
    }
    // The destructor unmounts on every way out of the test, an early ASSERT return included,
    // before TearDown removes root.
    struct Unmount {
        fs::path at;
        ~Unmount() { (void)std::system(("umount " + at.string()).c_str()); }
    } unmount{mnt};

    const std::string bytes = Pattern(4 << 20, 21);
    Write(mnt / "a", bytes);
    {
        const int from = open((mnt / "a").c_str(), O_RDONLY | O_CLOEXEC);
        const int to = open((mnt / "b").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        // FICLONE makes b share a's blocks instead of copying the bytes.
        ASSERT_EQ(ioctl(to, FICLONE, from), 0) << "FICLONE on Btrfs failed";
        close(from);
        close(to);
    }
    Write(mnt / "c", bytes); // written afresh: blocks of its own
    // Flushes pending writes before the tree is walked and searched.
    sync();

    FoundFiles files;
    AddTree(files, mnt);
    const DuplicateResult result = FindDuplicates(files);
    ASSERT_EQ(result.groups.size(), 1U);
    const DuplicateGroup& g = result.groups[0];
    ASSERT_EQ(g.rows.size(), 3U);
    std::map<std::string, int> shared;
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
        // Maps each row's file name to its shared-extents flag, so the check does not depend on
        // row order.
        shared[fs::path(files.file(g.rows[i]).FullPath).filename().string()] = g.sharedExtents[i];
    }
    EXPECT_EQ(shared, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 0}}));
}

// A file that changes between reads (the seam stands for another program writing to it) is
// reported and is no duplicate; its equal partners stay a group when two are left.
TEST_F(Duplicates, aFileThatChangesWhileReadLeavesItsGroup) {
    struct Case {
        const char* name;
        int copies;
        std::function<void(const fs::path&)> change;
        std::size_t groups;
    };
    // With three copies, two equal ones remain and still form one group. With two copies one is
    // left, so there is no group.
    const std::vector<Case> cases = {
        {"grows", 3,
         [](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "more"; },
         1},
        {"rewritten in place, same size", 2,
         [](const fs::path& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_EQ(pwrite(fd, "X", 1, kBig - 1), 1);
             ::close(fd);
             // A clock tick may not have passed since the file was made.
             const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             // UTIME_OMIT leaves the access time alone while the modification time jumps to
             // 2000000000 seconds, well away from the one AddTree recorded.
             ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), later, 0), 0);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        for (int i = 0; i < c.copies; ++i) {
            Write(root / std::to_string(i), Pattern(kBig, 12));
        }
        FoundFiles files;
        AddTree(files, root);
        DuplicateOptions options;
        options.readSize = 64 * 1024;
        bool changed = false;
        // afterRead gets the row and offset after each read; changed makes the change happen only
        // once.
        options.afterRead = [&](std::uint32_t row, std::int64_t offset) {
            // Between two reads of the whole-file stage.
            if (row == 0 && offset == 64 * 1024 && !changed) {
                changed = true;
                c.change(files.fullPath(row));
            }
        };
        const DuplicateResult result = FindDuplicates(files, options);
        // Confirms the hook fired, so the row did test a change in the middle of reading.
        EXPECT_TRUE(changed);
        ASSERT_EQ(result.problems.size(), 1U);
        EXPECT_EQ(result.problems[0].row, 0U);
        EXPECT_EQ(result.problems[0].kind, DuplicateProblemKind::Changed);
        ASSERT_EQ(result.groups.size(), c.groups);
        // Row 0 must be in no group.
        for (const DuplicateGroup& g : result.groups) {
            EXPECT_EQ(std::count(g.rows.begin(), g.rows.end(), 0U), 0);
        }
    }
}

// A file replaced since the search (another file, a link, a FIFO, nothing) is reported as
// changed and never opened as the file it was; a FIFO must not hang the search.
TEST_F(Duplicates, aFileReplacedSinceTheSearchIsReportedAsChanged) {
    // Each replacement happens after AddTree recorded row 0, so the entry now at that path is no
    // longer the one the row describes.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"removed", [](const fs::path& p) { fs::remove(p); }},
        {"a symbolic link to an equal file",
         [](const fs::path& p) {
             fs::remove(p);
             // The link leads to "1", whose bytes are equal, so reading through it would match;
             // the row must still be reported as changed.
             fs::create_symlink("1", p);
         }},
        {"a FIFO",
         [](const fs::path& p) {
             fs::remove(p);
             // Opening a FIFO for reading blocks until a writer appears, so the search must not
             // open it as the file it was.
             ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
         }},
        {"another file of the same size",
         [](const fs::path& p) {
             fs::remove(p);
             // Removed and written again with the same size and bytes.
             Write(p, Pattern(kBig, 13));
         }},
    };
    for (const auto& [name, replace] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(root);
        fs::create_directories(root);
        for (const char* n : {"0", "1", "2"}) {
            Write(root / n, Pattern(kBig, 13));
        }
        FoundFiles files;
        AddTree(files, root);
        replace(root / "0");
        const DuplicateResult result = FindDuplicates(files);
        ASSERT_EQ(result.problems.size(), 1U);
        EXPECT_EQ(result.problems[0].row, 0U);
        EXPECT_EQ(result.problems[0].kind, DuplicateProblemKind::Changed);
        ASSERT_EQ(result.groups.size(), 1U);
        EXPECT_EQ(result.groups[0].rows, (std::vector<std::uint32_t>{1, 2}));
    }
}

// A file this user may not read: reported with its reason, its partners stay a group. Root reads
// anything, so then the search runs in a child that has become another user.
TEST_F(Duplicates, anUnreadableFileIsReportedAndLeftOut) {
    for (const char* n : {"0", "1", "2"}) {
        Write(root / n, Pattern(kBig, 14));
    }
    // The file loses all permission bits; the check expects EACCES for it.
    fs::permissions(root / "0", fs::perms::none);
    FoundFiles files;
    AddTree(files, root);
    // True only when row 0 alone is reported Unreadable with EACCES and rows 1 and 2 remain one
    // group.
    const auto check = [&files]() {
        const DuplicateResult result = FindDuplicates(files);
        return result.problems.size() == 1 && result.problems[0].row == 0 &&
               result.problems[0].kind == DuplicateProblemKind::Unreadable &&
               result.problems[0].error == EACCES && result.groups.size() == 1 &&
               result.groups[0].rows == std::vector<std::uint32_t>{1, 2};
    };
    // Without root the check runs here; root ignores permission bits, so the check runs in a
    // forked child instead.
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is dropped before the user, because after setuid to an unprivileged id the
        // process may no longer change its group.
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        // _exit ends the child without the exit handlers it copied from the test process; its
        // status carries the outcome to the parent.
        _exit(!dropped ? 2 : check() ? 0 : 1);
    }
    int status = 0;
    // The parent waits for that child and requires a normal exit.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong result, 2: could not become nobody";
}

// Before removing copies, the kept one must still be the file that was hashed.
TEST_F(Duplicates, theKeptCopyIsCheckedBeforeRemoval) {
    // Each case changes a after the search and names what CheckKeptCopy should then say of row 0.
    // b, row 1, is never touched and must stay Same.
    const std::vector<std::tuple<const char*, std::function<void(const fs::path&)>, IdentityCheck>>
        cases = {
            {"unchanged", [](const fs::path&) {}, IdentityCheck::Same},
            {"rewritten, same size",
             [](const fs::path& p) {
                 // Same size with byte 7 flipped, and the modification time moved forward so the
                 // rewrite shows.
                 Write(p, Flipped(Pattern(kBig, 15), 7));
                 const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
                 ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), later, 0), 0);
             },
             IdentityCheck::Changed},
            {"removed", [](const fs::path& p) { fs::remove(p); }, IdentityCheck::Changed},
            {"replaced by a link to its copy",
             [](const fs::path& p) {
                 fs::remove(p);
                 // A link to b now stands at a's path: its bytes match, but it is not the file
                 // that was hashed.
                 fs::create_symlink("b", p);
             },
             IdentityCheck::Changed},
        };
    for (const auto& [name, change, expected] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(root);
        fs::create_directories(root);
        Write(root / "a", Pattern(kBig, 15));
        Write(root / "b", Pattern(kBig, 15));
        FoundFiles files;
        AddTree(files, root);
        const DuplicateResult result = FindDuplicates(files);
        ASSERT_EQ(result.groups.size(), 1U);
        change(root / "a");
        EXPECT_EQ(CheckKeptCopy(files, 0).check, expected);
        EXPECT_EQ(CheckKeptCopy(files, 1).check, IdentityCheck::Same);
    }
}

TEST_F(Duplicates, cancellingGivesNoGroups) {
    for (const char* n : {"a", "b"}) {
        Write(root / n, Pattern(kBig, 16));
    }
    FoundFiles files;
    AddTree(files, root);
    std::atomic<bool> cancel{false};
    DuplicateOptions options;
    options.cancel = &cancel;
    options.readSize = 64 * 1024;
    options.threadsPerDisk = 1; // else each thread may have read once
    // Sets cancel after the very first read, so the search stops although a and b are equal.
    options.afterRead = [&](std::uint32_t, std::int64_t) { cancel = true; };
    const DuplicateResult result = FindDuplicates(files, options);
    EXPECT_TRUE(result.cancelled);
    // A cancelled run reports no groups and no problems, only the flag and the bytes read so far.
    EXPECT_TRUE(result.groups.empty());
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(result.bytesRead, 16384U); // stopped after the first read
}

// Groups of paths from another program's output.
Groups RunAndRead(const std::string& command, const std::function<Groups(std::istream&)>& read) {
    // stdout goes to a temporary file named by process id and stderr is discarded; a nonzero exit
    // fails the test but parsing still runs.
    const fs::path out =
        fs::temp_directory_path() / ("brontelix-dupes-other-" + std::to_string(getpid()) + ".txt");
    EXPECT_EQ(std::system((command + " > '" + out.string() + "' 2>/dev/null").c_str()), 0)
        << command;
    std::ifstream in(out);
    Groups g = read(in);
    fs::remove(out);
    return g;
}

// The shell's command -v succeeds only when the program is found on PATH.
bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The same groups as jdupes and rdfind find on one tree (plain names: both write a line a path).
TEST_F(Duplicates, theGroupsAreThoseJdupesAndRdfindFind) {
    if (!Have("jdupes") || !Have("rdfind")) {
        GTEST_SKIP() << "jdupes or rdfind is not installed (scripts/deps.sh installs both)";
    }
    fs::create_directories(root / "x" / "y");
    // Expected groups: a1 with x/a2 and x/y/a3, b1 with x/b2, e1 with x/e2, and g1 with x/y/g2.
    // c1, d1 and h1 differ from a group by one byte in the middle, at the end and at the start; f1
    // has no partner.
    const std::vector<std::pair<std::string, std::string>> tree = {
        {"a1", Pattern(kBig, 20)},
        {"x/a2", Pattern(kBig, 20)},
        {"x/y/a3", Pattern(kBig, 20)},
        {"b1", Pattern(kBig, 21)},
        {"x/b2", Pattern(kBig, 21)},
        {"c1", Flipped(Pattern(kBig, 21), 100000)},
        {"d1", Flipped(Pattern(kBig, 21), kBig - 1)},
        {"e1", Pattern(5000, 22)},
        {"x/e2", Pattern(5000, 22)},
        {"f1", Pattern(5000, 23)},
        {"g1", Pattern(3 * kBig, 24)},
        {"x/y/g2", Pattern(3 * kBig, 24)},
        {"h1", Flipped(Pattern(3 * kBig, 24), 0)},
    };
    for (const auto& [name, bytes] : tree) {
        Write(root / name, bytes);
    }
    FoundFiles files;
    AddTree(files, root);
    const Groups ours = NamesOf(files, FindDuplicates(files), root);
    const std::string base = root.string() + "/";
    // jdupes -r -q prints each group as one path a line, with a blank line between groups; only
    // paths under root are kept, made relative to it.
    const Groups jdupes = RunAndRead("jdupes -r -q '" + root.string() + "'", [&](std::istream& in) {
        Groups g;
        std::set<std::string> current;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) {
                if (!current.empty()) {
                    g.insert(current);
                }
                current.clear();
            } else if (line.rfind(base, 0) == 0) {
                current.insert(line.substr(base.size()));
            }
        }
        // The last group may end without a blank line.
        if (!current.empty()) {
            g.insert(current);
        }
        return g;
    });
    // The results file sits next to root, not in it, so rdfind does not scan it.
    const fs::path results = root.parent_path() / (root.filename().string() + "-rdfind.txt");
    const Groups rdfind =
        RunAndRead("rdfind -dryrun true -outputname '" + results.string() + "' '" + root.string() +
                       "' && cat '" + results.string() + "'",
                   [&](std::istream& in) {
                       // "duptype id depth size device inode priority name": a copy's id is minus
                       // that of its first occurrence.
                       std::map<long long, std::set<std::string>> byId;
                       std::string line;
                       while (std::getline(in, line)) {
                           if (line.empty() || line[0] == '#') {
                               continue;
                           }
                           std::istringstream fields(line);
                           std::string type;
                           long long id = 0;
                           std::string skip;
                           // Reads type and id and skips the next five fields, so the rest of the
                           // line is the path, spaces included.
                           fields >> type >> id >> skip >> skip >> skip >> skip >> skip;
                           std::string name;
                           std::getline(fields >> std::ws, name);
                           if (name.rfind(base, 0) == 0) {
                               // Taking the absolute value puts ids 3 and -3 into the same set.
                               byId[id < 0 ? -id : id].insert(name.substr(base.size()));
                           }
                       }
                       Groups g;
                       for (const auto& [id, names] : byId) {
                           g.insert(names);
                       }
                       return g;
                   });
    fs::remove(results);
    // Four groups must come out, and jdupes and rdfind must find exactly the same ones.
    EXPECT_EQ(ours.size(), 4U) << Show(ours);
    EXPECT_EQ(ours, jdupes) << "ours " << Show(ours) << " jdupes " << Show(jdupes);
    EXPECT_EQ(ours, rdfind) << "ours " << Show(ours) << " rdfind " << Show(rdfind);
}

} // namespace
