#include "ScanFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t MiB = 1048576;

// A small tree with the cases a walk gets wrong: a Unicode name, a name that is not UTF-8,
// links to a file and to a folder (a loop), a hard link, a sparse file, a fifo, a folder
// named like a file, hidden files, and sizes at the threshold.
class ScanTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("brontelix-scan-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "sub" / "deeper");
        fs::create_directories(root / "film.mkv");
        sized(root / "exact.bin", MiB);
        sized(root / "below.bin", MiB - 1);
        sized(root / "Ünïcødé Видео.MKV", 3 * MiB);
        sized(root / ".hidden.iso", 2 * MiB);
        sized(root / "sub" / "deeper" / "sparse.img", 512 * MiB);
        sized(root / "film.mkv" / "inside.avi", 4 * MiB);
        sized(root / std::string("bad\xff\xfename.dat"), 5 * MiB);
        fs::create_hard_link(root / "exact.bin", root / "sub" / "hardlink.bin");
        fs::create_symlink(root / "sub" / "deeper" / "sparse.img", root / "link-to-file.img");
        fs::create_directory_symlink(root, root / "sub" / "loop");
        mkfifo((root / "pipe").c_str(), 0644);
    }
    void TearDown() override { fs::remove_all(root); }

    static void sized(const fs::path& p, std::int64_t size) {
        std::ofstream(p).close();
        fs::resize_file(p, static_cast<std::uintmax_t>(size));
    }

    std::vector<FileInfo> run(ScanOptions o, FolderScan** keep = nullptr) {
        FolderScan scan(std::move(o));
        EXPECT_TRUE(scan.start());
        (void)keep;
        std::vector<FileInfo> all;
        for (;;) {
            const bool finished = scan.isFinished();
            auto batch = scan.takeFound(std::chrono::milliseconds(50));
            std::move(batch.begin(), batch.end(), std::back_inserter(all));
            if (finished && batch.empty()) {
                break;
            }
        }
        return all;
    }

    std::vector<std::string> paths(const std::vector<FileInfo>& files) {
        std::vector<std::string> p;
        for (const FileInfo& f : files) {
            p.push_back(f.FullPath.substr(root.string().size()));
        }
        std::sort(p.begin(), p.end());
        return p;
    }

    ScanOptions options(std::int64_t minSize) {
        ScanOptions o;
        o.root = root.string();
        o.minSizeBytes = minSize;
        return o;
    }

    fs::path root;
};

} // namespace

TEST_F(ScanTree, listsRegularFilesAtLeastTheMinimumSize) {
    for (int jobs : {1, 4}) {
        ScanOptions o = options(MiB);
        o.jobs = jobs;
        const auto files = run(o);
        const std::vector<std::string> expected = {
            "/.hidden.iso", "/bad\xff\xfename.dat", "/exact.bin", "/film.mkv/inside.avi",
            "/sub/deeper/sparse.img", "/sub/hardlink.bin", "/Ünïcødé Видео.MKV"};
        std::vector<std::string> sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        EXPECT_EQ(paths(files), sortedExpected) << "jobs " << jobs;
    }
}

TEST_F(ScanTree, recordsCarryTheirFields) {
    ScanOptions o = options(3 * MiB);
    o.analyze = true;
    o.findExtensionIcon = [](const std::string& ext) { return ext == ".mkv" ? 7 : -1; };
    const auto files = run(o);
    ASSERT_EQ(files.size(), 4u);
    for (const FileInfo& f : files) {
        EXPECT_EQ(f.FileName, std::string(FileNameOf(f.FullPath)));
        EXPECT_NE(f.RiskScore, NotAnalysed);
        EXPECT_GT(f.LastWriteDate, EncodeDate(2000, 1, 1));
        EXPECT_LE(f.CreationDate, f.LastWriteDate + 1.0 / 86400);
        if (f.FileName == "Ünïcødé Видео.MKV") {
            EXPECT_EQ(f.TypeClass, Video);
            EXPECT_EQ(f.IconIndex, 7);
            EXPECT_EQ(f.FileSize, 3 * MiB);
        }
        if (f.FileName == "sparse.img") {
            EXPECT_EQ(f.FileSize, 512 * MiB); // the apparent size, as listed
            EXPECT_EQ(f.TypeClass, Unclassified);
        }
    }
}

TEST_F(ScanTree, thresholdOfZeroOrBelowListsEveryFileAndNoSubfoldersStaysAtTheTop) {
    sized(root / "empty", 0);
    EXPECT_EQ(run(options(0)).size(), 9u); // no link, no fifo
    EXPECT_EQ(run(options(-5)).size(), 9u);
    ScanOptions top = options(0);
    top.searchInSubfolders = false;
    const std::vector<std::string> expected = {"/.hidden.iso", "/bad\xff\xfename.dat", "/below.bin",
                                               "/empty", "/exact.bin", "/Ünïcødé Видео.MKV"};
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(paths(run(top)), sortedExpected);
}

TEST_F(ScanTree, dateFiltersUseTheGivenClock) {
    ScanOptions o = options(MiB);
    o.dateFilters.CompareModified = true;
    o.dateFilters.ModifiedPeriod = PeriodToday;
    EXPECT_EQ(run(o).size(), 7u);
    o.now = [] { return EncodeDate(2001, 5, 5) + 0.5; };
    EXPECT_EQ(run(o).size(), 0u);
    o.dateFilters.ModifiedPeriod = -1;
    EXPECT_EQ(run(o).size(), 7u);
}

TEST_F(ScanTree, rootWithTrailingSlashOrSymlinkJoinsCleanly) {
    ScanOptions o = options(512 * MiB);
    o.root = root.string() + "//";
    const auto files = run(o);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].FullPath, root.string() + "/sub/deeper/sparse.img");
    EXPECT_EQ(JoinPath("/", "x"), "/x");
    EXPECT_EQ(JoinPath("/a", "x"), "/a/x");
    EXPECT_EQ(JoinPath("", "x"), "/x");
}

TEST_F(ScanTree, rootThatCannotBeOpenedIsAnError) {
    ScanOptions missing = options(0);
    missing.root = (root / "nope").string();
    FolderScan a(missing);
    EXPECT_FALSE(a.start());
    EXPECT_EQ(a.rootError(), ENOENT);
    ScanOptions file = options(0);
    file.root = (root / "exact.bin").string();
    FolderScan b(file);
    EXPECT_FALSE(b.start());
    EXPECT_EQ(b.rootError(), ENOTDIR);
}

TEST_F(ScanTree, stopKeepsWhatWasFound) {
    // Enough folders that the walk is still going when the stop arrives.
    for (int i = 0; i < 300; ++i) {
        const fs::path d = root / "many" / std::to_string(i);
        fs::create_directories(d);
        sized(d / "f", 0);
    }
    FolderScan scan(options(0));
    ASSERT_TRUE(scan.start());
    std::vector<FileInfo> got = scan.takeFound(std::chrono::seconds(5));
    ASSERT_FALSE(got.empty());
    scan.stop();
    scan.wait();
    EXPECT_TRUE(scan.isFinished());
    auto rest = scan.takeFound(std::chrono::milliseconds(0));
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_LE(got.size(), 310u);
    // Nothing is found after the stop.
    EXPECT_TRUE(scan.takeFound(std::chrono::milliseconds(0)).empty());
}

TEST(ScanFolder, mountsBelowTheRootAsTheWalkMeetsThem) {
    const std::vector<std::string> mounts = {"/proc", "/sys", "/sys/fs/cgroup", "/home/u/link/x",
                                             "/homework", "/home"};
    EXPECT_EQ(MountsBelowRoot("/", "/", mounts),
              (std::vector<std::string>{"/proc", "/sys", "/sys/fs/cgroup", "/home/u/link/x",
                                        "/homework", "/home"}));
    // A root typed through a link: the walk's paths begin with what was typed.
    EXPECT_EQ(MountsBelowRoot("/mnt/h", "/home", mounts),
              (std::vector<std::string>{"/mnt/h/u/link/x"}));
    EXPECT_EQ(MountsBelowRoot("/sys/", "/sys", mounts), (std::vector<std::string>{"/sys/fs/cgroup"}));
}

TEST_F(ScanTree, pseudoFileSystemsBelowTheRootAreNotEntered) {
    // As if sub/deeper were /proc: the walk must not enter it, whatever lies inside.
    ScanOptions o = options(MiB);
    o.pseudoMountPoints = [this] {
        return std::vector<std::string>{fs::canonical(root / "sub" / "deeper").string()};
    };
    const auto listed = paths(run(o));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "/sub/deeper/sparse.img"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "/sub/hardlink.bin"), 1);
    // The root itself is searched even when it is one.
    o.root = (root / "sub" / "deeper").string();
    EXPECT_EQ(run(o).size(), 1u);
}
