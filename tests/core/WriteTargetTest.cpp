// Where a file about to be written really is, and the one way a whole file is replaced.

#include "WriteTarget.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes through its stream buffer, so line endings and invalid UTF-8 stay as
// written; a file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns the permission bits plus setuid, setgid and sticky (mask 07777) of the path itself:
// lstat does not follow a final link. A failed lstat is recorded as a test failure, and the zeroed
// stat then gives 0.
unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class WriteTargetTest : public ::testing::Test {
protected:
    // Each test gets its own folder from mkdtemp, holding a/file.txt with "old", an empty folder
    // a/b, and relative links: two to the file, one to a folder, two that name each other, one
    // whose parent folder is missing, and one naming a file in a that does not exist yet.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "write-target-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir / "a" / "b");
        std::ofstream(m_dir / "a" / "file.txt") << "old";
        fs::create_symlink("a/file.txt", m_dir / "link");
        // The target "b/../file.txt" is read from the link's folder a, so it reaches a/file.txt
        // only if ".." is applied after entering a/b, not by cutting the text.
        fs::create_symlink("b/../file.txt", m_dir / "a" / "through");
        fs::create_symlink("a/b", m_dir / "folderlink");
        fs::create_symlink("loop2", m_dir / "loop1");
        fs::create_symlink("loop1", m_dir / "loop2");
        fs::create_symlink("missing/x", m_dir / "dangling-in-nowhere");
        fs::create_symlink("a/new.txt", m_dir / "dangling");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

} // namespace

// Each case either names the target the path must resolve to, with whether that target exists, or
// gives the errno expected when resolution fails.
TEST_F(WriteTargetTest, resolvesLinksAsTheKernelWould) {
    struct Case {
        const char* path;   // below m_dir
        const char* target; // below m_dir; null: fails with `error`
        bool exists;
        int error;
    } cases[] = {
        {"a/file.txt", "a/file.txt", true, 0},
        {"link", "a/file.txt", true, 0},
        {"a/through", "a/file.txt", true, 0},              // ".." after the folder it names
        {"folderlink/../file.txt", "a/file.txt", true, 0}, // ".." of the linked folder
        {"folderlink/new.txt", "a/b/new.txt", false, 0},
        {"dangling", "a/new.txt", false, 0},
        {"dangling-in-nowhere", nullptr, false, ENOENT},
        {"loop1", nullptr, false, ELOOP},
        {"a", nullptr, false, EISDIR},
        {"folderlink", nullptr, false, EISDIR},
        {"a/file.txt/", nullptr, false, ENOTDIR},
        {"a/new.txt/", nullptr, false, EISDIR},
        {"a/file.txt/x", nullptr, false, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // errno is cleared first, so a failure that sets no errno shows as 0 and not as a value
        // left by an earlier case.
        errno = 0;
        const std::optional<WriteTarget> t = ResolveWriteTarget((m_dir / c.path).string());
        if (c.target == nullptr) {
            EXPECT_FALSE(t);
            EXPECT_EQ(errno, c.error);
            continue;
        }
        ASSERT_TRUE(t) << std::strerror(errno);
        EXPECT_EQ(t->path, (m_dir / c.target).string());
        EXPECT_EQ(t->exists, c.exists);
        // The name is expected to be the target's last component, e.g. "new.txt" for
        // "folderlink/new.txt", which resolves to a/b/new.txt.
        EXPECT_EQ(t->name, fs::path(c.target).filename().string());
    }
    // A relative path stays relative.
    const fs::path before = fs::current_path();
    fs::current_path(m_dir / "a");
    const std::optional<WriteTarget> relative = ResolveWriteTarget("../link");
    // The working folder is process-wide, so it is restored before any ASSERT can end the test
    // early and leave later tests inside m_dir/a.
    fs::current_path(before);
    ASSERT_TRUE(relative);
    // From a, "../link" leads to m_dir/link, whose target "a/file.txt" is taken from m_dir, which
    // is ".." from a; so the expected result is "../a/file.txt".
    EXPECT_EQ(relative->path, "../a/file.txt");
}

TEST_F(WriteTargetTest, replacingKeepsTheModeAndTheLink) {
    // Fixing the umask at 022 makes the mode of a new file predictable: 0666 & ~022 = 0644.
    const mode_t oldMask = ::umask(022);
    ::chmod((m_dir / "a" / "file.txt").c_str(), 0640);
    // The write goes through the link to a/file.txt. The file's existing mode 0640 is expected to
    // stay, not the 0600 given for a new file.
    ASSERT_TRUE(ReplaceWholeFile((m_dir / "link").string(), "new", ".t-", 0600));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link"));
    EXPECT_EQ(Slurp(m_dir / "a" / "file.txt"), "new");
    EXPECT_EQ(Mode(m_dir / "a" / "file.txt"), 0640u);

    ASSERT_TRUE(ReplaceWholeFile((m_dir / "a" / "made.txt").string(), "x", ".t-", 0666));
    EXPECT_EQ(Mode(m_dir / "a" / "made.txt"), 0644u); // the umask applies to a new file
    // made.txt exists now, from the call above; with the extra 0755 argument it is expected to end
    // with 0755 in place of the 0644 it had.
    ASSERT_TRUE(ReplaceWholeFile((m_dir / "a" / "made.txt").string(), "x", ".t-", 0666, 0755));
    EXPECT_EQ(Mode(m_dir / "a" / "made.txt"), 0755u);

    // A fifo is not replaced by a plain file; nothing is left behind.
    ASSERT_EQ(::mkfifo((m_dir / "a" / "fifo").c_str(), 0600), 0);
    // ".t-" is the prefix passed for temporary names, which the loop below searches for to prove
    // no temporary file stayed after the refusal.
    EXPECT_FALSE(ReplaceWholeFile((m_dir / "a" / "fifo").string(), "x", ".t-", 0600));
    ::umask(oldMask);
    for (const auto& e : fs::recursive_directory_iterator(m_dir)) {
        EXPECT_FALSE(e.path().filename().string().starts_with(".t-")) << e.path();
    }
}
