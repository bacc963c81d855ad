#pragma once
// The extension lists of the file-type classes and the lookup that gives a file its class.

#include "TypeClasses.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// List i holds the extensions of class i (see kTypeClasses): the classes that have a list, in
// the order the lookup tries them.
inline constexpr auto TypeExtensions = [] {
    std::array<std::string_view, TypeClassCount - 1> lists{};
    for (std::size_t k = 0; k < lists.size(); ++k) {
        lists[k] = kTypeClasses[k].extensions;
    }
    return lists;
}();

// True when the FIRST occurrence of `extension` in `list` is followed by a blank.
[[nodiscard]] bool ExtensionInList(std::string_view extension, std::string_view list);

// The class of a lower- or mixed-case extension (".MKV"), Unclassified when no list matches or
// the extension is empty. The lowest matching list wins.
[[nodiscard]] std::uint8_t TypeClassOf(std::string_view extension);
