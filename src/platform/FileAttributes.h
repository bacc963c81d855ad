#pragma once
// The four file attributes the program shows and scores, as this platform keeps them:
// read-only (the user may not write the file), hidden (the name begins with "."), and the
// archive and system bits where the file system keeps DOS attributes (FAT, exFAT, NTFS, SMB).

#include "DirectoryReader.h"

#include <string>
#include <vector>

struct FileAttributes {
    bool readOnly = false;
    bool hidden = false;
    bool archive = false;
    bool system = false;

    // What attributes that cannot be read count as.
    static FileAttributes AllSet() { return {true, true, true, true}; }
    bool operator==(const FileAttributes&) const = default;
};

// The attributes of the file at `path` now; AllSet() when the file cannot be reached.
// Paths of any length.
[[nodiscard]] FileAttributes ReadFileAttributes(const std::string& path);

// The attributes of the entry `name` of the open folder `dirFd`, whose status `st` the caller
// has read already (the walk has it, and its folder open).
[[nodiscard]] FileAttributes ReadFileAttributesAt(int dirFd, const char* name,
                                                  const EntryStatus& st);

// The files in use as swap space (from /proc/swaps; the text is passed in for tests).
[[nodiscard]] std::vector<std::string> ActiveSwapFiles();
[[nodiscard]] std::vector<std::string> ParseSwaps(const std::string& procSwapsText);
