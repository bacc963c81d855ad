#pragma once
// The text and HTML export files, in UTF-8 or UTF-16LE, each with its byte-order mark, the
// CSV file for spreadsheets and scripts, and the SVG map of where the space goes (MapSvg.h).

#include "ExportFormats.h"
#include "FoundFiles.h"
#include "Locale.h"
#include "TDateTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ExportInput {
    const FoundFiles* files = nullptr;
    // The rows of `files` in the order shown; null means every row in stored order.
    const std::vector<std::uint32_t>* order = nullptr;
    std::string searchRoot;
    std::int64_t foundTotalSize = 0;
    bool showFullPath = true; // else the file name only
    bool sizeInMiB = false;   // else each size in the unit that fits it
    int lang = 0;
    Locale locale;
    TDateTime today = 0; // "Date of search" shows the day of the export
    std::string websiteAddress;
    std::string websiteUrl;
    // The size of the SVG map, in pixels.
    int mapWidth = 1200;
    int mapHeight = 800;
    // Called after every few thousand rows with the count written; returning false cancels
    // the export: WriteExport then returns false with errno ECANCELED, and a file that was
    // being replaced is as it was. Called on the thread that writes.
    std::function<bool(std::size_t written)> progress;
};

enum class ExportEncoding { Utf8, Utf16le };

// Writes the whole file to `path` (with the format's extension appended by the extension rule)
// and returns true; false when the file could not be created or written, with errno telling why.
// How the target is replaced or written (links, modes, devices) is told in OpenExportFile.h.
// The caller reports the failure; a link or file refused as another user's (see WriteTarget.h)
// gives EACCES and its path in `refused`. The one entry point of every front end.
// The CSV file is always UTF-8 with a byte-order mark (spreadsheet programs take that as UTF-8),
// whatever `encoding` says, and its sizes are always in bytes; see MachineRecords.h for the rows.
[[nodiscard]] bool WriteExport(const std::string& path, ExportFormat format,
                               ExportEncoding encoding, const ExportInput& in,
                               std::string* refused = nullptr);

// The format a name asks for by its extension, any case (kFormats: ".htm" or ".html" is HTML,
// ".csv" CSV); anything else the default, text.
[[nodiscard]] ExportFormat ExportFormatForPath(std::string_view path);

// "&", "<", ">" and '"' as character references, so that names cannot become markup.
[[nodiscard]] std::string EscapeHtml(std::string_view text);
