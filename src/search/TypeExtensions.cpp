#include "TypeExtensions.h"

#include "UnitFileInfo.h"

#include <string>
#include <unordered_map>

bool ExtensionInList(std::string_view extension, std::string_view list) {
    const auto at = list.find(extension);
    return at != std::string_view::npos && at + extension.size() < list.size() &&
           list[at + extension.size()] == ' ';
}

namespace {
std::uint8_t SearchLists(std::string_view lower) {
    for (std::size_t i = 0; i < TypeExtensions.size(); ++i) {
        if (ExtensionInList(lower, TypeExtensions[i])) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return Unclassified;
}

// An extension taken from the last dot of a name can only match where it ends an entry, so
// the classes of those endings, worked out once by the list search itself, answer every such
// lookup without searching the lists for each file.
const std::unordered_map<std::string, std::uint8_t>& ClassOfEnding() {
    static const auto table = [] {
        std::unordered_map<std::string, std::uint8_t> t;
        for (std::string_view list : TypeExtensions) {
            std::size_t start = 0;
            while (start < list.size()) {
                const std::size_t end = list.find(' ', start);
                const std::string_view entry = list.substr(start, end - start);
                const std::string ending(entry.substr(entry.find_last_of('.')));
                t.emplace(ending, SearchLists(ending));
                start = end + 1;
            }
        }
        return t;
    }();
    return table;
}
} // namespace

std::uint8_t TypeClassOf(std::string_view extension) {
    if (extension.empty()) {
        return Unclassified;
    }
    const std::string lower = LowerAscii(extension);
    if (lower.find('.', 1) != std::string::npos || lower.find(' ') != std::string::npos) {
        return SearchLists(lower);
    }
    const auto& table = ClassOfEnding();
    const auto it = table.find(lower);
    return it == table.end() ? static_cast<std::uint8_t>(Unclassified) : it->second;
}
