#pragma once
// Ordering the found files by size, one of the three dates or type, either way.

#include "UnitFileInfo.h"

#include <cstdint>

// Sort keys; the code of a sort is the key plus SortAscending.
enum SortKey : int {
    SortBySize = 0,
    SortByCreationDate = 1,
    SortByLastAccessDate = 2,
    SortByLastWriteDate = 3,
    SortByType = 4,
};
inline constexpr int SortAscending = 128;

[[nodiscard]] bool IsValidSortCode(int code);

// Sorts `files` by `code`. Type sorts by IconIndex when registered icons are in use, else by
// TypeClass. Files with equal keys may end in any order. Returns false, and moves nothing, when
// the code is none of 0..4 and 128..132.
[[nodiscard]] bool SortList(FileList& files, int code, bool registeredIconsInUse);
