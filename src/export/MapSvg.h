#pragma once
// The map of where the space goes as an SVG file (brontelix-cli --format svg, the Export
// dialog's "svg"), drawn from TreemapLayout. Always UTF-8, without a byte-order mark. For
// scripts and viewers alike:
//   <svg width height>        ExportInput::mapWidth x mapHeight
//   <g data-path data-bytes>  a folder's frame, holding its own <rect class="frame"> (whose grey
//                             is the space of its files too small to draw), its files' tiles and
//                             its subfolders' frames
//   <rect data-path data-bytes fill>  a file; its <title> child gives the path and size. Coloured
//                             by type class, or by deletion risk where the files were analysed
//                             (MapColours.h)
// data-path is the path as UTF-8: a byte that is not valid UTF-8, and a character that XML 1.0
// does not allow (control characters other than tab, line feed and carriage return; U+FFFE,
// U+FFFF), is given as U+FFFD, and then, only then, data-path-bytes holds the exact bytes in
// base64. data-bytes is the size in bytes (a frame's: every found file below it).

#include "ExportWriters.h"

#include <string>
#include <string_view>

// Writes the map of `in` to `path` as WriteExport does (the extension rule, errno, `refused`).
[[nodiscard]] bool WriteMapSvg(const std::string& path, const ExportInput& in,
                               std::string* refused);

// `text` as XML character data or an attribute value: markup characters as references; tab,
// line feed and carriage return as references, so that attributes keep them; the characters XML
// 1.0 forbids and bytes that are not UTF-8 as U+FFFD. `exact` is set false when anything had to
// be replaced.
[[nodiscard]] std::string EscapeXml(std::string_view text, bool* exact = nullptr);
