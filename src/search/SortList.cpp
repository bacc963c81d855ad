#include "SortList.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Sorts indexes by a projected key, then moves each record once: cheaper than swapping
// records (two strings each) through the whole sort.
template <typename Project> void SortByKey(FileList& files, bool ascending, Project key) {
    using Key = decltype(key(files.front()));
    std::vector<std::pair<Key, std::uint32_t>> order;
    order.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        order.emplace_back(key(files[i]), static_cast<std::uint32_t>(i));
    }
    if (ascending) {
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return b.first < a.first; });
    }
    FileList sorted;
    for (const auto& entry : order) {
        sorted.push_back(std::move(files[entry.second]));
    }
    files = std::move(sorted);
}

} // namespace

bool IsValidSortCode(int code) {
    const int key = code & ~SortAscending;
    return code >= 0 && key >= SortBySize && key <= SortByType;
}

bool SortList(FileList& files, int code, bool registeredIconsInUse) {
    if (!IsValidSortCode(code)) {
        return false;
    }
    if (files.size() < 2) {
        return true;
    }
    const bool ascending = (code & SortAscending) != 0;
    switch (code & ~SortAscending) {
    case SortBySize:
        SortByKey(files, ascending, [](const FileInfo& f) { return f.FileSize; });
        break;
    case SortByCreationDate:
        SortByKey(files, ascending, [](const FileInfo& f) { return f.CreationDate; });
        break;
    case SortByLastAccessDate:
        SortByKey(files, ascending, [](const FileInfo& f) { return f.LastAccessDate; });
        break;
    case SortByLastWriteDate:
        SortByKey(files, ascending, [](const FileInfo& f) { return f.LastWriteDate; });
        break;
    default:
        if (registeredIconsInUse) {
            SortByKey(files, ascending, [](const FileInfo& f) { return f.IconIndex; });
        } else {
            SortByKey(files, ascending,
                      [](const FileInfo& f) { return static_cast<int>(f.TypeClass); });
        }
    }
    return true;
}
