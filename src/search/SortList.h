#pragma once
// Ordering the found files by size, one of the three dates or type, either way.

#include "FoundFiles.h"

#include <cstdint>
#include <vector>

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

// The rows of `files` listed in `order`, sorted by `code`. Type sorts by the icon index when
// registered icons are in use, else by the type class. Rows with equal keys keep their order
// in `order`, so a sort on one key refines the sort before it. Returns false, and leaves
// `order` as it was, when the code is none of 0..4 and 128..132. Only reads `files` (any
// thread, see FoundFiles for appending meanwhile).
[[nodiscard]] bool SortOrder(const FoundFiles& files, std::vector<std::uint32_t>& order, int code,
                             bool registeredIconsInUse);
