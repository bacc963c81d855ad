// Moving files to the trash for real: the home trash in a folder of the test's own (HOME and
// XDG_DATA_HOME point into it), other volumes as RAM disks mounted in this process's own mount
// namespace (as root; skipped otherwise), another local user made with useradd who prepares
// the trash folders, a full disk, and the desktop's trash tools reading what was written.

#include "TrashFile.h"

#include "DirectoryReader.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <regex>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr const char* kOtherUser = "brontelix-trash-other";

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Gives `to` the modification time of `from`, to the nanosecond (as `cp -p` and `touch -r` do).
void TimeOf(const std::string& from, const std::string& to) {
    struct stat st {};
    ASSERT_EQ(::stat(from.c_str(), &st), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
}

FileIdentity IdentityOf(const std::string& path) {
    EntryStatus st;
    EXPECT_TRUE(PathStatus(path, st)) << path;
    return {st.device, st.inode, st.size, st.modification};
}

struct Stat {
    bool exists = false;
    bool link = false;
    unsigned mode = 0;
    uid_t owner = 0;
};

Stat StatOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return {};
    }
    return {true, S_ISLNK(st.st_mode), static_cast<unsigned>(st.st_mode & 07777), st.st_uid};
}

// A RAM disk mounted at `path` for the test's life. Mounts happen in a mount namespace of this
// process's own, so that nothing is left mounted on the machine whatever the test does.
class ScratchVolume {
public:
    ScratchVolume(std::string path, const std::string& options) : m_path(std::move(path)) {
        fs::create_directories(m_path);
        m_mounted = ::mount("brontelix-test", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~ScratchVolume() {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;
    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] const std::string& path() const { return m_path; }

private:
    std::string m_path;
    bool m_mounted = false;
};

bool PrivateMounts() {
    static const bool done = geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                             ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

// The other local user, made on first use (root only); nullopt where that is impossible.
std::optional<passwd> OtherUser() {
    if (geteuid() != 0) {
        return std::nullopt;
    }
    if (::getpwnam(kOtherUser) == nullptr) {
        const std::string add =
            std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") +
            kOtherUser + " >/dev/null 2>&1";
        // Another test process may be making it at the same moment: only the result counts.
        [[maybe_unused]] const int status = std::system(add.c_str());
    }
    const passwd* found = ::getpwnam(kOtherUser);
    return found ? std::optional<passwd>(*found) : std::nullopt;
}

// Runs a shell command with `dir` in $BRONTELIX_DIR; its standard output.
std::string Shell(const std::string& command, const std::string& dir = {}) {
    ::setenv("BRONTELIX_DIR", dir.c_str(), 1);
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) {
            out.append(buffer.data(), n);
        }
        ::pclose(p);
    }
    return out;
}

bool Installed(const char* program) {
    return Shell(std::string("command -v ") + program + " >/dev/null && echo yes") == "yes\n";
}

class TrashFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = (fs::temp_directory_path() /
                 ("brontelix-trash-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir + "/home");
        m_dataHome = m_dir + "/home/.local/share";
        ::setenv("HOME", (m_dir + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
    }
    void TearDown() override {
        m_volumes.clear();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // A new RAM disk below the test's folder; skips the test where none can be mounted.
    ScratchVolume* volume(const std::string& name, const std::string& options = "mode=1777") {
        if (!PrivateMounts()) {
            return nullptr;
        }
        auto v = std::make_unique<ScratchVolume>(m_dir + "/" + name, options);
        if (!v->mounted()) {
            return nullptr;
        }
        m_volumes.push_back(std::move(v));
        return m_volumes.back().get();
    }

    // A file of `text` at `path`, its folders made.
    static FileIdentity file(const std::string& path, const std::string& text = "contents") {
        fs::create_directories(fs::path(path).parent_path());
        Write(path, text);
        return IdentityOf(path);
    }

    static TrashOutcome trash(const std::string& path, TrashFailure* failure = nullptr) {
        TrashFailure ignored;
        return MoveToTrashIfSameFile(path, IdentityOf(path), failure ? failure : &ignored);
    }

    std::string m_dir;
    std::string m_dataHome;
    std::vector<std::unique_ptr<ScratchVolume>> m_volumes;
};

#define REQUIRE_VOLUME(v)                                                                          \
    if ((v) == nullptr) {                                                                          \
        GTEST_SKIP() << "needs root to mount a RAM disk in a mount namespace of its own";          \
    }

std::string InfoPathLine(const std::string& infoFile) {
    std::smatch m;
    const std::string text = Read(infoFile);
    static const std::regex kPath("\nPath=([^\n]*)\n");
    return std::regex_search(text, m, kPath) ? m[1].str() : std::string("(none)");
}
} // namespace

TEST(TrashInfoText, pathIsPercentEncodedByteByByteAndTheDateIsLocalTime) {
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    struct Case {
        std::string path;
        std::string encoded;
    } cases[] = {
        {"/home/u/film.mkv", "/home/u/film.mkv"},
        {"/home/u/a b+c.txt", "/home/u/a%20b%2Bc.txt"},
        {"/home/u/x\nPath=/etc/passwd", "/home/u/x%0APath%3D/etc/passwd"},
        {"/home/u/100%.bin", "/home/u/100%25.bin"},
        {"/home/u/caf\xE9", "/home/u/caf%E9"},
        {"/home/u/\xC3\xA9t\xC3\xA9", "/home/u/%C3%A9t%C3%A9"},
        {"rel/-_.!~*'()", "rel/-_.!~*'()"},
        {"a#?&;=:@[]\\\t\r", "a%23%3F%26%3B%3D%3A%40%5B%5D%5C%09%0D"},
    };
    for (const Case& c : cases) {
        // 2023-11-14 22:13:20 UTC is 23:13:20 in Berlin.
        EXPECT_EQ(TrashInfoText(c.path, 1700000000),
                  "[Trash Info]\nPath=" + c.encoded + "\nDeletionDate=2023-11-14T23:13:20\n")
            << c.path;
    }
    oldTz ? ::setenv("TZ", saved.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
}

// The ordinary case: a file in the home folder goes to the home trash, made for its owner
// only, with its record; a second file of the same name gets the next free entry name.
TEST_F(TrashFileTest, aFileInTheHomeFolderGoesToTheHomeTrashWithItsRecord) {
    const std::string first = m_dir + "/home/docs/report.pdf";
    const std::string second = m_dir + "/home/other/report.pdf";
    file(first, "one");
    file(second, "two");
    ASSERT_EQ(trash(first), TrashOutcome::Trashed);
    ASSERT_EQ(trash(second), TrashOutcome::Trashed);
    const std::string t = m_dataHome + "/Trash";
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(Names(t + "/files"), (std::set<std::string>{"report.pdf", "report.pdf.2"}));
    EXPECT_EQ(Names(t + "/info"),
              (std::set<std::string>{"report.pdf.trashinfo", "report.pdf.2.trashinfo"}));
    EXPECT_EQ(Read(t + "/files/report.pdf"), "one");
    EXPECT_EQ(Read(t + "/files/report.pdf.2"), "two");
    EXPECT_EQ(InfoPathLine(t + "/info/report.pdf.trashinfo"), first);
    EXPECT_EQ(InfoPathLine(t + "/info/report.pdf.2.trashinfo"), second);
    EXPECT_TRUE(std::regex_search(Read(t + "/info/report.pdf.trashinfo"),
                                  std::regex("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:"
                                             "\\d\\d\n$")));
    for (const std::string& folder : {t, t + "/files", t + "/info", m_dir + "/home/.local"}) {
        EXPECT_EQ(StatOf(folder).mode & 077, 0U) << folder;
    }
}

// A name as long as the file system allows: the trash's entry is shortened (never inside a
// UTF-8 sequence) to leave room for its number and the record's suffix; the record keeps the
// whole name.
TEST_F(TrashFileTest, aNameAsLongAsTheFileSystemAllowsIsTrashed) {
    std::string name;
    while (name.size() < 253) {
        name += "\xC3\xA9"; // é, two bytes each
    }
    name += "x";
    ASSERT_EQ(name.size(), 255U);
    const std::string path = m_dir + "/home/" + name;
    file(path);
    ASSERT_EQ(trash(path), TrashOutcome::Trashed);
    const std::set<std::string> entries = Names(m_dataHome + "/Trash/files");
    ASSERT_EQ(entries.size(), 1U);
    const std::string& entry = *entries.begin();
    EXPECT_EQ(entry, name.substr(0, entry.size()));
    EXPECT_EQ(entry.size() % 2, 0U);
    EXPECT_LE(entry.size() + std::string(".99.trashinfo").size(), 255U);
    std::string encoded;
    for (std::size_t i = 0; i < 127; ++i) {
        encoded += "%C3%A9";
    }
    EXPECT_EQ(InfoPathLine(m_dataHome + "/Trash/info/" + entry + ".trashinfo"),
              m_dir + "/home/" + encoded + "x");
}

// What the user listed and what now stands at its path differ: nothing moves.
TEST_F(TrashFileTest, aFileOrFolderChangedSinceTheSearchStaysWhereItIs) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> meanwhile;
    } cases[] = {
        {"replaced by another file of the same name and size",
         [](const std::string& folder) {
             Write(folder + "/x.new", "contents");
             fs::rename(folder + "/x.new", folder + "/x.bin");
         }},
        {"replaced by a copy that keeps its size and time (cp -p): another inode",
         [](const std::string& folder) {
             const std::string x = folder + "/x.bin";
             fs::copy_file(x, x + ".copy");
             TimeOf(x, x + ".copy");
             fs::rename(x + ".copy", x);
         }},
        {"grown in place, its time set back",
         [](const std::string& folder) {
             const std::string x = folder + "/x.bin";
             fs::copy_file(x, x + ".time");
             std::ofstream(x, std::ios::app) << "x";
             TimeOf(x + ".time", x);
             fs::remove(x + ".time");
         }},
        {"gone", [](const std::string& folder) { fs::remove(folder + "/x.bin"); }},
        {"its folder swapped for a link to a folder with another x.bin",
         [](const std::string& folder) {
             fs::rename(folder, folder + ".old");
             file(folder + ".decoy/x.bin");
             fs::create_symlink(folder + ".decoy", folder);
         }},
        {"its folder swapped for another real folder with another x.bin",
         [](const std::string& folder) {
             fs::rename(folder, folder + ".old");
             file(folder + "/x.bin");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = m_dir + "/home/case" + std::to_string(++n);
        const FileIdentity listed = file(folder + "/x.bin");
        c.meanwhile(folder);
        TrashFailure failure;
        EXPECT_EQ(MoveToTrashIfSameFile(folder + "/x.bin", listed, &failure), TrashOutcome::Changed)
            << c.what;
        EXPECT_TRUE(Names(m_dataHome + "/Trash/files").empty()) << c.what;
        EXPECT_TRUE(Names(m_dataHome + "/Trash/info").empty()) << c.what;
    }
    // Only a regular file is a listed file: a FIFO or a folder, described exactly as it is now,
    // stays.
    const std::string fifo = m_dir + "/home/other/fifo";
    const std::string folder = m_dir + "/home/other/folder";
    fs::create_directories(folder);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& other : {fifo, folder}) {
        TrashFailure failure;
        EXPECT_EQ(MoveToTrashIfSameFile(other, IdentityOf(other), &failure), TrashOutcome::Changed)
            << other;
        EXPECT_TRUE(fs::exists(fs::symlink_status(other))) << other;
    }
    EXPECT_TRUE(Names(m_dataHome + "/Trash/files").empty());
    EXPECT_TRUE(Names(m_dataHome + "/Trash/info").empty());
}

// A start folder typed as a link to a folder: its files are the listed ones and go.
TEST_F(TrashFileTest, aFileBelowALinkedStartFolderIsTrashedWithItsRealPath) {
    const std::string real = m_dir + "/home/real";
    file(real + "/x.bin");
    fs::create_symlink(real, m_dir + "/home/link");
    ASSERT_EQ(trash(m_dir + "/home/link/x.bin"), TrashOutcome::Trashed);
    EXPECT_EQ(InfoPathLine(m_dataHome + "/Trash/info/x.bin.trashinfo"), real + "/x.bin");
}

TEST_F(TrashFileTest, aLinkedOrForeignHomeTrashIsRefused) {
    fs::create_directories(m_dataHome);
    fs::create_directories(m_dir + "/elsewhere");
    fs::create_symlink(m_dir + "/elsewhere", m_dataHome + "/Trash");
    const std::string path = m_dir + "/home/x.bin";
    file(path);
    TrashFailure failure;
    EXPECT_EQ(trash(path, &failure), TrashOutcome::Failed);
    EXPECT_EQ(failure.kind, TrashFailure::Kind::UnsafeFolder);
    EXPECT_EQ(failure.folder, m_dataHome + "/Trash");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(Names(m_dir + "/elsewhere").empty());
}

// Another disk: its own trash at its top folder, the record's path relative to that folder.
// An administrator's shared .Trash serves only when it is a real folder with the sticky bit.
TEST_F(TrashFileTest, aFileOnAnotherVolumeGoesToThatVolumesOwnTrash) {
    const std::string uid = std::to_string(geteuid());
    struct Case {
        const char* what;
        std::function<void(const std::string& top)> prepare;
        std::string trashFolder; // below the top folder
    } cases[] = {
        {"nothing there yet", [](const std::string&) {}, ".Trash-" + uid},
        {"a shared sticky .Trash",
         [](const std::string& top) {
             fs::create_directory(top + "/.Trash");
             ::chmod((top + "/.Trash").c_str(), 01777);
         },
         ".Trash/" + uid},
        {"a shared .Trash without the sticky bit",
         [](const std::string& top) {
             fs::create_directory(top + "/.Trash");
             ::chmod((top + "/.Trash").c_str(), 0777);
         },
         ".Trash-" + uid},
        {"a shared .Trash that is a link to a sticky folder",
         [](const std::string& top) {
             fs::create_directory(top + "/sticky");
             ::chmod((top + "/sticky").c_str(), 01777);
             fs::create_directory_symlink(top + "/sticky", top + "/.Trash");
         },
         ".Trash-" + uid},
    };
    int n = 0;
    for (const Case& c : cases) {
        ScratchVolume* v = volume("vol" + std::to_string(++n));
        REQUIRE_VOLUME(v);
        c.prepare(v->path());
        const std::string path = v->path() + "/deep/er/x.bin";
        file(path, "on the disk");
        TrashFailure failure;
        ASSERT_EQ(trash(path, &failure), TrashOutcome::Trashed) << c.what << failure.folder;
        const std::string t = v->path() + "/" + c.trashFolder;
        EXPECT_EQ(Read(t + "/files/x.bin"), "on the disk") << c.what;
        EXPECT_EQ(InfoPathLine(t + "/info/x.bin.trashinfo"), "deep/er/x.bin") << c.what;
        EXPECT_EQ(StatOf(t).mode, 0700U) << c.what;
        EXPECT_TRUE(Names(m_dataHome + "/Trash/files").empty()) << c.what;
    }
}

// A volume whose top folder the user may not write, with no trash of theirs: refused with the
// reason, never copied to the home trash on another disk.
TEST_F(TrashFileTest, aVolumeWhereNoTrashCanBeMadeRefusesTheMove) {
    ScratchVolume* v = volume("vol");
    REQUIRE_VOLUME(v);
    const std::string path = v->path() + "/sub/x.bin";
    file(path);
    // Read-only from now on: not even root makes a folder there.
    ASSERT_EQ(::mount(nullptr, v->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    TrashFailure failure;
    EXPECT_EQ(trash(path, &failure), TrashOutcome::Failed);
    EXPECT_EQ(failure.kind, TrashFailure::Kind::NoTrash);
    EXPECT_EQ(failure.error, EROFS);
    EXPECT_EQ(failure.folder, v->path());
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(m_dataHome + "/Trash/files/x.bin"));
}

// A full disk: the record cannot be written, so the file stays where it was and no empty
// record is left behind.
TEST_F(TrashFileTest, aFullDiskLeavesTheFileWhereItWas) {
    ScratchVolume* v = volume("full", "size=64k,mode=0755");
    REQUIRE_VOLUME(v);
    const std::string path = v->path() + "/x.bin";
    file(path);
    const std::string t = v->path() + "/.Trash-" + std::to_string(geteuid());
    for (const std::string& folder : {t, t + "/files", t + "/info"}) {
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
    }
    {
        std::ofstream fill(v->path() + "/fill", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && fill; ++i) {
            fill.write(block.data(), static_cast<std::streamsize>(block.size()));
            fill.flush();
        }
    }
    TrashFailure failure;
    EXPECT_EQ(trash(path, &failure), TrashOutcome::Failed);
    EXPECT_EQ(failure.kind, TrashFailure::Kind::System);
    EXPECT_EQ(failure.error, ENOSPC);
    EXPECT_EQ(Read(path), "contents");
    EXPECT_TRUE(Names(t + "/files").empty());
    EXPECT_TRUE(Names(t + "/info").empty());
}

// Another local user prepares the trash folders of a shared disk before the user trashes a
// private file there: the file never lands where that user can read or remove it.
TEST_F(TrashFileTest, aTrashFolderPreparedByAnotherUserIsNeverUsed) {
    const std::optional<passwd> other = OtherUser();
    if (!other) {
        GTEST_SKIP() << "needs root to make another user with useradd";
    }
    const std::string uid = std::to_string(geteuid());
    const uid_t them = other->pw_uid;
    const auto theirs = [them](const std::string& path, unsigned mode) {
        fs::create_directories(path);
        ASSERT_EQ(::chown(path.c_str(), them, them), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& top)> prepare;
        std::string landsIn; // empty: refused
    } cases[] = {
        {".Trash-UID theirs, open to all",
         [&](const std::string& top) { theirs(top + "/.Trash-" + uid, 0777); }, ""},
        {".Trash-UID theirs, for them only",
         [&](const std::string& top) { theirs(top + "/.Trash-" + uid, 0700); }, ""},
        {".Trash-UID theirs with files/ and info/ of ours inside",
         [&](const std::string& top) {
             theirs(top + "/.Trash-" + uid, 0755);
             fs::create_directories(top + "/.Trash-" + uid + "/files");
             fs::create_directories(top + "/.Trash-" + uid + "/info");
         },
         ""},
        {".Trash-UID a link to a folder of theirs",
         [&](const std::string& top) {
             theirs(top + "/theirs", 0777);
             fs::create_directory_symlink(top + "/theirs", top + "/.Trash-" + uid);
             ASSERT_EQ(::lchown((top + "/.Trash-" + uid).c_str(), them, them), 0);
         },
         ""},
        {"a sticky .Trash with a UID folder of theirs, then a .Trash-UID of ours",
         [&](const std::string& top) {
             theirs(top + "/.Trash", 01777);
             theirs(top + "/.Trash/" + uid, 0777);
         },
         ".Trash-" + uid},
    };
    int n = 0;
    for (const Case& c : cases) {
        ScratchVolume* v = volume("shared" + std::to_string(++n));
        REQUIRE_VOLUME(v);
        c.prepare(v->path());
        const std::string path = v->path() + "/private.bin";
        file(path, "secret");
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        TrashFailure failure;
        const TrashOutcome outcome = trash(path, &failure);
        if (c.landsIn.empty()) {
            EXPECT_EQ(outcome, TrashOutcome::Failed) << c.what;
            EXPECT_EQ(failure.kind, TrashFailure::Kind::UnsafeFolder) << c.what;
            EXPECT_EQ(failure.folder, v->path() + "/.Trash-" + uid) << c.what;
            EXPECT_EQ(Read(path), "secret") << c.what;
        } else {
            EXPECT_EQ(outcome, TrashOutcome::Trashed) << c.what;
            EXPECT_EQ(Read(v->path() + "/" + c.landsIn + "/files/private.bin"), "secret") << c.what;
        }
        // Nothing of it anywhere the other user owns.
        for (const auto& e : fs::recursive_directory_iterator(v->path())) {
            if (e.path().filename() == "private.bin" ||
                e.path().filename() == "private.bin.trashinfo") {
                const std::string p = e.path().string();
                EXPECT_NE(StatOf(p).owner, them) << c.what << p;
                EXPECT_NE(StatOf(fs::path(p).parent_path().string()).owner, them) << c.what << p;
            }
        }
    }
}

// The desktop's trash tools list each entry at its original path and put it back there.
TEST_F(TrashFileTest, theDesktopsTrashToolsListAndRestoreWhatWasTrashed) {
    const bool trashCli = Installed("trash-list") && Installed("trash-restore");
    if (!trashCli) {
        GTEST_SKIP() << "trash-cli (trash-list, trash-restore) is not installed";
    }
    struct Case {
        const char* what;
        std::string name;
    } cases[] = {
        {"plain", "plain.bin"},
        {"a line feed and a percent sign", "new\nline 100%.bin"},
        {"a line that would be a record's own", "x\nPath=evil"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = m_dir + "/home/d" + std::to_string(++n);
        const std::string path = folder + "/" + c.name;
        file(path, c.what);
        ASSERT_EQ(trash(path), TrashOutcome::Trashed) << c.what;
        EXPECT_NE(Shell("trash-list").find(" " + path + "\n"), std::string::npos) << c.what;
        Shell("cd \"$BRONTELIX_DIR\" && printf '0\\n' | trash-restore >/dev/null 2>&1", folder);
        EXPECT_EQ(Read(path), c.what) << c.what;
        EXPECT_EQ(Names(folder), std::set<std::string>{c.name}) << c.what;
    }
    // A name that is not UTF-8: trash-cli shows it with a replacement character and GIO's
    // restore writes its escaped form, so the check is GIO's list (through its trash service),
    // which decodes the record to the original bytes and prints them escaped.
    if (!Installed("gio") || !Installed("dbus-run-session") ||
        !fs::exists("/usr/libexec/gvfsd-trash")) {
        GTEST_SKIP() << "gio, dbus-run-session or GVFS's trash service is not installed";
    }
    const std::string folder = m_dir + "/home/latin1";
    const std::string path = folder + "/caf\xE9.bin";
    file(path);
    ASSERT_EQ(trash(path), TrashOutcome::Trashed);
    EXPECT_EQ(Names(m_dataHome + "/Trash/files"), std::set<std::string>{"caf\xE9.bin"});
    const std::string listed = Shell("timeout 60 dbus-run-session -- gio trash --list 2>/dev/null");
    EXPECT_NE(listed.find("trash:///caf%E9.bin\t" + folder + "/caf\\xe9.bin\n"), std::string::npos)
        << listed;
}
