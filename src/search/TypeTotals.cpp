/*
 * Counts the files and bytes of each type class over a list's rows. NoClassTotals gives a zeroed
 * table whose entry k is labelled class k. TypeTotalsOf fills that table row by row, then
 * LargestFirst drops the classes with no file and orders the rest by bytes.
 */
#include "TypeTotals.h"

#include "TypeClasses.h"

#include <algorithm>
#include <array>

ClassTotals NoClassTotals() {
    ClassTotals all{};
    for (int k = 0; k < TypeClassCount; ++k) {
        all[static_cast<std::size_t>(k)].typeClass = static_cast<std::uint8_t>(k);
    }
    return all;
}

std::vector<TypeTotal> LargestFirst(const ClassTotals& totals) {
    std::vector<TypeTotal> out;
    std::copy_if(totals.begin(), totals.end(), std::back_inserter(out),
                 [](const TypeTotal& t) { return t.count > 0; });
    // stable_sort keeps ties in both bytes and count in kTypeClasses order, as the header
    // promises.
    std::stable_sort(out.begin(), out.end(), [](const TypeTotal& a, const TypeTotal& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.count > b.count;
    });
    return out;
}

std::vector<TypeTotal> TypeTotalsOf(const FoundFiles& files,
                                    const std::vector<std::uint32_t>* rows) {
    ClassTotals all = NoClassTotals();
    const std::size_t count = rows != nullptr ? rows->size() : files.size();
    for (std::size_t i = 0; i < count; ++i) {
        const FoundRow& r = files.row(rows != nullptr ? (*rows)[i] : i);
        // A damaged typeClass goes through TypeClassRowOf to Unclassified, so the index always
        // stays inside the array.
        TypeTotal& t = all[TypeClassRowOf(r.typeClass).typeClass];
        ++t.count;
        t.bytes += r.size;
    }
    return LargestFirst(all);
}
