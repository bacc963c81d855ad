#pragma once
// Where the space goes: the found files as a squarified treemap (Bruls, Huizing and van Wijk,
// 2000), nested by folder. Each folder is a frame whose area is the sum of the sizes of the
// found files below it; each file a tile inside its folder's frame, its area proportional to its
// size. Tiles that would cover less than a square unit are not emitted: their bytes stay in their
// folder's frame as one undivided rest (counted in TreemapFolder), so the frame keeps its area and
// the output stays about as long as the rectangle has square units, whatever the file count.
//
// Plain C++, any thread; the result refers to `files` only by row numbers, and its folder paths
// are views into the list's folder text, so the list must outlive the result and not be cleared.

#include "FoundFiles.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

enum class TreemapKind : std::uint8_t { File, Folder };

// A rectangle of the map; x grows to the right, y downwards.
struct TreemapRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct TreemapTile {
    // Kept in float: a tile is a few units of a screen or an image wide, and a million of them
    // stay small.
    float x;
    float y;
    float width;
    float height;
    // A file's row in the list, or a folder's place in TreemapLayout::folders.
    std::uint32_t ref;
    // The root frame is 0; a frame or tile inside a frame of depth d has depth d + 1.
    std::uint16_t depth;
    TreemapKind kind;
};

struct TreemapFolder {
    std::string_view path;  // as the list holds it (the search's own spelling of the folder)
    std::int64_t bytes = 0; // every found file below it
    std::uint32_t files = 0;
    // The files and subfolders too small to be drawn, and the bytes they hold.
    std::uint32_t restCount = 0;
    std::int64_t restBytes = 0;
};

struct TreemapLayout {
    // Frames before what they hold: tiles[0] is the root's frame (when there is anything to show);
    // every tile lies inside the last folder tile of the depth above it that precedes it.
    std::vector<TreemapTile> tiles;
    std::vector<TreemapFolder> folders;
};

struct TreemapInput {
    const FoundFiles* files = nullptr;
    // The rows to show; null means every row of the list.
    const std::vector<std::uint32_t>* rows = nullptr;
    // Only this folder and what is below it (a zoom), spelt as the list spells its folders;
    // empty: everything, below the folder that all the rows share.
    std::string_view zoom;
};

// Lays out `in` in `area`. The order of the rows does not matter.
[[nodiscard]] TreemapLayout LayOutTreemap(const TreemapInput& in, const TreemapRect& area);
