#pragma once
// How much of a list each type class takes: the files and bytes of each class that has any,
// largest first. Plain C++, any thread.

#include "FoundFiles.h"

#include <cstdint>
#include <vector>

struct TypeTotal {
    std::uint8_t typeClass; // a TypeClassIndex; a damaged value counts as Unclassified
    std::uint64_t count;
    std::int64_t bytes;
};

// The classes of `rows` of `files` (null: every row) that hold a file, by bytes from the most;
// equal bytes by more files, then in the order of kTypeClasses.
[[nodiscard]] std::vector<TypeTotal> TypeTotalsOf(const FoundFiles& files,
                                                  const std::vector<std::uint32_t>* rows = nullptr);
