#pragma once
// The command line of brontelix-cli. This interface is fixed: other tools call it.

#include "DateFilters.h"
#include "ExportFormats.h"
#include "ExportWriters.h"
#include "SortList.h"

#include <optional>
#include <string>
#include <vector>

enum class PrintFormat { List, Long, Null, Json };

struct CliOptions {
    std::string folder;
    // Read with the user's decimal separator once the locale is known; a text that is no number
    // is reported in the user's language.
    std::string minSizeText = "100";
    bool noSubfolders = false;
    bool oneFileSystem = false;
    std::vector<std::string> excludes; // glob patterns, as fd's --exclude
    DateFilterSettings dateFilters;    // periods are DatePeriod values
    bool analyze = false;
    int jobs = 0; // 0: the scan's default
    PrintFormat print = PrintFormat::List;
    bool quiet = false;
    // After the files: each type class's count and bytes, largest first.
    bool summary = false;
    // Export.
    std::string exportFile;
    std::optional<ExportFormat> format; // empty: from the file's extension
    ExportEncoding encoding = ExportEncoding::Utf8;
    bool nameOnly = false;
    bool mib = false;
    int mapWidth = 1200; // the SVG map's size in pixels
    int mapHeight = 800;
    std::optional<int> lang;        // a Lang value; empty: from the locale
    std::optional<SortKey> sortKey; // empty: listed in the order found
    bool ascending = false;
    // A list to read instead of walking a folder ("-": standard input); then `folder` is empty.
    std::string input;
    // The machine named in each JSON record and CSV row; empty: none.
    std::string host;
    // Instead of the list: the found files of equal content, a group at a time.
    bool duplicates = false;
};

struct CliParse {
    std::optional<CliOptions> options;
    std::string error; // set when options is empty and help is false: what was wrong
    bool help = false;
};

// Parses the arguments after the program's name. Never exits and writes nothing.
[[nodiscard]] CliParse ParseCliArguments(const std::vector<std::string>& args);
// The --help text, generated from the same option definitions as the parser.
[[nodiscard]] std::string CliUsage();
