/*
 * Writes the treemap of the found files as one SVG file. LayOutTreemap places the tiles in the
 * requested size, 1200 by 800 when none is given. Tiles are written in layout order: each folder
 * as a <g> group with a grey frame, each file as a <rect> coloured by type and risk, with its path
 * and size as a tooltip. Paths pass through EscapeXml, and their exact bytes are added in base64
 * where the escaped text differs. Output is gathered in a string and written in pieces of about 64
 * KiB, and the file is committed only after the last tile and a final progress call.
 */
#include "MapSvg.h"

#include "MachineRecords.h"
#include "MapColours.h"
#include "OpenExportFile.h"
#include "TextFormat.h"
#include "TreemapLayout.h"
#include "Utf8.h"

#include <cerrno>
#include <charconv>
#include <vector>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// A coordinate to a hundredth of a pixel, without trailing zeros.
void PutNumber(std::string& out, double value) {
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A failed conversion leaves `text` empty, which prints as "0".
    std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    // Fixed format with two decimals always has a '.', which stops the stripping: 300.00 gives
    // "300" and 12.50 gives "12.5".
    while (text.ends_with('0')) {
        text.remove_suffix(1);
    }
    if (text.ends_with('.')) {
        text.remove_suffix(1);
    }
    out += text.empty() || text == "-" ? std::string_view("0") : text;
}

void PutBox(std::string& out, const TreemapTile& t) {
    out += " x=\"";
    PutNumber(out, t.x);
    out += "\" y=\"";
    PutNumber(out, t.y);
    out += "\" width=\"";
    PutNumber(out, t.width);
    out += "\" height=\"";
    PutNumber(out, t.height);
    out += '"';
}

// data-path, and data-path-bytes where data-path could not be the exact path.
void PutPath(std::string& out, std::string_view path) {
    bool exact = true;
    out += " data-path=\"";
    out += EscapeXml(path, &exact);
    out += '"';
    if (!exact) {
        out += " data-path-bytes=\"" + Base64(path) + '"';
    }
}

} // namespace

std::string EscapeXml(std::string_view text, bool* exact) {
    std::string out;
    out.reserve(text.size());
    bool same = true;
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
        text.remove_prefix(sequence.size());
        const auto c = static_cast<unsigned char>(sequence[0]);
        // XML 1.0 allows none of these: bytes that begin no valid sequence, C0 controls other than
        // TAB, LF and CR, and U+FFFE and U+FFFF. Each becomes U+FFFD and marks the text as not
        // exact.
        if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
            sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF") {
            out += kReplacement;
            same = false;
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // TAB, LF and CR become character references, so an attribute value keeps them instead of
        // turning them into spaces.
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += sequence;
        }
    }
    if (exact != nullptr) {
        *exact = same;
    }
    return out;
}

bool WriteMapSvg(const std::string& path, const ExportInput& in, std::string* refused) {
    auto file = OpenExportFile(path, ExportExtension(ExportFormat::Svg), refused);
    if (!file) {
        return false;
    }
    const int width = in.mapWidth > 0 ? in.mapWidth : 1200;
    const int height = in.mapHeight > 0 ? in.mapHeight : 800;
    TreemapLayout map;
    // Without files the layout stays empty, and the SVG holds only its header and closing tag.
    if (in.files != nullptr) {
        TreemapInput layout;
        layout.files = in.files;
        layout.rows = in.order;
        map = LayOutTreemap(layout, {0, 0, double(width), double(height)});
    }
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n<title>" +
                      EscapeXml(in.searchRoot) +
                      "</title>\n<style>rect{stroke:#808080;stroke-width:0.5}"
                      ".frame{fill:#808080;fill-opacity:0.3}</style>\n";
    std::size_t open = 0; // frames begun and not yet closed: the depth of the next one
    std::string filePath;
    constexpr std::size_t kProgressEvery = 4096;
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        // Every 4096 tiles, skipping the first, the progress callback may cancel. errno is then
        // set to ECANCELED, and the function returns without committing.
        if (i % kProgressEvery == 0 && i > 0 && in.progress && !in.progress(i)) {
            errno = ECANCELED;
            return false;
        }
        const TreemapTile& t = map.tiles[i];
        if (t.kind == TreemapKind::Folder) {
            // Before a folder at depth d, the groups deeper than d are closed. With 3 open and a
            // new folder at depth 1, two groups close, and the new group becomes the second one
            // open.
            for (; open > t.depth; --open) {
                out += "</g>\n";
            }
            const TreemapFolder& folder = map.folders[t.ref];
            out += "<g";
            PutPath(out, folder.path);
            out += " data-bytes=\"" + std::to_string(folder.bytes) + "\">\n<rect class=\"frame\"";
            PutBox(out, t);
            out += "/>\n";
            ++open;
        } else {
            // A file tile's `ref` indexes the found files, while a folder tile's indexes the
            // layout's folders.
            const FoundRow& row = in.files->row(t.ref);
            filePath.clear();
            in.files->appendFullPath(t.ref, filePath);
            out += "<rect";
            PutPath(out, filePath);
            out += " data-bytes=\"" + std::to_string(row.size) + '"';
            PutBox(out, t);
            out += " fill=\"";
            out += MapColourOf(row.typeClass, row.riskScore);
            out += "\"><title>" + EscapeXml(filePath) + " (" +
                   EscapeXml(ListSizeText(row.size, in.lang, in.locale)) + ")</title></rect>\n";
        }
        // Writes once the buffer reaches 64 KiB, so a large map is not held whole in memory.
        if (out.size() >= 65536) {
            file->write(out);
            out.clear();
        }
    }
    for (; open > 0; --open) {
        out += "</g>\n";
    }
    out += "</svg>\n";
    file->write(out);
    // A last progress call, with the tile count, can still cancel before the file is committed.
    if (in.progress && !in.progress(map.tiles.size())) {
        errno = ECANCELED;
        return false;
    }
    return file->commit();
}
