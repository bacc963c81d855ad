#pragma once
// The export formats: the enum and one row per format with everything that names it. The paths,
// the Export dialog's format list and brontelix-cli's --format read the row, so a new format is
// a new enumerator, its row here and its writer (ExportWriters.cpp, whose list of writers is
// tied to the count too); the static_asserts below refuse a format without a row, a row out of
// place or a row left half empty.

#include "LanguageTable.h"

#include <cstddef>
#include <iterator>
#include <string_view>

enum class ExportFormat {
    Txt,
    Htm,
    Csv,
    Svg,
    Count, // stays last: the number of formats, not one of them
};
inline constexpr std::size_t ExportFormatCount = static_cast<std::size_t>(ExportFormat::Count);

struct ExportFormatRow {
    ExportFormat format;
    // Given to a path that does not end in it.
    std::string_view extension;
    // Another extension that also asks for this format when the format is taken from a path
    // (".html"), or empty.
    std::string_view alsoExtension;
    // The value of brontelix-cli's --format.
    std::string_view cliWord;
    // What brontelix-cli --help adds about the format, or empty.
    std::string_view cliNote;
    // The entry of the Export dialog's format list.
    std::string_view dialogLabel;
    // The language row of Browse's file filter, "Text file (*.txt)|*.txt".
    int filterRow;
    // Always UTF-8 with sizes in bytes: the dialog greys the encoding and MiB choices.
    bool fixedEncodingAndUnits;
};

// Row 0 is the default: the dialog opens on it, and a path of no other format's extension is
// written as it.
inline constexpr ExportFormatRow kFormats[] = {
    {ExportFormat::Txt, ".txt", "", "txt", "", "txt", RowTextFileFilter, false},
    {ExportFormat::Htm, ".htm", ".html", "htm", "", "htm", RowHypertextFileFilter, false},
    {ExportFormat::Csv, ".csv", "", "csv", "always UTF-8, sizes in bytes, the fields of json",
     "csv", RowCsvFileFilter, true},
    {ExportFormat::Svg, ".svg", "", "svg",
     "the map of where the space goes,\nUTF-8, sized by --map-size", "svg", RowSvgFileFilter, true},
};
inline constexpr ExportFormat DefaultExportFormat = kFormats[0].format;

// The row of a format; a value out of range reads as the default.
[[nodiscard]] constexpr const ExportFormatRow& ExportFormatRowOf(ExportFormat format) {
    const auto k = static_cast<std::size_t>(format);
    return kFormats[k < ExportFormatCount ? k : 0];
}

// The extension of a format's files: ".txt", ".htm", ".csv" or ".svg".
[[nodiscard]] constexpr std::string_view ExportExtension(ExportFormat format) {
    return ExportFormatRowOf(format).extension;
}

namespace export_format_checks {

constexpr bool RowsInEnumOrder() {
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
        if (static_cast<std::size_t>(kFormats[k].format) != k) {
            return false;
        }
    }
    return true;
}

constexpr bool IsExtension(std::string_view e) {
    return e.size() > 1 && e[0] == '.' && e.find_first_of("./ ", 1) == std::string_view::npos;
}

constexpr bool RowsComplete() {
    for (const ExportFormatRow& row : kFormats) {
        if (!IsExtension(row.extension) ||
            (!row.alsoExtension.empty() && !IsExtension(row.alsoExtension)) ||
            row.cliWord.empty() || row.dialogLabel.empty()) {
            return false;
        }
    }
    return true;
}

// No two formats answer to the same extension, word or label.
constexpr bool Distinct() {
    for (std::size_t i = 0; i < std::size(kFormats); ++i) {
        for (std::size_t j = i + 1; j < std::size(kFormats); ++j) {
            const ExportFormatRow& a = kFormats[i];
            const ExportFormatRow& b = kFormats[j];
            for (std::string_view x : {a.extension, a.alsoExtension}) {
                if (!x.empty() && (x == b.extension || x == b.alsoExtension)) {
                    return false;
                }
            }
            if (a.cliWord == b.cliWord || a.dialogLabel == b.dialogLabel) {
                return false;
            }
        }
    }
    return true;
}

// Paths are matched ignoring case against the extensions as written here.
constexpr bool ExtensionsLowerCase() {
    for (const ExportFormatRow& row : kFormats) {
        for (std::string_view e : {row.extension, row.alsoExtension}) {
            for (char c : e) {
                if (c >= 'A' && c <= 'Z') {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace export_format_checks

static_assert(std::size(kFormats) == ExportFormatCount, "every export format needs its row");
static_assert(export_format_checks::RowsInEnumOrder(), "row k must describe format k");
static_assert(export_format_checks::RowsComplete(),
              "a format needs its extension, CLI word and dialog label");
static_assert(export_format_checks::Distinct(),
              "formats must differ in extensions, CLI words and dialog labels");
static_assert(export_format_checks::ExtensionsLowerCase(), "extensions are written in lower case");
