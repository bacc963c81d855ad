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
    Unreadable, // the path cannot be examined; `error` tells why
};

// The outcome and, for a failure, its errno value, carried here so that nothing the caller does
// in between can change it.
struct IdentityResult {
    IdentityCheck check = IdentityCheck::Unreadable;
    int error = 0;
};

// Whether `path` names the file `expected` describes. A last component that has become a
// symbolic link is "changed", never followed. Paths of any length.
[[nodiscard]] IdentityResult CheckSameFile(const std::string& path, const FileIdentity& expected);

enum class DeleteOutcome : std::uint8_t {
    Deleted,
    Changed, // not the file that was listed (see CheckSameFile): left alone
    Failed,  // `error` tells why
};

struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::Failed;
    int error = 0; // the errno value for Failed, else 0
};

// Removes the file at `path` for good, only when it is still the file `expected` describes.
// The check and the removal act on the same opened parent folder, so that a folder swapped on
// the way between them cannot make another file of the same name go.
[[nodiscard]] DeleteResult DeleteIfSameFile(const std::string& path, const FileIdentity& expected);
