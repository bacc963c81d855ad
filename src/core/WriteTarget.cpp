/*
 * Resolves a path one name at a time from an open O_PATH folder handle, so each step starts from
 * the folder really reached; each symbolic link is read and its names are queued before the ones
 * left. MayUseInFolder is checked on every link and on the final file. ReplaceWholeFile then
 * creates a random temporary in the target's folder, writes, syncs and chmods it, and renames it
 * over the target's name there.
 */
#include "WriteTarget.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinks = 40; // the kernel's own limit for one lookup

// Splits at "/", dropping empty parts, and puts the parts before the names still queued: "a//b/"
// gives "a", "b".
void PrependNames(std::deque<std::string>& names, std::string_view path) {
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        if (slash > start) {
            parts.emplace_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    names.insert(names.begin(), parts.begin(), parts.end());
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    return folder.ends_with('/') ? folder + std::string(name) : folder + "/" + std::string(name);
}

// The text of a folder's parent; a relative path that climbs keeps its "..".
std::string ParentText(const std::string& folder) {
    if (folder == "/") {
        return folder;
    }
    // Empty text is the current folder; "" gives "..", "a/.." gives "a/../..", "a" gives "" and
    // "/a" gives "/".
    if (folder.empty() || folder == ".." || folder.ends_with("/..")) {
        return Join(folder, "..");
    }
    const auto slash = folder.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

// On success the new handle replaces the one in `folder`, closing it, and `st` describes it; a
// failed open leaves `folder` as it was.
bool OpenFolder(int at, const char* name, bool noFollow, UniqueFd& folder, struct stat& st) {
    const int fd =
        ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) {
        return false;
    }
    folder.reset(fd);
    return ::fstat(fd, &st) == 0;
}

std::optional<WriteTarget> Refuse(std::string* refused, std::string path) {
    if (refused != nullptr) {
        *refused = std::move(path);
    }
    errno = EACCES;
    return std::nullopt;
}

} // namespace

bool IsSharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

bool MayUseInFolder(const struct stat& folder, const struct stat& file) {
    return !IsSharedFolder(folder) || file.st_uid == ::geteuid() || file.st_uid == folder.st_uid;
}

std::optional<WriteTarget> ResolveWriteTarget(std::string_view path, std::string* refused) {
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    WriteTarget t;
    std::string folderText = path.starts_with('/') ? "/" : "";
    if (!OpenFolder(AT_FDCWD, path.starts_with('/') ? "/" : ".", false, t.folder, t.folderStat)) {
        return std::nullopt;
    }
    std::deque<std::string> names;
    PrependNames(names, path);
    const bool endsInFolder = path.ends_with('/');
    int links = 0;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        const bool last = names.empty();
        if (name == "." || name == "..") {
            if (last) {
                errno = EISDIR;
                return std::nullopt;
            }
            // ".." is opened from the handle, so it climbs from the folder actually reached.
            if (name == ".." && !OpenFolder(t.folder.get(), "..", true, t.folder, t.folderStat)) {
                return std::nullopt;
            }
            folderText = name == ".." ? ParentText(folderText) : folderText;
            continue;
        }
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW reports a link as a link, so the rule below sees the link's own
        // owner.
        if (::fstatat(t.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing last name without a trailing "/" is the file to be made, with `exists`
            // left false.
            if (errno == ENOENT && last && !endsInFolder) {
                t.name = name;
                t.path = Join(folderText, name);
                return t;
            }
            if (errno == ENOENT && last) {
                errno = EISDIR; // a name ending in "/" can only be a folder, as open() says
            }
            return std::nullopt;
        }
        if (S_ISLNK(st.st_mode)) {
            if (!MayUseInFolder(t.folderStat, st)) {
                return Refuse(refused, Join(folderText, name));
            }
            if (++links > kMaxLinks) {
                errno = ELOOP;
                return std::nullopt;
            }
            // readlinkat adds no terminator, so the length n marks the text; an empty target, n ==
            // 0, reports ENOENT.
            std::string link(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(t.folder.get(), name.c_str(), link.data(), link.size());
            if (n <= 0) {
                errno = n == 0 ? ENOENT : errno;
                return std::nullopt;
            }
            link.resize(static_cast<std::size_t>(n));
            // An absolute target restarts from "/"; a relative one is walked from the link's own
            // folder, which is still the open handle.
            if (link.starts_with('/')) {
                if (!OpenFolder(AT_FDCWD, "/", false, t.folder, t.folderStat)) {
                    return std::nullopt;
                }
                folderText = "/";
            }
            // A link that ends in "/" names a folder, and so does one followed by more names.
            PrependNames(names, link + (link.ends_with('/') && last ? "/." : ""));
            continue;
        }
        // An existing last name is the target unless it is a folder; devices and sockets pass
        // here, and ReplaceWholeFile refuses them.
        if (last && !endsInFolder) {
            if (S_ISDIR(st.st_mode)) {
                errno = EISDIR;
                return std::nullopt;
            }
            if ((S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) &&
                !MayUseInFolder(t.folderStat, st)) {
                return Refuse(refused, Join(folderText, name));
            }
            t.name = name;
            t.path = Join(folderText, name);
            t.exists = true;
            t.fileStat = st;
            return t;
        }
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        if (!OpenFolder(t.folder.get(), name.c_str(), true, t.folder, t.folderStat)) {
            return std::nullopt;
        }
        folderText = Join(folderText, name);
    }
    errno = EISDIR; // "/" itself, or a name ending in "/"
    return std::nullopt;
}

std::string TemporaryName(std::string_view prefix) {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    // getrandom with GRND_NONBLOCK falls short when the kernel's pool is not ready; the bytes then
    // come from the clock, the process id and a shared counter, stepped through a multiply-add
    // whose top byte is kept.
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<std::uint64_t> counter{0};
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        std::uint64_t v = static_cast<std::uint64_t>(t.tv_nsec) ^
                          (static_cast<std::uint64_t>(::getpid()) << 32) ^ counter++;
        for (unsigned char& b : bytes) {
            v = v * 6364136223846793005ULL + 1442695040888963407ULL;
            b = static_cast<unsigned char>(v >> 56);
        }
    }
    std::string name(prefix);
    for (unsigned char b : bytes) {
        name += kChars[b % (sizeof kChars - 1)];
    }
    return name;
}

int CreateTemporaryFile(int dirfd, std::string_view prefix, mode_t mode, std::string& name) {
    // O_EXCL makes any existing name, link or not, fail with EEXIST, and only that error tries a
    // new name; after 100 clashes the result is -1 with errno at EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(prefix);
        const int fd = ::openat(dirfd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

namespace {
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes is reported as EIO rather than retried, so the loop cannot spin.
        if (n <= 0) {
            errno = n == 0 ? EIO : errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
} // namespace

bool ReplaceWholeFile(std::string_view path, std::string_view bytes, std::string_view prefix,
                      mode_t newFileMode, std::optional<mode_t> exactMode, std::string* refused) {
    std::optional<WriteTarget> target = ResolveWriteTarget(path, refused);
    if (!target) {
        return false;
    }
    if (target->exists && !S_ISREG(target->fileStat.st_mode)) {
        errno = EINVAL; // a device or a fifo would become a plain file
        return false;
    }
    // Existing 0644 file, no exactMode: the temporary is made 0600 and chmodded to 0644 before the
    // rename. New file, no exactMode: it is made with newFileMode under the umask and never
    // chmodded. A set exactMode is applied by fchmod, which the umask does not touch.
    std::optional<mode_t> finalMode = exactMode;
    if (!finalMode && target->exists) {
        finalMode = target->fileStat.st_mode & 07777;
    }
    // While it is written, the replacement of an existing file is readable only by us.
    std::string name;
    UniqueFd fd(CreateTemporaryFile(target->folder.get(), prefix,
                                    target->exists || exactMode ? 0600 : newFileMode, name));
    if (fd.get() < 0) {
        return false;
    }
    const bool written = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 &&
                         (!finalMode || ::fchmod(fd.get(), *finalMode) == 0);
    // Closing by hand, after release() so the UniqueFd does not close again, lets a close error
    // fail the replacement.
    const int closed = ::close(fd.release());
    // The rename stays within one folder, so the name is replaced at once; a link on the way stays
    // and its target is replaced.
    if (!written || closed != 0 ||
        ::renameat(target->folder.get(), name.c_str(), target->folder.get(),
                   target->name.c_str()) != 0) {
        const int error = errno;
        (void)::unlinkat(target->folder.get(), name.c_str(), 0);
        errno = error;
        return false;
    }
    // The rename itself lasts only once the folder is synced; the file is whole either way.
    const UniqueFd folder(::openat(target->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) {
        (void)::fsync(folder.get());
    }
    return true;
}
