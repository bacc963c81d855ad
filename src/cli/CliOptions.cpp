/*
 * Defines every option of brontelix-cli on a CLI11 app and turns an argument list into a CliParse
 * that holds help, an error message or the filled options. Configure builds the same definitions
 * for CliUsage, which only renders help, and for ParseCliArguments, so the help text and the
 * parser cannot disagree. Each word-valued option goes through AddChoice, which checks the word
 * against a Choices table and then stores the mapped value through a callback. Validators made by
 * Check carry whole messages, and MessageOf strips the parser's "NAME: " prefix from them. The
 * parser's leftovers become folders or "unknown option" errors, and --input replaces the folder
 * rules with the conflicts ListInputConflict finds.
 */
#include "CliOptions.h"

#include "LanguageTable.h"
#include "Utf8.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace {

// Word-to-value tables. Their order is the order shown in help and in Alternatives and Bars, and a
// lookup takes the first pair whose word matches.
template <typename T> using Choices = std::vector<std::pair<std::string, T>>;

const Choices<DatePeriod> kPeriods = {{"today", PeriodToday},   {"yesterday", PeriodYesterday},
                                      {"week", PeriodThisWeek}, {"month", PeriodThisMonth},
                                      {"year", PeriodThisYear}, {"earlier", PeriodEarlier}};
const Choices<PrintFormat> kPrintFormats = {{"list", PrintFormat::List},
                                            {"long", PrintFormat::Long},
                                            {"null", PrintFormat::Null},
                                            {"json", PrintFormat::Json}};
// Built once from kFormats, so the export words accepted and listed in help follow that table's
// rows and order.
const Choices<ExportFormat> kExportFormats = [] {
    Choices<ExportFormat> choices;
    for (const ExportFormatRow& row : kFormats) {
        choices.emplace_back(std::string(row.cliWord), row.format);
    }
    return choices;
}();
const Choices<ExportEncoding> kEncodings = {{"utf8", ExportEncoding::Utf8},
                                            {"utf16le", ExportEncoding::Utf16le}};
const Choices<SortKey> kSortKeys = {{"size", SortBySize},
                                    {"created", SortByCreationDate},
                                    {"accessed", SortByLastAccessDate},
                                    {"modified", SortByLastWriteDate},
                                    {"type", SortByType}};

// "a, b or c"
template <typename T> std::string Alternatives(const Choices<T>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // For three choices "a", "b", "c": i=0 adds nothing, i=1 adds ", ", and i=2 is the last so
        // it adds " or ", which gives "a, b or c". Two choices give "a or b", and one choice gives
        // just "a".
        text += i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ";
        text += choices[i].first;
    }
    return text;
}

// "a|b|c"
template <typename T> std::string Bars(const Choices<T>& choices) {
    std::string text;
    for (const auto& [name, value] : choices) {
        // For utf8 and utf16le this gives "utf8|utf16le", used as the value placeholder in the
        // help line.
        text += (text.empty() ? "" : "|") + name;
    }
    return text;
}

// "1200x800": each side 1 to 100,000 pixels.
bool ParseMapSize(std::string_view v, int& width, int& height) {
    // Only the first 'x' splits. In "12x8x" the height text is "8x", and its number check fails
    // because from_chars stops before the trailing 'x'.
    const std::size_t x = v.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const auto number = [](std::string_view t, int& n) {
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        // The value must be consumed entirely and lie within 1..100000. "+5" fails from_chars,
        // "-5" parses but is under 1, and a value too large for int sets ec. A true result only
        // comes with both sides set, though width may already have been written when the height
        // then fails.
        return !t.empty() && ec == std::errc() && end == t.data() + t.size() && n >= 1 &&
               n <= 100000;
    };
    return number(v.substr(0, x), width) && number(v.substr(x + 1), height);
}

// A check whose message is the whole diagnostic (the parser's "NAME: " prefix is taken off).
CLI::Validator Check(std::function<bool(const std::string&)> ok, std::string message) {
    // CLI11 treats an empty string from a validator as a pass and any other string as the error
    // message. The empty description keeps the check out of the help text.
    return CLI::Validator([ok = std::move(ok), message = std::move(message)](
                              std::string& value) { return ok(value) ? std::string() : message; },
                          "");
}

template <typename T>
CLI::Option* AddChoice(CLI::App& app, const std::string& names, const Choices<T>& choices,
                       std::function<void(T)> store, const std::string& text,
                       const std::string& description) {
    // Holds choices by reference, and the parse callback below holds a copy of this lambda. Every
    // caller passes a namespace-scope table, which outlives any parse.
    auto find = [&choices](const std::string& value) {
        return std::find_if(choices.begin(), choices.end(),
                            [&value](const auto& c) { return c.first == value; });
    };
    // CLI11 runs the check added below before this callback, so an unknown word is refused first
    // and find never returns end() at the dereference.
    auto* option = app.add_option_function<std::string>(
        names,
        [find, store = std::move(store)](const std::string& value) { store(find(value)->second); },
        description);
    const std::string name = option->get_name();
    option->check(Check([find, &choices](const std::string& v) { return find(v) != choices.end(); },
                        "option " + name + " takes " + Alternatives(choices)));
    return option->option_text(text);
}

// "(default: from FILE's extension, else txt);", then a line for each format that has a note.
std::string FormatHelp() {
    // The default's word comes from DefaultExportFormat's own row, so the help stays right if that
    // default changes.
    std::string text = "(default: from FILE's extension, else " +
                       std::string(ExportFormatRowOf(DefaultExportFormat).cliWord) + ");";
    for (const ExportFormatRow& row : kFormats) {
        if (!row.cliNote.empty()) {
            text += "\n" + std::string(row.cliWord) + ": " + std::string(row.cliNote);
        }
    }
    return text;
}

// Lists from other machines: one read instead of a walk, and the machine named in a list.
void DefineListOptions(CLI::App& app, CliOptions& o) {
    app.add_option("--input", o.input,
                   "read FILE (\"-\": standard input), JSON lines as\n"
                   "--print json writes them, instead of walking a\n"
                   "FOLDER; the filters, --sort, --print, --summary\n"
                   "and --export apply; nothing it names is looked at")
        ->option_text("FILE")
        ->check(
            Check([](const std::string& v) { return !v.empty(); }, "option --input needs a file"));
    app.add_option("--host", o.host,
                   "name each file's machine NAME: \"host\" in JSON,\n"
                   "a host column in CSV (with --input, for the\n"
                   "records that name none)")
        ->option_text("NAME")
        ->check(Check(
            [](const std::string& v) {
                // Accepts 1 to 255 bytes of valid UTF-8 with no byte below 0x20. A name holding a
                // tab or a newline is refused, while DEL (0x7f) passes.
                return !v.empty() && v.size() <= 255 && IsValidUtf8(v) &&
                       std::none_of(v.begin(), v.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20; });
            },
            "option --host needs a name of 1 to 255 bytes of UTF-8 text"));
}

// What a list read cannot do: it walks nothing and looks at no file.
std::string ListInputConflict(const CliOptions& o, const std::vector<std::string>& folders) {
    if (!folders.empty()) {
        return "--input reads a list instead of a FOLDER: give one or the other";
    }
    // A nonzero jobs count can only come from --jobs, since its check admits only 1..256 and 0
    // marks it as not given.
    if (o.noSubfolders || o.oneFileSystem || o.jobs != 0) {
        return "--no-subfolders, --one-file-system and --jobs are for a walk, not --input";
    }
    // The checks run in this order and the first one that applies is the only message returned.
    if (o.analyze) {
        return "--analyze reads the files, which --input does not: the list's risk is kept";
    }
    return {};
}

// --duplicates, which lists groups instead of files: nothing that sorts, sums up or exports the
// list goes with it.
void DefineDuplicateOptions(CLI::App& app, CliOptions& o) {
    // CLI11 refuses the pair whichever of the two options is named first on the line.
    app.add_flag("--duplicates", o.duplicates,
                 "instead of the files, the groups of found files of\n"
                 "equal content, most space taken by copies first,\n"
                 "groups apart by an empty line (null: an extra NUL;\n"
                 "json: \"group\", \"hardlinks\", \"shared_extents\")")
        ->excludes("--sort")
        ->excludes("--summary")
        ->excludes("--export");
}

// The options and the folder, defined once for the parser and for --help.
void DefineOptions(CLI::App& app, CliOptions& o, std::vector<std::string>& folders) {
    // Unknown arguments stay in remaining() instead of throwing, so ParseCliArguments can word
    // those errors itself and count the folders.
    app.allow_extras(); // reported below, with the folder count
    // Flags take no value ("--quiet=no" is an error, not a quiet "no").
    app.option_defaults()->disable_flag_override();
    app.add_option("-s,--min-size", o.minSizeText,
                   "minimum size in MiB (default 100), a decimal number\n"
                   "with \".\" or the locale's separator")
        ->option_text("MIB");
    app.add_flag("-n,--no-subfolders", o.noSubfolders, "only FOLDER's own files");
    app.add_flag("-x,--one-file-system", o.oneFileSystem,
                 "do not enter folders on other file systems");
    // Each --exclude takes exactly one GLOB. In "--exclude a b" the "b" is not a second pattern
    // but is left over and counted as a FOLDER.
    app.add_option("--exclude", o.excludes,
                   "leave out folders and files matching GLOB, as fd\n"
                   "does: a name at any depth, or a path below FOLDER\n"
                   "when GLOB holds a \"/\"; * ? [...] {a,b} **; a\n"
                   "trailing \"/\" for folders only; repeatable")
        ->option_text("GLOB")
        ->allow_extra_args(false);
    // Member pointers let one loop define the three date options with one shared callback shape.
    struct DateOption {
        const char* name;
        bool DateFilterSettings::*compare;
        int DateFilterSettings::*period;
        const char* what;
    };
    for (const DateOption& d : {
             DateOption{"--created", &DateFilterSettings::CompareCreated,
                        &DateFilterSettings::CreatedPeriod, "created"},
             DateOption{"--modified", &DateFilterSettings::CompareModified,
                        &DateFilterSettings::ModifiedPeriod, "modified"},
             DateOption{"--accessed", &DateFilterSettings::CompareAccessed,
                        &DateFilterSettings::AccessedPeriod, "accessed"},
         }) {
        AddChoice<DatePeriod>(
            app, d.name, kPeriods,
            [&o, d](DatePeriod p) {
                o.dateFilters.*d.compare = true;
                o.dateFilters.*d.period = p;
            },
            "PERIOD",
            std::string("only files ") + d.what + " in PERIOD:\n" + Alternatives(kPeriods));
    }
    app.add_flag("-a,--analyze", o.analyze, "compute the deletion-risk score");
    app.add_option("-j,--jobs", o.jobs,
                   "walker threads, 1 to 256\n(default: the fastest setting for this machine)")
        ->option_text("N")
        ->check(Check(
            [](const std::string& v) {
                int n = 0;
                const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                // The whole text must be the number: "4x", "0" and "257" are refused, while a
                // leading-zero form such as "08" is accepted as 8.
                return ec == std::errc() && end == v.data() + v.size() && n >= 1 && n <= 256;
            },
            "option --jobs needs a number of threads from 1 to 256"));
    AddChoice<PrintFormat>(
        app, "--print", kPrintFormats, [&o](PrintFormat f) { o.print = f; }, "FORMAT",
        "list (default): size in bytes, TAB, full path, a line\n"
        "per file\n"
        "long: size, TAB, type class, TAB, risk, TAB, created,\n"
        "      TAB, modified, TAB, accessed (ISO 8601, local),\n"
        "      TAB, full path\n"
        "null: full paths, each followed by a NUL byte\n"
        "json: a JSON object per line: path, size, type, risk\n"
        "      (null without -a), created, modified, accessed\n"
        "      (ISO 8601, local, with the UTC offset); a byte of\n"
        "      the path that is not UTF-8 is given as U+FFFD\n"
        "      and the path's exact bytes as path_bytes (base64)");
    app.add_flag("-q,--quiet", o.quiet, "no progress and no summary");
    app.add_flag("--summary", o.summary,
                 "after the files, a line per type class that has\n"
                 "any: type, TAB, count, TAB, bytes, largest first;\n"
                 "with --print json an object per class instead:\n"
                 "{\"summary\":{\"type\":T,\"count\":N,\"bytes\":B}}");
    app.add_option("-e,--export", o.exportFile, "write the list to FILE as the export dialog would")
        ->option_text("FILE")
        ->check(
            Check([](const std::string& v) { return !v.empty(); }, "option --export needs a file"));
    AddChoice<ExportFormat>(
        app, "--format", kExportFormats, [&o](ExportFormat f) { o.format = f; },
        Bars(kExportFormats), FormatHelp());
    AddChoice<ExportEncoding>(
        app, "--encoding", kEncodings, [&o](ExportEncoding e) { o.encoding = e; }, Bars(kEncodings),
        "(default utf8)");
    app.add_flag("--name-only", o.nameOnly, "file names instead of full paths");
    app.add_flag("--mib", o.mib, "all sizes in MiB");
    app.add_option_function<std::string>(
           "--map-size",
           [&o](const std::string& v) { (void)ParseMapSize(v, o.mapWidth, o.mapHeight); },
           "the svg map's width and height in pixels\n(default 1200x800)")
        ->option_text("WxH")
        ->check(Check(
            [](const std::string& v) {
                int w = 0;
                int h = 0;
                return ParseMapSize(v, w, h);
            },
            "option --map-size takes WIDTHxHEIGHT, each 1 to 100000"));
    app.add_option_function<std::string>(
           "--lang", [&o](const std::string& code) { o.lang = LanguageFromCode(code); },
           "en, ru, de, uk, be or pl (default: from the locale)")
        ->option_text("CODE")
        ->check(CLI::Validator(
            [](std::string& code) {
                // A negative result from LanguageFromCode marks a code it does not know.
                return LanguageFromCode(code) >= 0 ? std::string() : "unknown language " + code;
            },
            ""));
    AddChoice<SortKey>(
        app, "--sort", kSortKeys, [&o](SortKey k) { o.sortKey = k; }, "KEY",
        Alternatives(kSortKeys) + ";\ndescending unless --ascending; the files are then\n"
                                  "listed once the search has ended");
    app.add_flag("--ascending", o.ascending, "sort from the smallest or oldest");
    DefineListOptions(app, o);
    DefineDuplicateOptions(app, o);
    app.set_help_flag("-h,--help", "this help");
    // FOLDER is positional, and the help formatter leaves it out because the usage lines already
    // name it.
    app.add_option("FOLDER", folders, "the folder to search");
}

// The --help layout: the names in a column of 24, then the description, continued lines
// indented to the same column.
class HelpFormatter : public CLI::FormatterBase {
public:
    // The name and mode arguments are ignored. Options are listed in the order DefineOptions added
    // them, followed by the footer.
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string text = "Usage: brontelix-cli [OPTIONS] FOLDER\n"
                           "       brontelix-cli [OPTIONS] --input FILE\n";
        for (const CLI::Option* option : app->get_options()) {
            if (option->get_positional()) {
                continue;
            }
            text += line(option) + '\n';
        }
        return text + app->get_footer() + '\n';
    }

private:
    static std::string line(const CLI::Option* option) {
        // Every option defined above has a long name, which lnames.front() needs. Six spaces for a
        // missing short name match the width of "  -x, " so the long names line up.
        std::string names =
            option->get_snames().empty() ? "      " : "  -" + option->get_snames().front() + ", ";
        names += "--" + option->get_lnames().front();
        if (!option->get_option_text().empty()) {
            names += ' ' + option->get_option_text();
        }
        constexpr std::size_t kColumn = 24;
        // "  -s, --min-size MIB" is 20 characters, so 4 spaces pad it to column 24. "
        // --encoding utf8|utf16le" is 29 characters, past 22, so it gets two spaces and its
        // description starts beyond the column.
        names += names.size() + 2 <= kColumn ? std::string(kColumn - names.size(), ' ') : "  ";
        std::string description = option->get_description();
        // Each newline gets 24 spaces after it. The search resumes at at+1, and since the inserted
        // spaces hold no newline, each newline is handled once.
        for (std::size_t at = description.find('\n'); at != std::string::npos;
             at = description.find('\n', at + 1)) {
            description.insert(at + 1, std::string(kColumn, ' '));
        }
        return names + description;
    }
};

std::string MessageOf(const CLI::ParseError& e) {
    std::string message = e.what();
    // The name runs up to the first ':' or space. A message with neither gives the whole message
    // as the name.
    const std::string name = message.substr(0, message.find_first_of(": "));
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) {
        // min keeps substr in range when the message is shorter than the name plus ": ".
        return message.substr(std::min(message.size(), name.size() + 2)); // ours, after "NAME: "
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        if (message.ends_with(" missing")) {
            return "option " + name + " needs a value";
        }
        if (message.ends_with(" flag override")) { // named without its dashes
            // A name the parser gives as "quiet" becomes "--quiet", while a name that already
            // starts with '-' is kept as it is.
            return "option " + (name.starts_with('-') ? name : "--" + name) + " takes no value";
        }
    }
    return message;
}

constexpr const char* kFooter =
    "FOLDER's files of at least the minimum size go to standard output as they are\n"
    "found (with --sort, all at the end); progress (on a terminal) and the summary go\n"
    "to standard error.\n"
    "Exit codes: 0 done; 1 the folder cannot be opened, the output cannot be written\n"
    "or the export fails; 2 bad arguments; 130 interrupted (the summary is still\n"
    "printed).";

void Configure(CLI::App& app, CliOptions& o, std::vector<std::string>& folders) {
    DefineOptions(app, o, folders);
    app.footer(kFooter);
    app.formatter(std::make_shared<HelpFormatter>());
}

} // namespace

// Builds a throwaway app with local targets only to render its help, and nothing in it is parsed.
std::string CliUsage() {
    CLI::App app("", "brontelix-cli");
    CliOptions o;
    std::vector<std::string> folders;
    Configure(app, o, folders);
    return app.help();
}

CliParse ParseCliArguments(const std::vector<std::string>& args) {
    CliParse result;
    CliOptions o;
    std::vector<std::string> folders;
    CLI::App app("", "brontelix-cli");
    Configure(app, o, folders);
    try {
        app.parse(std::vector<std::string>(args.rbegin(), args.rend())); // it takes them reversed
    } catch (const CLI::CallForHelp&) {
        // CLI11's CallForHelp derives from ParseError, so this catch must come first or help would
        // be reported as an error.
        result.help = true;
        return result;
    } catch (const CLI::ParseError& e) {
        result.error = MessageOf(e);
        return result;
    }
    for (const std::string& extra : app.remaining()) {
        if (extra == "--") {
            continue; // the end of the options, handed on by the parser
        }
        // A lone "-" is one character long, so it passes here and is taken as a folder name.
        if (extra.size() > 1 && extra[0] == '-') {
            result.error = "unknown option " + extra;
            return result;
        }
        folders.push_back(extra);
    }
    // A list read needs no folder, so o.folder stays empty and the options are returned only when
    // no conflict is found.
    if (!o.input.empty()) {
        result.error = ListInputConflict(o, folders);
        if (result.error.empty()) {
            result.options = std::move(o);
        }
        return result;
    }
    // Exactly one non-empty folder is accepted, and any other count gets its own message.
    if (folders.size() != 1) {
        result.error = folders.empty() ? "no FOLDER given" : "more than one FOLDER given";
    } else if (folders[0].empty()) {
        result.error = "FOLDER is empty"; // an unset variable in a script, not the root
    } else {
        o.folder = folders[0];
        result.options = std::move(o);
    }
    return result;
}
