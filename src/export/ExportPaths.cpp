/*
 * Builds export file names from the language table and the locale's date, and rewrites a path's
 * extension when the chosen format changes.
 */
#include "ExportPaths.h"

#include "LanguageTable.h"
#include "OpenExportFile.h"
#include "TextFormat.h"

#include <algorithm>

std::string DateForFileName(TDateTime today, const Locale& locale) {
    std::string date = DateText(today, locale);
    std::replace(date.begin(), date.end(), '/', '-');
    return date;
}

std::string ProposedExportName(int lang, const Locale& locale, TDateTime today) {
    return std::string(LanguageText(RowListOfFoundFiles, lang)) + " " +
           DateForFileName(today, locale);
}

std::string DefaultExportPath(std::string_view home, int lang, const Locale& locale,
                              TDateTime today) {
    std::string path(home);
    // A home without a trailing slash gets one, so the name lands inside that folder.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + ProposedExportName(lang, locale, today) +
           std::string(ExportExtension(DefaultExportFormat));
}

std::string PathForFormat(std::string_view path, ExportFormat format) {
    const std::string_view want = ExportExtension(format);
    const std::string_view extension = PathExtension(path);
    std::string result(path);
    // The same extension: the path is returned unchanged.
    if (extension == want) {
        return result;
    }
    // Only each row's main extension is matched here; an extension that no row uses falls through
    // to appending.
    for (const ExportFormatRow& other : kFormats) {
        if (extension != other.extension) {
            continue;
        }
        // Each search resumes after the inserted text: ".txt" to ".htm" in "/a.txt.files/list.txt"
        // is found at 2, then at 17, giving "/a.htm.files/list.htm".
        for (std::size_t at = result.find(extension); at != std::string::npos;
             at = result.find(extension, at + want.size())) {
            result.replace(at, extension.size(), want);
        }
        return result;
    }
    return result + std::string(want);
}
