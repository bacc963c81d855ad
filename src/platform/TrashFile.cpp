#include "TrashFile.h"

#include "DirectoryReader.h"
#include "PathParts.h"
#include "UniqueFd.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {
// Room for ".NNNN.trashinfo" after an entry's name within NAME_MAX.
constexpr std::size_t kEntryNameMax = NAME_MAX - 16;
constexpr int kMostEntriesOfOneName = 10000;

struct Failing {
    TrashFailure* failure;
    TrashOutcome fail(TrashFailure::Kind kind, int error, std::string folder = {}) const {
        failure->kind = kind;
        failure->error = error;
        failure->folder = std::move(folder);
        return TrashOutcome::Failed;
    }
};

// The user's data folder as the desktop names it; empty when neither variable nor the
// password database says.
std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    std::string base = home != nullptr && home[0] == '/' ? home : "";
    if (base.empty()) {
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_dir[0] == '/') {
            base = found->pw_dir;
        }
    }
    return base.empty() ? base : base + "/.local/share";
}

// The device of `path` or, while it does not exist yet, of its nearest existing folder.
bool DeviceOf(std::string path, dev_t& device) {
    for (;;) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            device = st.st_dev;
            return true;
        }
        const std::size_t slash = path.rfind('/');
        if (errno != ENOENT || slash == std::string::npos || path == "/") {
            return false;
        }
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

// Creates the missing folders of `path`, each for its owner only.
void MakeOwnFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(path.c_str(), 0700);
}

// How a trash folder must be to take the user's files.
enum class Strictness : std::uint8_t {
    OwnerOnly,     // the volume's: the user's, mode 0700 exactly
    NotWritableBy, // the home trash's: the user's, writable by nobody else
};

// Opens (making it, owner-only, when missing) the folder `name` below `base`, without
// following a link, and checks it on the opened descriptor.
TrashOutcome OpenOwnFolder(int base, const char* name, const std::string& shown,
                           Strictness strictness, UniqueFd& out, const Failing& f) {
    const bool made = ::mkdirat(base, name, 0700) == 0;
    if (!made && errno != EEXIST) {
        return f.fail(TrashFailure::Kind::System, errno, shown);
    }
    UniqueFd folder(::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        // A link, or a folder of someone else's that the user may not even read.
        const int error = errno;
        struct stat st {};
        const bool link =
            ::fstatat(base, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        return link || error == EACCES ? f.fail(TrashFailure::Kind::UnsafeFolder, error, shown)
                                       : f.fail(TrashFailure::Kind::System, error, shown);
    }
    if (made) {
        ::fchmod(folder.get(), 0700); // whatever the umask took away or a setgid parent added
    }
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0) {
        return f.fail(TrashFailure::Kind::System, errno, shown);
    }
    const bool safe =
        st.st_uid == geteuid() && (strictness == Strictness::OwnerOnly ? (st.st_mode & 0777) == 0700
                                                                       : (st.st_mode & 022) == 0);
    if (!safe) {
        return f.fail(TrashFailure::Kind::UnsafeFolder, EPERM, shown);
    }
    out = std::move(folder);
    return TrashOutcome::Trashed;
}

struct Trash {
    UniqueFd files;
    UniqueFd info;
};

// files/ and info/ of a trash already checked: made owner-only, and other tools' 0755 ones
// taken as long as nobody else may write them.
TrashOutcome OpenTrashParts(int trash, const std::string& shown, Trash& out, const Failing& f) {
    TrashOutcome o =
        OpenOwnFolder(trash, "files", shown + "/files", Strictness::NotWritableBy, out.files, f);
    if (o == TrashOutcome::Trashed) {
        o = OpenOwnFolder(trash, "info", shown + "/info", Strictness::NotWritableBy, out.info, f);
    }
    return o;
}

TrashOutcome OpenHomeTrash(const std::string& dataHome, Trash& out, const Failing& f) {
    MakeOwnFolders(dataHome);
    UniqueFd data(::open(dataHome.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!data) {
        return f.fail(TrashFailure::Kind::System, errno, dataHome);
    }
    const std::string shown = dataHome + "/Trash";
    UniqueFd trash;
    TrashOutcome o = OpenOwnFolder(data.get(), "Trash", shown, Strictness::NotWritableBy, trash, f);
    return o == TrashOutcome::Trashed ? OpenTrashParts(trash.get(), shown, out, f) : o;
}

// The top folder of the volume that `folder` lies on (a descriptor of it), and how many
// levels above `folder` it is: climbing ".." until the device changes or the root is reached.
bool TopFolderOf(int folder, dev_t device, UniqueFd& top, int& levels) {
    top.reset(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    levels = 0;
    while (top) {
        struct stat self {};
        struct stat above {};
        UniqueFd up(::openat(top.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up || ::fstat(top.get(), &self) != 0 || ::fstat(up.get(), &above) != 0) {
            return false;
        }
        if (above.st_dev != device ||
            (above.st_ino == self.st_ino && above.st_dev == self.st_dev)) {
            return true;
        }
        top = std::move(up);
        ++levels;
    }
    return false;
}

// The path the kernel knows an open folder by.
bool PathOfFolder(int folder, std::string& out) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link, buffer.data(), buffer.size());
        if (n < 0) {
            return false;
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    if (buffer.empty() || buffer.front() != '/') {
        errno = ENOENT; // not reachable from this process's root
        return false;
    }
    out = std::move(buffer);
    return true;
}

// `path` without its last `levels` components ("/" at the most).
std::string Ancestor(std::string path, int levels) {
    for (; levels > 0; --levels) {
        const std::size_t slash = path.rfind('/');
        path.resize(slash == std::string::npos ? 0 : slash);
    }
    return path.empty() ? std::string("/") : path;
}

TrashOutcome OpenVolumeTrash(int top, const std::string& topPath, Trash& out, const Failing& f) {
    const std::string uid = std::to_string(geteuid());
    const std::string prefix = topPath == "/" ? std::string() : topPath;
    TrashFailure firstUnsafe;
    bool unsafeSeen = false;
    // The administrator's shared trash, only when it is a real folder with the sticky bit
    // (nobody can then take away or replace another user's folder in it).
    UniqueFd shared(::openat(top, ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (shared && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX) != 0) {
        const std::string shown = prefix + "/.Trash/" + uid;
        UniqueFd own;
        if (OpenOwnFolder(shared.get(), uid.c_str(), shown, Strictness::OwnerOnly, own, f) ==
                TrashOutcome::Trashed &&
            OpenTrashParts(own.get(), shown, out, f) == TrashOutcome::Trashed) {
            return TrashOutcome::Trashed;
        }
        if (f.failure->kind == TrashFailure::Kind::UnsafeFolder) {
            firstUnsafe = *f.failure;
            unsafeSeen = true;
        }
    }
    const std::string name = ".Trash-" + uid;
    const std::string shown = prefix + "/" + name;
    UniqueFd own;
    TrashOutcome o = OpenOwnFolder(top, name.c_str(), shown, Strictness::OwnerOnly, own, f);
    if (o == TrashOutcome::Trashed) {
        o = OpenTrashParts(own.get(), shown, out, f);
    }
    if (o == TrashOutcome::Trashed) {
        return o;
    }
    if (unsafeSeen && f.failure->kind != TrashFailure::Kind::UnsafeFolder) {
        *f.failure = firstUnsafe;
    } else if (f.failure->kind == TrashFailure::Kind::System && f.failure->folder == shown) {
        // No folder of the user's at the top, and none can be made there.
        return f.fail(TrashFailure::Kind::NoTrash, f.failure->error, topPath);
    }
    return TrashOutcome::Failed;
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The name the file takes in files/ (before any ".N"): its own, cut to leave room for the
// number and the record's suffix, never inside a UTF-8 sequence.
std::string EntryBase(const std::string& name) {
    if (name.size() <= kEntryNameMax) {
        return name;
    }
    std::size_t cut = kEntryNameMax;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return name.substr(0, cut);
}

bool SameInode(int folder, const char* name, const FileIdentity& expected) {
    EntryStatus st;
    return StatusAt(folder, name, st) && st.device == expected.device && st.inode == expected.inode;
}

// Writes the record, then moves the file next to it under the same unique entry name.
TrashOutcome RecordAndMove(int parent, const std::string& name, const FileIdentity& expected,
                           const Trash& trash, const std::string& infoPath, const Failing& f) {
    const std::string text = TrashInfoText(infoPath, std::time(nullptr));
    const std::string base = EntryBase(name);
    for (int n = 1; n <= kMostEntriesOfOneName; ++n) {
        const std::string entry = n == 1 ? base : base + "." + std::to_string(n);
        const std::string record = entry + ".trashinfo";
        UniqueFd info(::openat(trash.info.get(), record.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info) {
            if (errno == EEXIST) {
                continue;
            }
            return f.fail(TrashFailure::Kind::System, errno);
        }
        // The record first, whole and on the disk: a file in the trash without it could not
        // be restored (a full disk must leave the file where it was).
        if (!WriteAll(info.get(), text) || ::fsync(info.get()) != 0) {
            const int error = errno;
            ::unlinkat(trash.info.get(), record.c_str(), 0);
            return f.fail(TrashFailure::Kind::System, error);
        }
        info.reset();
        ::fsync(trash.info.get());
        int moved =
            ::renameat2(parent, name.c_str(), trash.files.get(), entry.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without the no-replace rename; files/ is the user's alone, so the
            // look before the rename cannot be raced by anyone else.
            struct stat st {};
            if (::fstatat(trash.files.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                errno = EEXIST;
            } else {
                moved = ::renameat(parent, name.c_str(), trash.files.get(), entry.c_str());
            }
        }
        if (moved != 0) {
            const int error = errno;
            ::unlinkat(trash.info.get(), record.c_str(), 0);
            if (error == EEXIST) {
                continue; // a file without a record in files/: the next name
            }
            return error == ENOENT ? TrashOutcome::Changed
                                   : f.fail(TrashFailure::Kind::System, error);
        }
        // Swapped for another file between the check and the move: put back what came.
        if (!SameInode(trash.files.get(), entry.c_str(), expected)) {
            if (::renameat2(trash.files.get(), entry.c_str(), parent, name.c_str(),
                            RENAME_NOREPLACE) == 0) {
                ::unlinkat(trash.info.get(), record.c_str(), 0);
            }
            return TrashOutcome::Changed;
        }
        return TrashOutcome::Trashed;
    }
    return f.fail(TrashFailure::Kind::System, EEXIST);
}

UniqueFd OpenParent(const std::string& parent) {
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    UniqueFd folder(OpenAtAnyLength(AT_FDCWD, parent, flags | O_NOFOLLOW));
    if (!folder && (errno == ELOOP || errno == ENOTDIR)) {
        // The search's own start folder may be a link the user typed. The file is still
        // checked and moved through this one descriptor, so only the listed file can go.
        folder.reset(OpenAtAnyLength(AT_FDCWD, parent, flags));
    }
    return folder;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()/").find(static_cast<char>(c)) != std::string_view::npos;
}
} // namespace

std::string TrashInfoText(std::string_view path, std::time_t when) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "[Trash Info]\nPath=";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            text += c;
        } else {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        }
    }
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return text + "\nDeletionDate=" + date + "\n";
}

TrashOutcome MoveToTrashIfSameFile(const std::string& path, const FileIdentity& expected,
                                   TrashFailure* failure) {
    const Failing f{failure};
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        return f.fail(TrashFailure::Kind::System, EINVAL);
    }
    const std::string name(FileNameOf(path));
    const UniqueFd parent = OpenParent(std::string(FolderOf(path)));
    if (!parent) {
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP
                   ? TrashOutcome::Changed
                   : f.fail(TrashFailure::Kind::System, errno);
    }
    EntryStatus st;
    if (!StatusAt(parent.get(), name.c_str(), st)) {
        return errno == ENOENT ? TrashOutcome::Changed : f.fail(TrashFailure::Kind::System, errno);
    }
    if (st.kind != EntryKind::File || st.device != expected.device || st.inode != expected.inode ||
        st.size != expected.size || st.modification.seconds != expected.modification.seconds ||
        st.modification.nanoseconds != expected.modification.nanoseconds) {
        return TrashOutcome::Changed;
    }
    // Where the record says the file came from: the folder as the kernel knows it, free of
    // links and of the ways the listed path took.
    std::string folderPath;
    if (!PathOfFolder(parent.get(), folderPath)) {
        return f.fail(TrashFailure::Kind::System, errno);
    }
    const std::string dataHome = DataHome();
    dev_t homeDevice = 0;
    if (dataHome.empty() || !DeviceOf(dataHome, homeDevice)) {
        return f.fail(TrashFailure::Kind::System, dataHome.empty() ? ENOENT : errno, dataHome);
    }
    // EntryStatus keeps the major number in the high half.
    const dev_t device = makedev(static_cast<unsigned>(st.device >> 32),
                                 static_cast<unsigned>(st.device & 0xFFFFFFFFU));
    Trash trash;
    if (homeDevice == device) {
        const TrashOutcome o = OpenHomeTrash(dataHome, trash, f);
        if (o != TrashOutcome::Trashed) {
            return o;
        }
        const std::string from = (folderPath == "/" ? std::string() : folderPath) + "/" + name;
        return RecordAndMove(parent.get(), name, expected, trash, from, f);
    }
    UniqueFd top;
    int levels = 0;
    if (!TopFolderOf(parent.get(), device, top, levels)) {
        return f.fail(TrashFailure::Kind::System, errno, folderPath);
    }
    const std::string topPath = Ancestor(folderPath, levels);
    const TrashOutcome o = OpenVolumeTrash(top.get(), topPath, trash, f);
    if (o != TrashOutcome::Trashed) {
        return o;
    }
    // Below the top folder, as the volume may be mounted elsewhere next time.
    std::string below = folderPath.substr(topPath == "/" ? 1 : topPath.size());
    if (!below.empty() && below.front() == '/') {
        below.erase(0, 1);
    }
    return RecordAndMove(parent.get(), name, expected, trash,
                         below.empty() ? name : below + "/" + name, f);
}
