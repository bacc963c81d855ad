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
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + ProposedExportName(lang, locale, today) + ".txt";
}

std::string PathForFormat(std::string_view path, bool html) {
    const std::string_view want = html ? ".htm" : ".txt";
    const std::string_view other = html ? ".txt" : ".htm";
    const std::string_view extension = PathExtension(path);
    std::string result(path);
    if (extension == want) {
        return result;
    }
    if (extension == other) {
        for (std::size_t at = result.find(other); at != std::string::npos;
             at = result.find(other, at + want.size())) {
            result.replace(at, other.size(), want);
        }
        return result;
    }
    return result + std::string(want);
}
