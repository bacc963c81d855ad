/*
 * Reads Linux folders by calling getdents64 directly into a reused buffer, turning each record
 * into a name and an EntryKind. statx gives the EntryStatus of an entry or of the open folder
 * itself, never following a link or triggering an automount. OpenAtAnyLength reaches paths longer
 * than PATH_MAX by opening O_PATH folders one piece at a time; the path constructor and PathStatus
 * both rely on it. OpenOnSameMount tries openat2 first and, once that call proves unavailable,
 * uses plain openat for the rest of the process.
 */
#include "DirectoryReader.h"

#include "UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Allocated only on the first next() call and kept until destruction.
constexpr long kBufferSize = 64 * 1024;

// The record getdents64 fills: inode (8 bytes), offset (8), record length (2), type (1), name.
constexpr long kRecLenOffset = 16;
constexpr long kTypeOffset = 18;
constexpr long kNameOffset = 19;

// Sockets, FIFOs and devices become Other; this mapping never yields Unknown.
EntryKind KindOfMode(std::uint32_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return EntryKind::File;
    case S_IFDIR:
        return EntryKind::Directory;
    case S_IFLNK:
        return EntryKind::Symlink;
    default:
        return EntryKind::Other;
    }
}

// Every call adds AT_SYMLINK_NOFOLLOW and AT_NO_AUTOMOUNT to `flags`. On failure, statx's errno is
// left for the caller.
bool StatusWithFlags(int dirfd, const char* name, int flags, EntryStatus& out) {
    struct statx sx {};
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME |
                          STATX_CTIME | STATX_BTIME | STATX_UID | STATX_INO | STATX_BLOCKS;
    if (statx(dirfd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0) {
        return false;
    }
    out.inode = sx.stx_ino;
    // The attributes mask says whether the kernel reports the mount-root bit at all; without it,
    // mountRoot stays false.
    out.mountRootKnown = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
    out.mountRoot = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    out.kind = KindOfMode(sx.stx_mode);
    out.mode = sx.stx_mode;
    out.uid = sx.stx_uid;
    out.size = static_cast<std::int64_t>(sx.stx_size);
    // Blocks of 512 bytes, whatever the file system's own block size.
    out.allocated = (sx.stx_mask & STATX_BLOCKS) != 0
                        ? static_cast<std::int64_t>(sx.stx_blocks) * 512
                        : out.size;
    // Major number in the high 32 bits, minor in the low: major 8, minor 1 gives
    // 0x0000000800000001.
    out.device = (static_cast<std::uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    // birth is copied even when absent, so readers must check hasBirth, as CreationStamp does.
    out.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    out.birth = {sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
    out.access = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    out.modification = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    out.change = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    return true;
}
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
} // namespace

bool StatusAt(int dirFd, const char* name, EntryStatus& out) {
    return StatusWithFlags(dirFd, name, 0, out);
}

// Example: a 5000-byte path with PATH_MAX 4096 is cut at its last '/' at or before index 4095.
// That prefix is opened as an O_PATH folder, and the remainder is opened relative to it.
int OpenAtAnyLength(int dirFd, std::string_view relative, int flags) {
    int base = dirFd;
    UniqueFd owned; // the folder reached so far, closed once the next step is open
    std::string piece;
    for (;;) {
        // The longest run of whole components that the kernel takes in one call.
        std::size_t cut = relative.size();
        // >= because PATH_MAX counts the terminating NUL.
        if (relative.size() >= PATH_MAX) {
            cut = relative.rfind('/', PATH_MAX - 1);
            // No slash within the limit, or only a leading one, means a single piece that is too
            // long to open.
            if (cut == std::string_view::npos || cut == 0) {
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        piece.assign(relative.substr(0, cut));
        const bool last = cut == relative.size();
        const int fd =
            ::openat(base, piece.c_str(), last ? flags : (O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (fd < 0 || last) {
            return fd; // `owned` closes keeping errno
        }
        // Closes the previous intermediate folder only after the next one is open from it.
        owned.reset(fd);
        base = fd;
        relative.remove_prefix(cut + 1);
    }
}

// Every openat2 result other than ENOSYS or EPERM, EXDEV included, is returned with checked true.
int OpenOnSameMount(int dirFd, const char* name, int flags, bool& checked) {
    // Kernels before 5.6 (or a sandbox that filters the call) have no openat2; asked once.
    static std::atomic<bool> unavailable{false};
    // Relaxed order is enough: the flag only ever goes from false to true, and a race just lets
    // another thread try openat2 once more.
    if (!unavailable.load(std::memory_order_relaxed)) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags);
        how.resolve = RESOLVE_NO_XDEV;
        const long fd = ::syscall(SYS_openat2, dirFd, name, &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            checked = true;
            return static_cast<int>(fd);
        }
        unavailable.store(true, std::memory_order_relaxed);
    }
    checked = false;
    return ::openat(dirFd, name, flags);
}

// An empty path means "/". O_NOFOLLOW affects only the last component, and errno is kept as
// error() when the open fails.
DirectoryReader::DirectoryReader(const std::string& path, bool followLink)
    : m_fd(OpenAtAnyLength(AT_FDCWD, path.empty() ? std::string_view("/") : std::string_view(path),
                           kFolderFlags | (followLink ? 0 : O_NOFOLLOW))) {
    if (m_fd < 0) {
        m_error = errno;
    }
}

DirectoryReader::DirectoryReader(int openFd) : m_fd(openFd) {
    if (m_fd < 0) {
        m_error = errno;
    }
}

int DirectoryReader::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

DirectoryReader::~DirectoryReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    std::free(m_buffer);
}

// A new batch is fetched only when the previous one is used up. A return of 0 from getdents64 is
// the end and leaves m_error unchanged, so error() separates the end from a failure.
bool DirectoryReader::next(std::string_view& name, EntryKind& kind) {
    if (m_fd < 0) {
        return false;
    }
    for (;;) {
        if (m_pos >= m_filled) {
            if (m_buffer == nullptr) {
                m_buffer = static_cast<char*>(std::malloc(kBufferSize));
                if (m_buffer == nullptr) {
                    m_error = ENOMEM;
                    return false;
                }
            }
            const long n = ::syscall(SYS_getdents64, m_fd, m_buffer, kBufferSize);
            if (n < 0) {
                m_error = errno;
                return false;
            }
            if (n == 0) {
                return false;
            }
            m_filled = n;
            m_pos = 0;
        }
        const char* record = m_buffer + m_pos;
        unsigned short recLen = 0;
        // memcpy reads the two-byte length without depending on the alignment of the record.
        std::memcpy(&recLen, record + kRecLenOffset, sizeof recLen);
        const auto type = static_cast<unsigned char>(record[kTypeOffset]);
        // The position advances before the dot check, so "." and ".." are skipped by continue.
        m_pos += recLen;
        const char* n = record + kNameOffset;
        // n[1] is read only after n[0] is '.', and the NUL that ends each name keeps n[2] inside
        // the record.
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) {
            continue;
        }
        name = std::string_view(n);
        switch (type) {
        case DT_REG:
            kind = EntryKind::File;
            break;
        case DT_DIR:
            kind = EntryKind::Directory;
            break;
        case DT_LNK:
            kind = EntryKind::Symlink;
            break;
        // Some file systems leave d_type unset; callers then need status() to learn the kind.
        case DT_UNKNOWN:
            kind = EntryKind::Unknown;
            break;
        default:
            kind = EntryKind::Other;
        }
        return true;
    }
}

bool DirectoryReader::status(const char* name, EntryStatus& out) const {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return StatusAt(m_fd, name, out);
}

bool DirectoryReader::selfStatus(EntryStatus& out) const {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    // An empty name with AT_EMPTY_PATH states the descriptor's own folder.
    return StatusWithFlags(m_fd, "", AT_EMPTY_PATH, out);
}

// Example: with no birth time, change at 100.5 s and modification at 100.2 s, modification is
// returned. A tie also returns modification.
const Timestamp& CreationStamp(const EntryStatus& st) {
    if (st.hasBirth && (st.birth.seconds != 0 || st.birth.nanoseconds != 0)) {
        return st.birth;
    }
    const bool changeFirst = st.change.seconds < st.modification.seconds ||
                             (st.change.seconds == st.modification.seconds &&
                              st.change.nanoseconds < st.modification.nanoseconds);
    return changeFirst ? st.change : st.modification;
}

// Short paths are stated directly. Longer ones are split at the last '/': the folder is opened
// piece by piece and the final name is stated inside it.
bool PathStatus(const std::string& path, EntryStatus& out) {
    if (path.size() < PATH_MAX) {
        return StatusAt(AT_FDCWD, path.c_str(), out);
    }
    const auto slash = path.rfind('/');
    const UniqueFd dir(OpenAtAnyLength(AT_FDCWD, std::string_view(path).substr(0, slash),
                                       O_PATH | O_DIRECTORY | O_CLOEXEC));
    return dir && StatusAt(dir.get(), path.c_str() + slash + 1, out); // errno kept on close
}
