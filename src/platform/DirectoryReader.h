#pragma once
// Reading one folder: its entries with their kind, and the status of one entry. Symbolic
// links are never followed and automounts are never triggered. Linux only (getdents64, statx).

#include <cstdint>
#include <string>
#include <string_view>

enum class EntryKind : std::uint8_t { Unknown, File, Directory, Symlink, Other };

struct Timestamp {
    std::int64_t seconds = 0; // since the Unix epoch, UTC
    std::uint32_t nanoseconds = 0;
};

struct EntryStatus {
    EntryKind kind = EntryKind::Unknown;
    std::int64_t size = 0;
    // The space it takes on its disk (st_blocks): less than size for a sparse or compressed
    // file; the size where the file system does not say.
    std::int64_t allocated = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The entry is the root of a mount; unknown (false) where the kernel does not say.
    bool mountRoot = false;
    bool mountRootKnown = false;
    bool hasBirth = false;
    Timestamp birth, access, modification, change;
    std::uint32_t mode = 0;
    std::uint32_t uid = 0;
};

// An open folder, read entry by entry. Owns its descriptor; cannot be copied.
// Not thread-safe: one thread reads (next()); others may call status() and fd() meanwhile,
// which only use the descriptor.
class DirectoryReader {
public:
    // Opens `path` (symbolic links in the last component are followed only if followLink).
    // Paths of any length are opened, a piece at a time where they exceed PATH_MAX.
    DirectoryReader(const std::string& path, bool followLink);
    // Takes over a folder descriptor that the caller opened; with -1, the reader is closed
    // and error() is the errno of that failed open.
    explicit DirectoryReader(int openFd);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    // errno of the failed open or read, 0 when none.
    [[nodiscard]] int error() const { return m_error; }
    [[nodiscard]] int fd() const { return m_fd; }
    // Gives up ownership of the descriptor (the reader is closed afterwards); -1 if none.
    [[nodiscard]] int release();

    // Next entry other than "." and ".."; false at the end or on a read error (see error()).
    // The name is NUL-terminated (name.data() may be passed to status()) and stays valid until
    // the next call.
    [[nodiscard]] bool next(std::string_view& name, EntryKind& kind);

    // Status of the entry `name` of this folder, without following a link. On failure,
    // errno tells why.
    [[nodiscard]] bool status(const char* name, EntryStatus& out) const;
    // Status of the open folder itself.
    [[nodiscard]] bool selfStatus(EntryStatus& out) const;

private:
    int m_fd = -1;
    int m_error = 0;
    char* m_buffer = nullptr;
    long m_filled = 0;
    long m_pos = 0;
};

// When the file came to be: its birth time where the file system keeps one, else the earlier
// of its change and modification times. A birth time of exactly the Unix epoch counts as
// none: images made by some tools leave it zeroed, and no file was made at that instant.
[[nodiscard]] const Timestamp& CreationStamp(const EntryStatus& st);

// Status of a path, without following a link in its last component.
[[nodiscard]] bool PathStatus(const std::string& path, EntryStatus& out);

// Status of `name` in the open folder `dirFd` (AT_FDCWD for the working folder), without
// following a link; errno tells why on failure.
[[nodiscard]] bool StatusAt(int dirFd, const char* name, EntryStatus& out);

// Opens the entry `name` of the folder `dirFd` without crossing a mount point: a name that
// is a mount point fails with EXDEV, so what opens is on the folder's own mount. Where the
// kernel cannot tell (no openat2), it opens as openat does and says so in `checked` (false).
[[nodiscard]] int OpenOnSameMount(int dirFd, const char* name, int flags, bool& checked);

// Opens `relative` below `dirFd` (or an absolute path), a piece at a time when it is longer
// than PATH_MAX, so that depth never makes a folder unreachable. `flags` apply to the last
// component only; the pieces before it are opened as O_PATH folders. Returns the descriptor,
// or -1 with errno set.
[[nodiscard]] int OpenAtAnyLength(int dirFd, std::string_view relative, int flags);
