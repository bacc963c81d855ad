#include "FoundFiles.h"
#include "PathParts.h"
#include "SearchRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void ExpectSameFile(const FileInfo& got, const FileInfo& want, const std::string& where) {
    EXPECT_EQ(got.FullPath, want.FullPath) << where;
    EXPECT_EQ(got.FileName, want.FileName) << where;
    EXPECT_EQ(got.FileSize, want.FileSize) << where;
    EXPECT_EQ(got.SizeOnDisk, want.SizeOnDisk) << where;
    EXPECT_EQ(got.TypeClass, want.TypeClass) << where;
    EXPECT_EQ(got.IconIndex, want.IconIndex) << where;
    EXPECT_EQ(got.RiskScore, want.RiskScore) << where;
    EXPECT_EQ(got.CreationDate, want.CreationDate) << where;
    EXPECT_EQ(got.LastAccessDate, want.LastAccessDate) << where;
    EXPECT_EQ(got.LastWriteDate, want.LastWriteDate) << where;
    EXPECT_EQ(got.Device, want.Device) << where;
    EXPECT_EQ(got.Inode, want.Inode) << where;
    EXPECT_EQ(got.ModifiedSeconds, want.ModifiedSeconds) << where;
    EXPECT_EQ(got.ModifiedNanoseconds, want.ModifiedNanoseconds) << where;
}

} // namespace

// A walk's files, kept in the list: every row gives back exactly the file the walk found, and
// the paths and sizes are those the file system holds (names that are not UTF-8, the longest
// name the system allows, a ".exe" without an icon).
TEST(FoundFiles, theListHoldsExactlyWhatTheWalkFound) {
    const fs::path root =
        fs::temp_directory_path() / ("brontelix-found-" + std::to_string(getpid()));
    fs::remove_all(root);
    const std::string names[] = {"plain.iso",           "caf\xE9.mkv", "\xFF\xFE",
                                 std::string(255, 'n'), "tool.exe",    "sp ace\ttab\nline"};
    std::map<std::string, std::int64_t> want; // path -> size, as the file system has it
    std::int64_t size = 10;
    for (const char* folder : {"a", "a/b", "c\x80"}) {
        fs::create_directories(root / folder);
        for (const std::string& name : names) {
            const std::string path = (root / folder / name).string();
            std::ofstream(path).close();
            fs::resize_file(path, static_cast<std::uintmax_t>(size));
            want[path] = size++;
        }
    }
    ScanOptions o;
    o.root = root.string();
    o.minSizeBytes = 0;
    o.jobs = 2;
    SearchRun run(o);
    ASSERT_TRUE(run.start());
    FoundFiles list;
    std::vector<FileInfo> walked;
    while (!run.ended()) {
        const FoundBatch batch = run.take(std::chrono::milliseconds(50));
        ASSERT_TRUE(list.append(batch));
        for (const FileInfo& f : batch.files()) {
            walked.push_back(f);
        }
    }
    ASSERT_EQ(list.size(), want.size());
    ASSERT_EQ(walked.size(), want.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const FileInfo f = list.file(i);
        ExpectSameFile(f, walked[i], "row " + std::to_string(i));
        EXPECT_EQ(list.fullPath(i), f.FullPath);
        EXPECT_EQ(list.name(i), f.FileName);
        std::string appended = "x";
        list.appendFullPath(i, appended);
        EXPECT_EQ(appended, "x" + f.FullPath);
        ASSERT_EQ(want.count(f.FullPath), 1u) << f.FullPath;
        EXPECT_EQ(want[f.FullPath], f.FileSize) << f.FullPath;
        struct stat st {};
        ASSERT_EQ(::lstat(f.FullPath.c_str(), &st), 0) << f.FullPath;
        EXPECT_EQ(static_cast<std::uint64_t>(st.st_ino), f.Inode) << f.FullPath;
        EXPECT_EQ(f.IconIndex, f.FileName == "tool.exe" ? NoIconExe : NoIcon) << f.FullPath;
        want.erase(f.FullPath); // each file once
    }
    EXPECT_TRUE(want.empty());
    fs::remove_all(root);
}

// Rows and text are kept in blocks; a list that runs over many of them, appended in batches of
// every size, gives back every row whole, and rows read before more were appended still read
// the same.
TEST(FoundFiles, rowsStayWholeAcrossBlocks) {
    FoundFiles list;
    std::vector<FileInfo> want;
    const auto make = [](std::size_t i) {
        // Names of up to 255 bytes: 70,000 of them fill several text blocks.
        const std::string name = std::to_string(i) + std::string(i % 245, 'x') + ".mkv";
        const std::string folder = i % 3 == 0 ? std::string("/") : "/f" + std::to_string(i / 1000);
        FileInfo f(folder == "/" ? "/" + name : folder + "/" + name, name,
                   static_cast<std::int64_t>(i * 7), static_cast<std::uint8_t>(i % 18),
                   static_cast<std::int32_t>(i % 5) - 2, static_cast<std::uint8_t>(i % 11),
                   static_cast<double>(i), static_cast<double>(i) + 0.5,
                   static_cast<double>(i) + 0.25);
        f.Device = i * 3;
        f.Inode = i * 5;
        f.ModifiedSeconds = static_cast<std::int64_t>(i) - 35000;
        f.ModifiedNanoseconds = static_cast<std::uint32_t>(i % 1000000000);
        f.SizeOnDisk = static_cast<std::int64_t>(i);
        return f;
    };
    std::size_t next = 0;
    for (std::size_t batchSize : {1, 0, 64, 4096, 65535, 2, 1}) {
        FoundBatch batch;
        for (std::size_t k = 0; k < batchSize; ++k) {
            want.push_back(make(next++));
            batch.add(want.back());
        }
        ASSERT_TRUE(list.append(batch));
        ASSERT_EQ(list.size(), want.size());
    }
    ASSERT_GT(list.size(), std::size_t{65536}); // more than one block of rows
    ASSERT_GT(list.bytesHeld(), std::size_t{8} << 20);
    for (std::size_t i = 0; i < want.size(); ++i) {
        ExpectSameFile(list.file(i), want[i], "row " + std::to_string(i));
        if (HasFailure()) {
            return;
        }
    }
}

TEST(FoundFiles, pathsAsGiven) {
    // A file named without a folder keeps its bare name; the root's files keep one slash.
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{"/a.iso", "/", "a.iso"},
                 {"rel/b.iso", "rel", "b.iso"},
                 {"c.iso", "", "c.iso"},
                 {"/x/y/d.iso", "/x/y", "d.iso"}};
    FoundBatch batch;
    for (const auto& c : cases) {
        batch.add(
            FileInfo(c.path, std::string(FileNameOf(c.path)), 1, 0, NoIcon, NotAnalysed, 0, 0, 0));
    }
    FoundFiles list;
    ASSERT_TRUE(list.append(batch));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(list.fullPath(i), cases[i].path);
        EXPECT_EQ(batch.fullPath(i), cases[i].path);
        EXPECT_EQ(list.folder(i), cases[i].folder);
        EXPECT_EQ(list.name(i), cases[i].name);
    }
    // Batches joined keep their own folders.
    FoundBatch first;
    first.add(FileInfo("/p/1", "1", 1, 0, NoIcon, NotAnalysed, 0, 0, 0));
    FoundBatch second;
    second.add(FileInfo("/q/2", "2", 2, 0, NoIcon, NotAnalysed, 0, 0, 0));
    second.add(FileInfo("/p/3", "3", 3, 0, NoIcon, NotAnalysed, 0, 0, 0));
    first.append(std::move(second));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first.fullPath(0), "/p/1");
    EXPECT_EQ(first.fullPath(1), "/q/2");
    EXPECT_EQ(first.fullPath(2), "/p/3");
    EXPECT_EQ(first.row(2).size, 3);
}
