#pragma once
// The command line of brontelix-cli. This interface is fixed: other tools call it.

#include "DateFilters.h"

#include <optional>
#include <string>
#include <vector>

enum class PrintFormat { List, Long, Null };

struct CliOptions {
    std::string folder;
    std::string minSizeText = "100";
    bool noSubfolders = false;
    DateFilterSettings dateFilters;
    bool analyze = false;
    int jobs = 0;
    PrintFormat print = PrintFormat::List;
    bool quiet = false;
    // Export.
    std::string exportFile;
    std::string format;   // "txt", "htm" or empty (from the file's extension)
    std::string encoding = "utf8";
    bool nameOnly = false;
    bool mib = false;
    std::string lang;     // empty: from the locale
    std::string sortKey;  // empty: order found
    bool ascending = false;
};

struct CliParse {
    std::optional<CliOptions> options;
    std::string error;    // set when options is empty: what was wrong
    bool help = false;
};

[[nodiscard]] CliParse ParseCliArguments(const std::vector<std::string>& args);
[[nodiscard]] const char* CliUsage();
// "today" .. "earlier" to 0..5, or -1.
[[nodiscard]] int PeriodFromName(const std::string& name);
