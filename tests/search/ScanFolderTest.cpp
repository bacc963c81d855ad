#include "ScanFolder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t MiB = 1048576;

// Removes a tree of any depth (std::filesystem stops at PATH_MAX).
void RemoveBelow(int dirFd) {
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (e->d_type == DT_DIR) {
            const int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0) {
                RemoveBelow(sub);
            }
            unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
    }
    closedir(dir);
}

// All that can be read from `fd` until its writers are gone.
std::string ReadToEnd(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Runs `child` in a child process, which writes to the descriptor it is given, and returns
// what the child wrote.
std::string ChildOutput(const std::function<void(int)>& child) {
    int out[2];
    if (pipe(out) != 0) {
        return "pipe failed";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(out[0]);
        child(out[1]);
        _exit(0);
    }
    ::close(out[1]);
    const std::string text = ReadToEnd(out[0]);
    ::close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

// Runs `body` in a child process (for another user or a mount namespace of its own, which
// must not leak into this process) and returns what it printed.
std::string InChild(const std::function<std::string()>& body) {
    return ChildOutput([&](int fd) {
        const std::string text = body();
        (void)!write(fd, text.data(), text.size());
    });
}

std::vector<FileInfo> RunScan(FolderScan& scan) {
    std::vector<FileInfo> all;
    for (;;) {
        const bool finished = scan.isFinished();
        const auto batch = scan.takeFound(std::chrono::milliseconds(50)).files();
        all.insert(all.end(), batch.begin(), batch.end());
        if (finished && batch.empty()) {
            return all;
        }
    }
}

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
    void TearDown() override {
        // Through descriptors: a test may leave a tree deeper than a path can name.
        const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            RemoveBelow(fd);
        }
        std::error_code ignored;
        fs::remove(root, ignored);
    }

    static void sized(const fs::path& p, std::int64_t size) {
        std::ofstream(p).close();
        fs::resize_file(p, static_cast<std::uintmax_t>(size));
    }

    std::vector<FileInfo> run(ScanOptions o) {
        FolderScan scan(std::move(o));
        EXPECT_TRUE(scan.start());
        return RunScan(scan);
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
            "/.hidden.iso",         "/bad\xff\xfename.dat",   "/exact.bin",
            "/film.mkv/inside.avi", "/sub/deeper/sparse.img", "/sub/hardlink.bin",
            "/Ünïcødé Видео.MKV"};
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
        // Which file it was, exactly, for an action that must not hit another one later.
        struct stat st {};
        ASSERT_EQ(lstat(f.FullPath.c_str(), &st), 0) << f.FullPath;
        EXPECT_EQ(f.Device, (std::uint64_t{major(st.st_dev)} << 32) | minor(st.st_dev));
        EXPECT_EQ(f.Inode, st.st_ino);
        EXPECT_EQ(f.ModifiedSeconds, st.st_mtim.tv_sec);
        EXPECT_EQ(f.ModifiedNanoseconds, st.st_mtim.tv_nsec);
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
    const std::vector<std::string> expected = {"/.hidden.iso", "/bad\xff\xfename.dat",
                                               "/below.bin",   "/empty",
                                               "/exact.bin",   "/Ünïcødé Видео.MKV"};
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

// One "now" for the whole walk: a clock that moves on a day with every reading would make a
// walk that read it per file see its later files as of another day.
TEST_F(ScanTree, theClockIsReadOncePerWalk) {
    for (const int jobs : {1, 3}) {
        ScanOptions o = options(MiB);
        o.jobs = jobs;
        o.dateFilters.CompareModified = true;
        o.dateFilters.ModifiedPeriod = PeriodToday;
        const TDateTime today = NowLocal();
        std::atomic<int> readings{0};
        o.now = [&] { return today + readings++; };
        EXPECT_EQ(run(o).size(), 7u) << jobs;
        EXPECT_EQ(readings.load(), 1) << jobs;
    }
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

TEST_F(ScanTree, stopKeepsWhatWasFoundAndEndsTheWalk) {
    for (int i = 0; i < 300; ++i) {
        const fs::path d = root / "many" / std::to_string(i);
        fs::create_directories(d);
        sized(d / "f", 0);
    }
    // The walk is held before every folder after the first few, until the stop.
    std::atomic<int> folders{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> finishedCalls{0};
    ScanOptions o = options(0);
    o.jobs = 2;
    o.beforeFolder = [&](const std::string&) {
        if (++folders > 20) {
            while (!stopped) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    };
    o.finished = [&] { ++finishedCalls; };
    FolderScan scan(o);
    ASSERT_TRUE(scan.start());
    std::vector<FileInfo> got = scan.takeFound(std::chrono::seconds(10)).files();
    ASSERT_FALSE(got.empty());
    scan.stop();
    stopped = true;
    scan.wait();
    EXPECT_TRUE(scan.isFinished());
    const auto rest = scan.takeFound(std::chrono::milliseconds(0)).files();
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_LT(got.size(), 300u); // the stop ended the walk: not every folder was read
    EXPECT_LE(got.size(), 30u);
    EXPECT_TRUE(scan.takeFound(std::chrono::milliseconds(0)).empty());
    EXPECT_EQ(finishedCalls.load(), 1);
}

TEST_F(ScanTree, finishedArrivesExactlyOnceWhateverTheThreads) {
    for (int jobs : {1, 3, 8}) {
        std::atomic<int> calls{0};
        ScanOptions o = options(0);
        o.jobs = jobs;
        o.finished = [&] { ++calls; };
        FolderScan scan(o);
        ASSERT_TRUE(scan.start());
        (void)RunScan(scan);
        scan.wait();
        EXPECT_EQ(calls.load(), 1) << "jobs " << jobs;
    }
}

// Deeper than PATH_MAX: every folder is reached, and the files' attributes are read through
// their folder, so none scores as unreadable.
TEST_F(ScanTree, foldersBeyondThePathLengthLimitAreWalked) {
    constexpr int kLevels = 4000; // "/d" each: 8,000 bytes below the root
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(mkdirat(fd, "deep", 0755), 0);
    int at = openat(fd, "deep", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    for (int level = 1; level <= kLevels; ++level) {
        if (level % 400 == 0) {
            const int f = openat(at, "file.bin", O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(f, 0);
            ASSERT_EQ(ftruncate(f, 2 * MiB), 0);
            ::close(f);
        }
        ASSERT_EQ(mkdirat(at, "d", 0755), 0);
        const int next = openat(at, "d", O_RDONLY | O_DIRECTORY);
        ::close(at);
        ASSERT_GE(next, 0);
        at = next;
    }
    ::close(at);
    for (int jobs : {1, 4}) {
        ScanOptions o = options(2 * MiB);
        o.root = (root / "deep").string();
        o.jobs = jobs;
        o.analyze = true;
        FolderScan scan(o);
        ASSERT_TRUE(scan.start());
        const auto files = RunScan(scan);
        EXPECT_EQ(files.size(), 10u) << "jobs " << jobs;
        EXPECT_EQ(scan.unreadableCount(), 0);
        for (const FileInfo& f : files) {
            EXPECT_LT(f.RiskScore, 9) << f.FullPath.size();
        }
        ASSERT_FALSE(files.empty());
        const auto longest =
            std::max_element(files.begin(), files.end(), [](const FileInfo& a, const FileInfo& b) {
                return a.FullPath.size() < b.FullPath.size();
            });
        EXPECT_GT(longest->FullPath.size(), 7000u);
    }
}

// Every level keeps a subfolder waiting while the walk goes deeper; with few descriptors to
// spare, the walk must still reach everything.
TEST_F(ScanTree, manyWaitingLevelsStayWithinTheDescriptorLimit) {
    fs::path at = root / "wide";
    constexpr int kLevels = 300;
    for (int level = 0; level < kLevels; ++level) {
        fs::create_directories(at / "leaf");
        sized(at / "leaf" / "f", 0);
        at /= "next";
    }
    rlimit before{};
    getrlimit(RLIMIT_NOFILE, &before);
    rlimit low = before;
    low.rlim_cur = 150;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    ScanOptions o = options(0);
    o.root = (root / "wide").string();
    o.jobs = 4;
    FolderScan scan(o);
    const bool started = scan.start();
    const auto files = started ? RunScan(scan) : std::vector<FileInfo>{};
    setrlimit(RLIMIT_NOFILE, &before);
    ASSERT_TRUE(started);
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kLevels));
    EXPECT_EQ(scan.unreadableCount(), 0);
}

// A folder that may be listed but not searched: its entries cannot be examined, and that is
// counted instead of passing in silence.
TEST_F(ScanTree, entriesThatCannotBeExaminedAreCounted) {
    fs::create_directories(root / "listonly" / "inner");
    sized(root / "listonly" / "a.bin", 2 * MiB);
    sized(root / "listonly" / "b.bin", 2 * MiB);
    chmod((root / "listonly").c_str(), 0644);
    fs::permissions(root, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const std::string result = InChild([&] {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return std::string("cannot drop privileges");
        }
        FolderScan scan(options(MiB));
        if (!scan.start()) {
            return std::string("root not opened");
        }
        const auto files = RunScan(scan);
        std::string listed;
        for (const auto& f : files) {
            listed += f.FileName + ",";
        }
        auto folders = scan.unreadableFolders();
        std::sort(folders.begin(), folders.end());
        listed += "entries " + std::to_string(scan.unreadableEntryCount()) + ", folders";
        for (const auto& f : folders) {
            listed += " " + f.substr(root.string().size());
        }
        // Each with its reason: one not opened, one whose entries could not be examined.
        const auto reasons = scan.unreadableFoldersWithReasons();
        const bool denied =
            reasons.size() == folders.size() &&
            std::all_of(reasons.begin(), reasons.end(),
                        [](const UnreadableFolder& u) { return u.error == EACCES; });
        listed += denied ? ", each denied" : ", other reasons";
        return listed;
    });
    chmod((root / "listonly").c_str(), 0755);
    // Its subfolder cannot be opened either; the files beside it are listed as before.
    EXPECT_NE(result.find("exact.bin,"), std::string::npos) << result;
    EXPECT_EQ(result.find("a.bin"), std::string::npos) << result;
    EXPECT_NE(result.find("entries 2, folders /listonly /listonly/inner, each denied"),
              std::string::npos)
        << result;
}

// `mount --bind a a/sub` makes a folder its own descendant: the walk skips the repeat, as
// find does, so no file is listed or counted twice.
TEST_F(ScanTree, aFolderThatIsItsOwnAncestorIsNotWalkedAgain) {
    fs::create_directories(root / "a" / "sub");
    sized(root / "a" / "f", 2 * MiB);
    const std::string result = InChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount((root / "a").c_str(), (root / "a" / "sub").c_str(), nullptr, MS_BIND, nullptr) !=
                0) {
            return std::string("skip");
        }
        ScanOptions o = options(MiB);
        o.root = (root / "a").string();
        FolderScan scan(o);
        if (!scan.start()) {
            return std::string("root not opened");
        }
        const auto files = RunScan(scan);
        const auto loops = scan.loopFolders();
        return std::to_string(files.size()) + " files, loops " +
               (loops.empty() ? std::string("none") : loops[0].substr(root.string().size()));
    });
    if (result == "skip") {
        GTEST_SKIP() << "no right to bind-mount here";
    }
    EXPECT_EQ(result, "1 files, loops /a/sub");
}

TEST(ScanFolder, mountsBelowTheRootAsTheWalkMeetsThem) {
    const std::vector<std::string> mounts = {"/proc",          "/sys",      "/sys/fs/cgroup",
                                             "/home/u/link/x", "/homework", "/home"};
    EXPECT_EQ(MountsBelowRoot("/", "/", mounts),
              (std::vector<std::string>{"/proc", "/sys", "/sys/fs/cgroup", "/home/u/link/x",
                                        "/homework", "/home"}));
    // A root typed through a link: the walk's paths begin with what was typed.
    EXPECT_EQ(MountsBelowRoot("/mnt/h", "/home", mounts),
              (std::vector<std::string>{"/mnt/h/u/link/x"}));
    EXPECT_EQ(MountsBelowRoot("/sys/", "/sys", mounts),
              (std::vector<std::string>{"/sys/fs/cgroup"}));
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

namespace {
// Runs find with `args` and returns the paths it prints with -print0, sorted.
std::vector<std::string> FindPaths(const std::vector<std::string>& args) {
    const std::string text = ChildOutput([&](int fd) {
        dup2(fd, STDOUT_FILENO);
        ::close(fd);
        std::vector<char*> argv{const_cast<char*>("find")};
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(const_cast<char*>("-print0"));
        argv.push_back(nullptr);
        execvp("find", argv.data());
        _exit(127);
    });
    std::vector<std::string> paths;
    for (std::size_t at = 0, end = 0; (end = text.find('\0', at)) != std::string::npos;
         at = end + 1) {
        paths.push_back(text.substr(at, end - at));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> FullPaths(const std::vector<FileInfo>& files) {
    std::vector<std::string> paths;
    for (const FileInfo& f : files) {
        paths.push_back(f.FullPath);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string Joined(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) {
        text += p + "\n";
    }
    return text;
}
} // namespace

// Every file find lists when it prunes what the patterns name, and no other.
TEST_F(ScanTree, excludedFoldersAndFilesAreLeftOutAsFindPrunesThem) {
    fs::create_directories(root / "sub" / "cache" / "inner");
    sized(root / "sub" / "cache" / "inner" / "big.bin", 2 * MiB);
    sized(root / "cache", MiB); // a file of that name
    const std::string r = root.string();
    struct Case {
        std::vector<std::string> patterns;
        std::vector<std::string> findPrune; // the expression before -prune
    };
    const std::vector<Case> cases = {
        {{"cache"}, {"-name", "cache"}},
        {{"cache/"}, {"-type", "d", "-name", "cache"}},
        {{"sub/deeper"}, {"-path", r + "/sub/deeper"}},
        {{"*.mkv", ".hid*"}, {"(", "-name", "*.mkv", "-o", "-name", ".hid*", ")"}},
        {{"s?b"}, {"-name", "s?b"}},
        {{"[ef]*"}, {"-name", "[ef]*"}},
    };
    for (const Case& c : cases) {
        ScanOptions o = options(0);
        o.excludes = c.patterns;
        std::vector<std::string> args{r, "-mindepth", "1"};
        args.insert(args.end(), c.findPrune.begin(), c.findPrune.end());
        for (const char* a : {"-prune", "-o", "-type", "f"}) {
            args.emplace_back(a);
        }
        const auto expected = FindPaths(args);
        EXPECT_EQ(Joined(FullPaths(run(o))), Joined(expected)) << c.patterns.front();
        EXPECT_LT(expected.size(), FindPaths({r, "-type", "f"}).size()) << c.patterns.front();
    }
}

// A folder left out is never opened, so one that could not be read is not counted either.
TEST_F(ScanTree, excludedFoldersAreNotCountedUnreadable) {
    fs::create_directories(root / "locked" / "inner");
    chmod((root / "locked").c_str(), 0);
    fs::permissions(root, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const std::string result = InChild([&] {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return std::string("cannot drop privileges");
        }
        std::string counts;
        for (const std::vector<std::string>& excludes :
             {std::vector<std::string>{}, {"locked"}, {"/locked/"}}) {
            ScanOptions o = options(MiB);
            o.excludes = excludes;
            FolderScan scan(o);
            if (!scan.start()) {
                return std::string("root not opened");
            }
            const std::size_t files = RunScan(scan).size(); // before the count is read
            counts += std::to_string(files) + " files " + std::to_string(scan.unreadableCount()) +
                      " unreadable; ";
        }
        return counts;
    });
    chmod((root / "locked").c_str(), 0755);
    EXPECT_EQ(result, "7 files 1 unreadable; 7 files 0 unreadable; 7 files 0 unreadable; ");
}

// A tmpfs mounted inside the tree: with oneFileSystem the walk lists what `find -xdev` lists
// (the mount point itself is not entered), without it what plain find lists. The mount is
// made in a child's own user and mount namespaces, so it needs no privilege and never leaks.
TEST_F(ScanTree, oneFileSystemStaysWhereFindXdevStays) {
    fs::create_directories(root / "sub" / "mnt");
    sized(root / "sub" / "mnt" / "under.bin", MiB); // hidden by the mount
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const std::string result = InChild([&] {
        const auto write = [](const char* file, const std::string& text) {
            const int fd = open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) ==
                                           static_cast<ssize_t>(text.size());
            if (fd >= 0) {
                ::close(fd);
            }
            return ok;
        };
        const bool ownUser = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                             write("/proc/self/setgroups", "deny") &&
                             write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                             write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        if ((!ownUser && unshare(CLONE_NEWNS) != 0) ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", (root / "sub" / "mnt").c_str(), "tmpfs", 0, "size=4m") != 0) {
            return std::string("skip");
        }
        fs::create_directories(root / "sub" / "mnt" / "deep");
        sized(root / "sub" / "mnt" / "deep" / "onmount.img", 64 * MiB); // sparse
        sized(root / "sub" / "mnt" / "top.bin", 0);
        const std::string r = root.string();
        std::string report;
        for (const bool oneFileSystem : {true, false}) {
            ScanOptions o = options(0);
            o.oneFileSystem = oneFileSystem;
            FolderScan scan(o);
            if (!scan.start()) {
                return std::string("root not opened");
            }
            const auto listed = FullPaths(RunScan(scan));
            const auto expected =
                FindPaths(oneFileSystem ? std::vector<std::string>{r, "-xdev", "-type", "f"}
                                        : std::vector<std::string>{r, "-type", "f"});
            const bool onMount =
                std::count(listed.begin(), listed.end(), r + "/sub/mnt/deep/onmount.img") == 1;
            report += std::string(oneFileSystem ? "-xdev: " : "all: ") +
                      (listed == expected
                           ? "as find"
                           : "differs:\n" + Joined(listed) + "find:\n" + Joined(expected)) +
                      (onMount ? ", mount listed" : ", mount not listed") + ", unreadable " +
                      std::to_string(scan.unreadableCount()) + "; ";
        }
        return report;
    });
    if (result == "skip") {
        GTEST_SKIP() << "no right to mount a tmpfs in a namespace of our own here";
    }
    EXPECT_EQ(result, "-xdev: as find, mount not listed, unreadable 0; "
                      "all: as find, mount listed, unreadable 0; ");
}

namespace {
constexpr int kHugeEntries = 20000;

// A folder of kHugeEntries entries, many times a hand-off batch: files of several sizes (some
// sparse), subfolders with files of their own among them, and names the excludes take.
void MakeHugeFolder(const fs::path& huge) {
    fs::create_directories(huge);
    const std::int64_t sizes[] = {0, MiB - 1, MiB, 3 * MiB};
    for (int i = 0; i < kHugeEntries; ++i) {
        const std::string name = "e" + std::to_string(i);
        if (i % 997 == 0) {
            fs::create_directory(huge / (i % 2 == 0 ? name : "cut" + name));
            std::ofstream(huge / (i % 2 == 0 ? name : "cut" + name) / "inner.bin").close();
            fs::resize_file(huge / (i % 2 == 0 ? name : "cut" + name) / "inner.bin", 2 * MiB);
        } else {
            const fs::path file = huge / (i % 101 == 0 ? name + ".skip" : name);
            std::ofstream(file).close();
            fs::resize_file(file, static_cast<std::uintmax_t>(sizes[i % 4]));
        }
    }
}

// "size path" lines, sorted, for comparing what a walk and find list.
std::string SizedPaths(const std::vector<FileInfo>& files) {
    std::vector<std::string> lines;
    for (const FileInfo& f : files) {
        lines.push_back(std::to_string(f.FileSize) + " " + f.FullPath);
    }
    std::sort(lines.begin(), lines.end());
    return Joined(lines);
}

std::string SizedPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> lines;
    for (const std::string& p : paths) {
        lines.push_back(std::to_string(fs::file_size(p)) + " " + p);
    }
    std::sort(lines.begin(), lines.end());
    return Joined(lines);
}
} // namespace

// A folder far bigger than a batch is examined by several workers: whatever their number, the
// walk lists what find lists, with the same sizes, and sees every entry once.
TEST_F(ScanTree, aHugeFolderListsWhatFindListsWhateverTheWorkers) {
    MakeHugeFolder(root / "huge");
    const std::string r = root.string();
    struct Case {
        std::int64_t minSize;
        std::vector<std::string> excludes;
        std::vector<std::string> findArgs;
    };
    const std::vector<Case> cases = {
        {0, {}, {r, "-type", "f"}},
        {MiB, {}, {r, "-type", "f", "-size", "+" + std::to_string(MiB - 1) + "c"}},
        {MiB,
         {"*.skip", "cut*/"},
         {r, "(", "-name", "*.skip", "-o", "-type", "d", "-name", "cut*", ")", "-prune", "-o",
          "-type", "f", "-size", "+" + std::to_string(MiB - 1) + "c"}},
    };
    // Entries of the folders walked: everything but what lies in the excluded folders.
    std::int64_t allEntries = 0;
    std::int64_t inCut = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        ++allEntries;
        inCut += e.path().parent_path().filename().string().starts_with("cut") ? 1 : 0;
    }
    for (const Case& c : cases) {
        const std::string expected = SizedPaths(FindPaths(c.findArgs));
        for (int jobs : {1, 2, 4}) {
            ScanOptions o = options(c.minSize);
            o.excludes = c.excludes;
            o.jobs = jobs;
            FolderScan scan(o);
            ASSERT_TRUE(scan.start());
            const auto files = RunScan(scan);
            const std::string label =
                "jobs " + std::to_string(jobs) + ", min " + std::to_string(c.minSize);
            EXPECT_EQ(SizedPaths(files), expected) << label;
            EXPECT_EQ(scan.progress().entriesSeen,
                      c.excludes.empty() ? allEntries : allEntries - inCut)
                << label;
            EXPECT_EQ(scan.unreadableEntryCount(), 0) << label;
            EXPECT_TRUE(scan.unreadableFolders().empty()) << label;
        }
    }
}

// Stop in the middle of a huge folder whose names are spread over the workers: each of them
// ends at its next entry, and the walk ends.
TEST_F(ScanTree, stopInsideAHugeFolderEndsTheWalk) {
    MakeHugeFolder(root / "huge");
    constexpr int kBeforeStop = 100;
    const int jobs = 4;
    std::atomic<int> records{0};
    std::atomic<bool> stopped{false};
    ScanOptions o = options(0);
    o.jobs = jobs;
    // Called for each file listed: holds every worker after the first records until the stop.
    o.findExtensionIcon = [&](const std::string&) {
        if (++records > kBeforeStop) {
            while (!stopped) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return NoIcon;
    };
    FolderScan scan(o);
    ASSERT_TRUE(scan.start());
    while (records < kBeforeStop + 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    scan.stop();
    stopped = true;
    scan.wait();
    EXPECT_TRUE(scan.isFinished());
    const auto files = RunScan(scan);
    // What was being listed when the walk was held, and no more.
    EXPECT_LE(files.size(), static_cast<std::size_t>(kBeforeStop + jobs));
    EXPECT_GE(files.size(), static_cast<std::size_t>(kBeforeStop));
}

// A mount made on a folder after its parent listed it, before the walk opens it: the walk
// judges the mounted root, as the loop check and the stay on one file system need.
TEST_F(ScanTree, aMountMadeDuringTheWalkIsNoticed) {
    fs::create_directories(root / "a" / "sub");
    sized(root / "a" / "f", 2 * MiB);
    struct Case {
        const char* name;
        bool bind; // else a tmpfs holding one file
        bool oneFileSystem;
        const char* expected;
    };
    const Case cases[] = {
        {"bind mount of an ancestor", true, false, "1 files, loops /a/sub"},
        {"another file system with -x", false, true, "1 files, loops none"},
        {"another file system", false, false, "2 files, loops none"},
    };
    for (const Case& c : cases) {
        const std::string result = InChild([&] {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return std::string("skip");
            }
            const fs::path sub = root / "a" / "sub";
            bool mounted = false;
            ScanOptions o = options(MiB);
            o.root = (root / "a").string();
            o.oneFileSystem = c.oneFileSystem;
            o.jobs = 1;
            o.beforeFolder = [&](const std::string& folder) {
                if (folder != sub.string() || mounted) {
                    return;
                }
                mounted = true;
                if (c.bind) {
                    mount((root / "a").c_str(), sub.c_str(), nullptr, MS_BIND, nullptr);
                } else if (mount("tmpfs", sub.c_str(), "tmpfs", 0, "size=4m") == 0) {
                    sized(sub / "onmount.img", 2 * MiB);
                }
            };
            FolderScan scan(o);
            if (!scan.start()) {
                return std::string("root not opened");
            }
            const auto files = RunScan(scan);
            const auto loops = scan.loopFolders();
            return std::to_string(files.size()) + " files, loops " +
                   (loops.empty() ? std::string("none") : loops[0].substr(root.string().size()));
        });
        if (result == "skip") {
            GTEST_SKIP() << "no right to mount in a mount namespace of our own (needs root)";
        }
        EXPECT_EQ(result, c.expected) << c.name;
    }
}
