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
    std::uint64_t device = 0;
    bool hasBirth = false;
    Timestamp birth, access, modification, change;
    std::uint32_t mode = 0;
    std::uint32_t uid = 0;
};

// An open folder, read entry by entry. Owns its descriptor; cannot be copied.
// Not thread-safe: one reader belongs to one thread at a time.
class DirectoryReader {
public:
    // Opens `path` (symbolic links in the last component are followed only if followLink).
    DirectoryReader(const std::string& path, bool followLink);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    // errno of the failed open or read, 0 when none.
    [[nodiscard]] int error() const { return m_error; }
    [[nodiscard]] int fd() const { return m_fd; }

    // Next entry other than "." and ".."; false at the end or on a read error (see error()).
    // The name is NUL-terminated (name.data() may be passed to status()) and stays valid until
    // the next call.
    [[nodiscard]] bool next(std::string_view& name, EntryKind& kind);

    // Status of the entry `name` of this folder, without following a link.
    [[nodiscard]] bool status(const char* name, EntryStatus& out) const;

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
