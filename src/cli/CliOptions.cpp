#include "CliOptions.h"

#include <array>
#include <charconv>

const char* CliUsage() {
    return "Usage: brontelix-cli [OPTIONS] FOLDER\n"
           "  -s, --min-size MIB    minimum size in MiB, a decimal number with \".\" or the "
           "locale's separator (default 100)\n"
           "  -n, --no-subfolders   only FOLDER's own files\n"
           "      --created PERIOD, --modified PERIOD, --accessed PERIOD\n"
           "                        PERIOD is today, yesterday, week, month, year or earlier\n"
           "  -a, --analyze         compute the deletion-risk score\n"
           "  -j, --jobs N          walker threads (default: the fastest setting for this machine)\n"
           "      --print FORMAT    list (default): size in bytes, TAB, full path, one line per file\n"
           "                        long: size, TAB, type class, TAB, risk, TAB, created, TAB, "
           "modified,\n"
           "                              TAB, accessed (ISO 8601, local), TAB, full path\n"
           "                        null: full paths, each followed by a NUL byte\n"
           "  -q, --quiet           no progress and no summary\n"
           "  -e, --export FILE     write the list to FILE as the export dialog would\n"
           "      --format txt|htm  (default: from FILE's extension, else txt)\n"
           "      --encoding utf8|utf16le   (default utf8)\n"
           "      --name-only       file names instead of full paths\n"
           "      --mib             all sizes in MiB\n"
           "      --lang CODE       en, ru, de, uk, be or pl (default: from the locale)\n"
           "      --sort KEY        size, created, accessed, modified or type; --ascending, else "
           "descending\n";
}

int PeriodFromName(const std::string& name) {
    static constexpr std::array<const char*, 6> kNames = {"today", "yesterday", "week",
                                                          "month", "year",      "earlier"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CliParse ParseCliArguments(const std::vector<std::string>& args) {
    CliParse result;
    CliOptions o;
    std::vector<std::string> positional;
    auto fail = [&](const std::string& why) {
        result.error = why;
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string inlineValue;
        bool hasInline = false;
        if (arg.starts_with("--")) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInline = true;
            }
        }
        auto value = [&](std::string& out) -> bool {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        auto flag = [&](bool& out) {
            out = true;
            return !hasInline;
        };
        std::string v;
        if (arg == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (arg == "-h" || arg == "--help") {
            result.help = true;
            return result;
        } else if (arg == "-s" || arg == "--min-size") {
            if (!value(o.minSizeText)) {
                return fail("option " + arg + " needs a value");
            }
        } else if (arg == "-n" || arg == "--no-subfolders") {
            if (!flag(o.noSubfolders)) {
                return fail("option " + arg + " takes no value");
            }
        } else if (arg == "--created" || arg == "--modified" || arg == "--accessed") {
            if (!value(v) || PeriodFromName(v) < 0) {
                return fail("option " + arg + " needs a period: today, yesterday, week, month, year or earlier");
            }
            const int p = PeriodFromName(v);
            if (arg == "--created") {
                o.dateFilters.CompareCreated = true;
                o.dateFilters.CreatedPeriod = p;
            } else if (arg == "--modified") {
                o.dateFilters.CompareModified = true;
                o.dateFilters.ModifiedPeriod = p;
            } else {
                o.dateFilters.CompareAccessed = true;
                o.dateFilters.AccessedPeriod = p;
            }
        } else if (arg == "-a" || arg == "--analyze") {
            if (!flag(o.analyze)) {
                return fail("option " + arg + " takes no value");
            }
        } else if (arg == "-j" || arg == "--jobs") {
            int n = 0;
            if (!value(v)) {
                return fail("option " + arg + " needs a value");
            }
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 256) {
                return fail("option " + arg + " needs a number of threads from 1 to 256");
            }
            o.jobs = n;
        } else if (arg == "--print") {
            if (!value(v)) {
                return fail("option --print needs a value");
            }
            if (v == "list") {
                o.print = PrintFormat::List;
            } else if (v == "long") {
                o.print = PrintFormat::Long;
            } else if (v == "null") {
                o.print = PrintFormat::Null;
            } else {
                return fail("option --print takes list, long or null");
            }
        } else if (arg == "-q" || arg == "--quiet") {
            if (!flag(o.quiet)) {
                return fail("option " + arg + " takes no value");
            }
        } else if (arg == "-e" || arg == "--export") {
            if (!value(o.exportFile) || o.exportFile.empty()) {
                return fail("option " + arg + " needs a file");
            }
        } else if (arg == "--format") {
            if (!value(o.format) || (o.format != "txt" && o.format != "htm")) {
                return fail("option --format takes txt or htm");
            }
        } else if (arg == "--encoding") {
            if (!value(o.encoding) || (o.encoding != "utf8" && o.encoding != "utf16le")) {
                return fail("option --encoding takes utf8 or utf16le");
            }
        } else if (arg == "--name-only") {
            if (!flag(o.nameOnly)) {
                return fail("option --name-only takes no value");
            }
        } else if (arg == "--mib") {
            if (!flag(o.mib)) {
                return fail("option --mib takes no value");
            }
        } else if (arg == "--lang") {
            if (!value(o.lang)) {
                return fail("option --lang needs a value");
            }
        } else if (arg == "--sort") {
            if (!value(o.sortKey) || (o.sortKey != "size" && o.sortKey != "created" &&
                                      o.sortKey != "accessed" && o.sortKey != "modified" &&
                                      o.sortKey != "type")) {
                return fail("option --sort takes size, created, accessed, modified or type");
            }
        } else if (arg == "--ascending") {
            if (!flag(o.ascending)) {
                return fail("option --ascending takes no value");
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 1) {
        return fail(positional.empty() ? "no FOLDER given" : "more than one FOLDER given");
    }
    o.folder = positional[0];
    result.options = o;
    return result;
}
