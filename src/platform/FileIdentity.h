#pragma once
// Which file a path names: what a listed file was when it was found, and whether the path still
// names that same file. Plain C++, any thread.

#include "DirectoryReader.h"

#include <cstdint>
#include <string>

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    Timestamp modification;
};

enum class IdentityCheck : std::uint8_t {
    Same,       // the path names the same regular file, unchanged
    Changed,    // another file, a link, a folder, other contents, or nothing at all now
    Unreadable, // the path cannot be examined; errno tells why
};

// Whether `path` names the file `expected` describes. A last component that has become a
// symbolic link is "changed", never followed. Paths of any length.
[[nodiscard]] IdentityCheck CheckSameFile(const std::string& path, const FileIdentity& expected);

enum class DeleteOutcome : std::uint8_t {
    Deleted,
    Changed, // not the file that was listed (see CheckSameFile): left alone
    Failed,  // errno tells why
};

// Removes the file at `path` for good, only when it is still the file `expected` describes.
// The check and the removal act on the same opened parent folder, so that a folder swapped on
// the way between them cannot make another file of the same name go.
[[nodiscard]] DeleteOutcome DeleteIfSameFile(const std::string& path, const FileIdentity& expected);
