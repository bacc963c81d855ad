#pragma once
// The extension lists of the file-type classes and the lookup that gives a file its class.

#include <array>
#include <cstdint>
#include <string_view>

// List i holds the extensions of class i, lower case, each with its dot and followed by one
// blank. Kept exactly as shipped, odd and duplicate entries included: the lookup's
// first-occurrence rule makes some of them unreachable, and the classes users see depend on it.
extern const std::array<std::string_view, 17> TypeExtensions;

// True when the FIRST occurrence of `extension` in `list` is followed by a blank.
[[nodiscard]] bool ExtensionInList(std::string_view extension, std::string_view list);

// The class 0..16 of a lower- or mixed-case extension (".MKV"), 17 (Unclassified) when no list
// matches or the extension is empty. The lowest matching list wins.
[[nodiscard]] std::uint8_t TypeClassOf(std::string_view extension);
