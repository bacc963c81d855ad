#pragma once
// A list read back (ListInput.h) set beside this machine's disk. A list names no file's identity,
// so a row is tied to a file here only when the file at its path matches what the list says of
// it; a row of another machine, or one whose file was replaced, is then never acted on.

#include "FoundFiles.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// This machine's name as the list writer's --host would give it (gethostname); "" if unknown.
[[nodiscard]] std::string ThisHostName();

// Gives each row of this machine (no host named, or `localHost`) the identity of the file at its
// path (device, inode, modification time, space on disk) when that file is a regular file of the
// listed size and modification second; other rows keep none (device and inode 0). Not while
// another thread reads `files`. `cancelled` is asked now and then and ends the work early.
void TakeIdentitiesFromDisk(FoundFiles& files, std::string_view localHost,
                            const std::function<bool()>& cancelled = {});

enum class RowPlace {
    Here,      // the file at the path is the one listed
    OtherHost, // listed on another machine
    Changed,   // gone, replaced, or never matched the list
};

// Where stored row `i` of `files` stands now: its host, then the path looked at afresh (without
// following a link) against the identity the row holds. The modification time counts too: a
// file removed and another made in its place may get the freed inode number.
[[nodiscard]] RowPlace PlaceOfRow(const FoundFiles& files, std::size_t i,
                                  std::string_view localHost);
