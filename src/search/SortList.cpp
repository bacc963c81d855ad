/*
 * Sorts a list of row numbers by a key taken from each found row: size, a date, or the icon index
 * or type class. Each key is read once into a record beside the row's old place, then the records
 * are sorted. Ties fall back to the old place, so std::sort gives a stable result in both
 * directions.
 */
#include "SortList.h"

#include <algorithm>
#include <utility>

namespace {

// Each row's key read once into a small record beside its place, then those records sorted:
// the comparisons never reach back into the store.
template <typename Key, typename Project>
void SortByKey(const FoundFiles& files, std::vector<std::uint32_t>& order, bool ascending,
               Project key) {
    struct Keyed {
        Key key;
        // Position in `order` before the sort; equal keys compare on this, so that std::sort
        // behaves as a stable sort.
        std::uint32_t place; // in the order before: ties keep it
        std::uint32_t row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        keyed.push_back({key(files.row(order[i])), static_cast<std::uint32_t>(i), order[i]});
    }
    if (ascending) {
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            return a.key < b.key || (!(b.key < a.key) && a.place < b.place);
        });
    } else {
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            // Only the key comparison is reversed; ties still go by ascending place. For example,
            // rows at places 0 and 1 with equal sizes stay 0 then 1 in a descending sort too.
            return b.key < a.key || (!(a.key < b.key) && a.place < b.place);
        });
    }
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        order[i] = keyed[i].row;
    }
}

} // namespace

bool IsValidSortCode(int code) {
    // Clears the direction bit: 130 gives key 2 (last access, ascending), and 133 gives 5, which
    // is rejected.
    const int key = code & ~SortAscending;
    return code >= 0 && key >= SortBySize && key <= SortByType;
}

bool SortOrder(const FoundFiles& files, std::vector<std::uint32_t>& order, int code,
               bool registeredIconsInUse) {
    if (!IsValidSortCode(code)) {
        return false;
    }
    // An empty list or a single row is already in order; the code was checked first, so an invalid
    // code still fails.
    if (order.size() < 2) {
        return true;
    }
    const bool ascending = (code & SortAscending) != 0;
    switch (code & ~SortAscending) {
    case SortBySize:
        SortByKey<std::int64_t>(files, order, ascending, [](const FoundRow& r) { return r.size; });
        break;
    case SortByCreationDate:
        SortByKey<TDateTime>(files, order, ascending, [](const FoundRow& r) { return r.created; });
        break;
    case SortByLastAccessDate:
        SortByKey<TDateTime>(files, order, ascending, [](const FoundRow& r) { return r.accessed; });
        break;
    case SortByLastWriteDate:
        SortByKey<TDateTime>(files, order, ascending, [](const FoundRow& r) { return r.modified; });
        break;
    default:
        // The same `code` sorts by the registered icon's index or by the type class, depending on
        // the caller's flag.
        if (registeredIconsInUse) {
            SortByKey<std::int32_t>(files, order, ascending,
                                    [](const FoundRow& r) { return r.iconIndex; });
        } else {
            SortByKey<std::int32_t>(files, order, ascending,
                                    [](const FoundRow& r) { return std::int32_t{r.typeClass}; });
        }
    }
    return true;
}
