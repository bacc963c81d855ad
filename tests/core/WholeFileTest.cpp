#include "WholeFile.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

// What a settings file or a /proc text may be replaced by, and what the reader then gives.
TEST(ReadWholeFile, readsRegularFilesOnlyAndStopsPastTheLimit) {
    char name[] = "/tmp/brontelix-wholefile-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    std::ofstream(dir / "ten") << "0123456789";
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0); // nobody writes: a blocking open hangs
    fs::create_directory(dir / "folder");
    const struct {
        const char* what;
        std::string path;
        std::size_t limit;
        int error;
        std::string text;
    } cases[] = {
        {"a file under the limit", (dir / "ten").string(), 100, 0, "0123456789"},
        {"a file at the limit", (dir / "ten").string(), 10, 0, "0123456789"},
        {"a file over the limit: more than the limit is read, which tells so",
         (dir / "ten").string(), 5, 0, "0123456789"},
        {"nothing there", (dir / "none").string(), 100, ENOENT, ""},
        {"a FIFO, refused without waiting for a writer", (dir / "fifo").string(), 100, EINVAL, ""},
        {"a folder", (dir / "folder").string(), 100, EINVAL, ""},
    };
    for (const auto& c : cases) {
        const WholeFile file = ReadWholeFile(c.path, c.limit);
        EXPECT_EQ(file.error, c.error) << c.what;
        EXPECT_EQ(file.text, c.text) << c.what;
    }
    // /proc files report no size; they are read to their end all the same.
    const WholeFile mounts = ReadWholeFile("/proc/self/mountinfo", 1u << 20);
    EXPECT_EQ(mounts.error, 0);
    EXPECT_NE(mounts.text.find(" / "), std::string::npos);
    fs::remove_all(dir);
}
