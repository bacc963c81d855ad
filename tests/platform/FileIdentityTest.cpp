/*
 * Checks that a file's identity recorded when it was listed (device, inode, size, modification
 * time) is compared with what the path names now, before checking or deleting. Each case writes a
 * ten-byte file with a fixed time, records its identity, changes it in one way, and then expects
 * CheckSameFile and DeleteIfSameFile to agree. In these cases the untouched or only-read regular
 * file is Same and deleted, and every other case is Changed and left present or absent as it was.
 * A second test checks that each failure carries its own errno value.
 */
#include "FileIdentity.h"
#include "DirectoryReader.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

// Reads device, inode, size and modification time through PathStatus; if that fails the test is
// marked failed, but whatever st holds is still returned.
FileIdentity IdentityNow(const fs::path& p) {
    EntryStatus st;
    EXPECT_TRUE(PathStatus(p.string(), st));
    return {st.device, st.inode, st.size, st.modification};
}

// Sets the modification time to the second and nanosecond.
void ModifiedAt(const fs::path& p, std::int64_t seconds, long nanoseconds) {
    // The first entry, the access time, is left alone with UTIME_OMIT; AT_SYMLINK_NOFOLLOW sets
    // the time of a link itself rather than of its target.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}
} // namespace

TEST(FileIdentity, thePathMustStillNameTheFileThatWasListed) {
    const fs::path dir =
        fs::temp_directory_path() / ("brontelix-identity-" + std::to_string(getpid()));
    // Clears leftovers from an earlier run that had the same process id, so each case's file
    // starts absent.
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> meanwhile;
        IdentityCheck expected;
    } cases[] = {
        {"untouched", [](const fs::path&) {}, IdentityCheck::Same},
        {"read again", [](const fs::path& p) { std::ifstream(p).get(); }, IdentityCheck::Same},
        {"replaced by a new file of the same name and size",
         [](const fs::path& p) {
             Write(p.string() + ".new", "0123456789");
             fs::rename(p.string() + ".new", p);
         },
         IdentityCheck::Changed},
        {"replaced by a copy that keeps its size and time (cp -p): another inode",
         [](const fs::path& p) {
             fs::copy_file(p, p.string() + ".copy");
             // The copy gets the same bytes and the fixed time given to the original, so only its
             // inode differs from the listed identity.
             ModifiedAt(p.string() + ".copy", 1700000000, 0);
             fs::rename(p.string() + ".copy", p);
         },
         IdentityCheck::Changed},
        {"grown in place, its time set back",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::app) << "x";
             // The size goes from 10 to 11 bytes while the time is put back to the listed value,
             // so only the size shows the change.
             ModifiedAt(p, 1700000000, 0);
         },
         IdentityCheck::Changed},
        {"rewritten in place, same size, one nanosecond later",
         [](const fs::path& p) { ModifiedAt(p, 1700000000, 1); }, IdentityCheck::Changed},
        {"grown", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "x"; },
         IdentityCheck::Changed},
        {"replaced by a link to itself",
         [](const fs::path& p) {
             fs::rename(p, p.string() + ".real");
             // Following the link would reach the listed file with all four values unchanged, so
             // Changed is expected only because the path itself is examined without following
             // links.
             fs::create_symlink(p.string() + ".real", p);
         },
         IdentityCheck::Changed},
        {"replaced by a folder",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         IdentityCheck::Changed},
        {"removed", [](const fs::path& p) { fs::remove(p); }, IdentityCheck::Changed},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path p = dir / ("file" + std::to_string(++n));
        Write(p, "0123456789");
        // Every file gets the same whole-second time, so a one-nanosecond later time in a later
        // case is a real difference.
        ModifiedAt(p, 1700000000, 0);
        const FileIdentity listed = IdentityNow(p);
        c.meanwhile(p);
        EXPECT_EQ(CheckSameFile(p.string(), listed).check, c.expected) << c.what;
        // Deleting goes by the same rule: only the listed file goes, anything else stays.
        const bool there = fs::symlink_status(p).type() != fs::file_type::not_found;
        const DeleteOutcome outcome = DeleteIfSameFile(p.string(), listed).outcome;
        if (c.expected == IdentityCheck::Same) {
            EXPECT_EQ(outcome, DeleteOutcome::Deleted) << c.what;
            EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << c.what;
        } else {
            EXPECT_EQ(outcome, DeleteOutcome::Changed) << c.what;
            EXPECT_EQ(fs::symlink_status(p).type() != fs::file_type::not_found, there) << c.what;
        }
    }
    // Only a regular file is a listed file: a FIFO or a folder described exactly as it is now
    // is neither removed nor "the same".
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    for (const fs::path& other : {fifo, folder}) {
        EXPECT_EQ(CheckSameFile(other.string(), IdentityNow(other)).check, IdentityCheck::Changed)
            << other;
        EXPECT_EQ(DeleteIfSameFile(other.string(), IdentityNow(other)).outcome,
                  DeleteOutcome::Changed)
            << other;
        EXPECT_TRUE(fs::exists(fs::symlink_status(other))) << other;
    }
    // A path below something that is not a folder names no file any more.
    const fs::path plain = dir / "plain";
    Write(plain, "x");
    // A path through a regular file cannot be resolved, and this is expected as Changed rather
    // than as Unreadable or Failed.
    EXPECT_EQ(CheckSameFile((plain / "inside").string(), IdentityNow(plain)).check,
              IdentityCheck::Changed);
    EXPECT_EQ(DeleteIfSameFile((plain / "inside").string(), IdentityNow(plain)).outcome,
              DeleteOutcome::Changed);
    EXPECT_TRUE(fs::exists(plain));
    fs::remove_all(dir);
}

// A failure carries its own errno value: the caller may log, allocate or draw before it shows
// the reason, and any of that may set errno.
TEST(FileIdentity, failureCarriesItsReason) {
    const FileIdentity none;
    const std::string longName(NAME_MAX + 1, 'n');
    // A path with no slash and one ending in a slash, with an empty final name, are expected as
    // EINVAL; a final name one byte over NAME_MAX is expected as ENAMETOOLONG.
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {"no-folder-part", EINVAL},
        {"/tmp/", EINVAL},
        {"/tmp/" + longName, ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        errno = 0;
        const DeleteResult deleted = DeleteIfSameFile(c.path, none);
        // Clearing errno after the call shows the result kept its own copy instead of reading
        // errno later.
        errno = 0;
        EXPECT_EQ(deleted.outcome, DeleteOutcome::Failed) << c.path;
        EXPECT_EQ(deleted.error, c.error) << c.path;
    }
    const IdentityResult checked = CheckSameFile("/tmp/" + longName, none);
    EXPECT_EQ(checked.check, IdentityCheck::Unreadable);
    EXPECT_EQ(checked.error, ENAMETOOLONG);
}
