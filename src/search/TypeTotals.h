#pragma once
// How much of a list each type class takes: the files and bytes of each class that has any,
// largest first. Plain C++, any thread.

#include "FoundFiles.h"

#include "TypeClasses.h"

#include <array>
#include <cstdint>
#include <vector>

struct TypeTotal {
    std::uint8_t typeClass; // a TypeClassIndex; a damaged value counts as Unclassified
    std::uint64_t count;
    std::int64_t bytes;
};

// Counts kept by class, as a list keeps them while it grows and shrinks.
using ClassTotals = std::array<TypeTotal, TypeClassCount>;
[[nodiscard]] ClassTotals NoClassTotals();
// The classes that hold a file, by bytes from the most; equal bytes by more files, then in the
// order of kTypeClasses.
[[nodiscard]] std::vector<TypeTotal> LargestFirst(const ClassTotals& totals);

// The classes of `rows` of `files` (null: every row) that hold a file, by bytes from the most;
// equal bytes by more files, then in the order of kTypeClasses.
[[nodiscard]] std::vector<TypeTotal> TypeTotalsOf(const FoundFiles& files,
                                                  const std::vector<std::uint32_t>* rows = nullptr);
