#pragma once
// Duplicate found files: files of a FoundFiles list with equal content. Plain C++, no Qt.
//
// Stages, each reading only what the one before left open:
//   1. equal size (no read; empty files are never duplicates of anything);
//   2. SHA-256 of the first and last 16 KiB (of the whole file when that is all there is);
//   3. the whole file, for what is still equal after stage 2: up to eight files that share a
//      size and ends are compared with one another byte for byte, piece by piece, each read
//      no further than its last equal piece (exact, and no hash to compute); more are hashed
//      with SHA-256, as are files so compared that turn out to be two groups or more.
// A cryptographic hash, so that no crafted pair of different files can be made to look equal.
// Hard links (one device and inode) are one file: hashed once, shown together in their group,
// never a group of their own. A disk serves one file at a time (large sequential reads, the next
// one asked for while the last is hashed), different disks in parallel; files that the page
// cache holds are hashed on every core. Pages that a read brought into the cache are dropped
// again, so finding duplicates does not push everything else out of memory.
//
// A file is opened without following a link and its descriptor checked against the row (device,
// inode, size, modification time); it is checked again after its last read. A file that is no
// longer the one found, or that changes while it is read, or cannot be read, leaves its group
// and becomes a problem: it is never called a duplicate.

#include "FileIdentity.h"
#include "FoundFiles.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// One set of files with equal content.
struct DuplicateGroup {
    std::int64_t size = 0;
    // Rows of the list: the files of equal content, the hard links of one file next to each
    // other, the files in the order of their first row.
    std::vector<std::uint32_t> rows;
    // For each of `rows`: which file of the group it is (0, 1, ...); rows with equal numbers are
    // hard links of one file, and removing one of them frees nothing.
    std::vector<std::uint32_t> file;
    // For each of `rows`: 1 when some of its extents are shared with another file (a reflink
    // copy on Btrfs or XFS): removing it frees little.
    std::vector<std::uint8_t> sharedExtents;
    std::uint32_t fileCount = 0; // distinct files (inodes), at least 2
    // SHA-256 of the whole file; of its first and last 16 KiB for files compared byte for byte.
    std::array<std::uint8_t, 32> digest{};

    // The space that all but one copy take.
    [[nodiscard]] std::int64_t copiesBytes() const { return size * (fileCount - 1); }
    // True when row index `i` has hard links in this group.
    [[nodiscard]] bool hasLinks(std::size_t i) const;
};

enum class DuplicateProblemKind : std::uint8_t {
    Changed,    // not the file that was found any more, or it changed while it was read
    Unreadable, // could not be opened or read; `error` is the errno value
};

struct DuplicateProblem {
    std::uint32_t row = 0;
    DuplicateProblemKind kind = DuplicateProblemKind::Unreadable;
    int error = 0;
};

struct DuplicateProgress {
    std::uint64_t bytesRead = 0;
    // What is still to be read plus what was read; it shrinks when a stage rules files out.
    std::uint64_t bytesToRead = 0;
};

struct DuplicateOptions {
    // Set from any thread to stop at the next read; the result then has `cancelled` set and no
    // groups.
    const std::atomic<bool>* cancel = nullptr;
    // Called after each read, from the reading threads, one call at a time.
    std::function<void(const DuplicateProgress&)> progress;
    // A test seam: called after each read of `row`'s file, `offset` bytes into it.
    std::function<void(std::uint32_t row, std::int64_t offset)> afterRead;
    // The size of one read of the whole-file stage.
    std::size_t readSize = std::size_t{4} << 20;
    // Threads per disk (0: one per core). Only one of them reads from the disk at a time; the
    // others hash what the page cache holds.
    unsigned threadsPerDisk = 0;
};

struct DuplicateResult {
    // Largest space taken by copies first; equal space: larger files first.
    std::vector<DuplicateGroup> groups;
    std::vector<DuplicateProblem> problems; // in row order
    std::uint64_t bytesRead = 0;
    bool cancelled = false;
};

// The duplicates among every row of `files`. Blocks until done; `files` must not change meanwhile.
[[nodiscard]] DuplicateResult FindDuplicates(const FoundFiles& files,
                                             const DuplicateOptions& options = {});
// The duplicates among the given rows of `files`.
[[nodiscard]] DuplicateResult FindDuplicates(const FoundFiles& files,
                                             std::vector<std::uint32_t> rows,
                                             const DuplicateOptions& options = {});

// Just before removing copies of a group: whether `row` (the copy that is kept) is still the
// file that was hashed (same device, inode, size and modification time; not a link). Anything
// but Same means: remove nothing of that group.
[[nodiscard]] IdentityResult CheckKeptCopy(const FoundFiles& files, std::uint32_t row);

// Whether the open file `fd` shares some of its extents with another file (FIEMAP); false when
// the file system cannot say.
[[nodiscard]] bool HasSharedExtents(int fd);
