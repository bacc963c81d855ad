// brontelix-cli: the search engine without a window, for scripts and for measuring.

#include "CliOptions.h"
#include "Duplicates.h"
#include "EnvironmentLocale.h"
#include "ErrorText.h"
#include "ExportCleanup.h"
#include "ExportWriters.h"
#include "LanguageTable.h"
#include "ListInput.h"
#include "ListOnDisk.h"
#include "MachineRecords.h"
#include "Output.h"
#include "SearchRun.h"
#include "SortList.h"
#include "TerminalText.h"
#include "TextFormat.h"
#include "TypeClasses.h"
#include "TypeTotals.h"
#include "Website.h"

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The listing is byte-exact (names are not made terminal-safe): scripts read it. JSON, which
// must be valid UTF-8, carries the exact bytes of a path that is not beside its readable text.
void PrintFile(std::string_view path, const FoundRow& f, std::string_view host, PrintFormat format,
               std::string& out) {
    switch (format) {
    case PrintFormat::List:
        out += std::to_string(f.size);
        out += '\t';
        out += path;
        out += '\n';
        break;
    case PrintFormat::Long:
        out += std::to_string(f.size) + '\t' + std::string(TypeClassRowOf(f.typeClass).name) +
               '\t' +
               (f.riskScore == NotAnalysed ? std::string("-") : std::to_string(f.riskScore)) +
               '\t' + IsoDateTimeText(f.created) + '\t' + IsoDateTimeText(f.modified) + '\t' +
               IsoDateTimeText(f.accessed) + '\t';
        out += path;
        out += '\n';
        break;
    case PrintFormat::Null:
        out += path;
        out += '\0';
        break;
    case PrintFormat::Json:
        out += JsonRecord(path, f, host);
        break;
    }
}

// The rows of `files` in `order`, in pieces, until the output fails or the user interrupts.
void PrintAll(const FoundFiles& files, const std::vector<std::uint32_t>& order, PrintFormat format,
              ListingOutput& listing) {
    std::string out;
    std::string path;
    for (const std::uint32_t row : order) {
        path.clear();
        files.appendFullPath(row, path);
        PrintFile(path, files.row(row), files.host(row), format, out);
        if (out.size() >= 65536) {
            if (InterruptRequested() || listing.write(out) != ListingOutput::State::Open) {
                return;
            }
            out.clear();
        }
    }
    (void)listing.write(out);
}

// Each class's count and bytes, largest first: TAB-separated lines, or JSON objects of their own
// that no file record can be taken for.
std::string SummaryText(const FoundFiles& files, PrintFormat format) {
    std::string out;
    for (const TypeTotal& t : TypeTotalsOf(files)) {
        const std::string_view key = TypeClassRowOf(t.typeClass).key;
        if (format == PrintFormat::Json) {
            out += "{\"summary\":{\"type\":\"" + std::string(key) +
                   "\",\"count\":" + std::to_string(t.count) +
                   ",\"bytes\":" + std::to_string(t.bytes) + "}}\n";
        } else {
            out += std::string(key) + '\t' + std::to_string(t.count) + '\t' +
                   std::to_string(t.bytes) + '\n';
        }
    }
    return out;
}

// Messages on standard error; anything from outside (a path, an argument) is made harmless for
// the terminal first.
void Diagnose(const std::string& message) {
    (void)WriteFully(STDERR_FILENO, "brontelix-cli: " + TerminalSafe(message) + "\n");
}

// The running count, total and folder on one terminal row, at most every 250 ms.
class ProgressDisplay {
public:
    ProgressDisplay(bool enabled, int lang, const Locale& locale)
        : m_enabled(enabled), m_lang(lang), m_locale(locale) {}

    void tick(const SearchRun& run) {
        const auto now = std::chrono::steady_clock::now();
        if (!m_enabled || now - m_last < std::chrono::milliseconds(250)) {
            return;
        }
        m_last = now;
        const std::string head = StatusCountText(run.foundCount(), m_lang) + "  " +
                                 StatusTotalText(run.foundTotalSize(), m_lang, m_locale) + "  ";
        // The last column is left free, so that \r can overwrite the row.
        const std::string line =
            ProgressLine(head, run.progress().currentFolder, TerminalColumns() - 1);
        m_shown = WriteFully(STDERR_FILENO, line);
        m_enabled = m_shown; // a terminal that takes no more gets no more progress
    }

    // False when the terminal could not take it.
    [[nodiscard]] bool clear() const { return !m_shown || WriteFully(STDERR_FILENO, "\r\033[K"); }

private:
    bool m_enabled;
    bool m_shown = false;
    int m_lang;
    const Locale& m_locale;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

// --duplicates: reads the found files for groups of equal content, with the bytes read of the
// bytes to read on a terminal row, and lists the groups. A file that cannot be compared is named
// on standard error.
class DuplicateListing {
public:
    DuplicateListing(PrintFormat format, bool showProgress, int lang, const Locale& locale)
        : m_format(format), m_show(showProgress), m_lang(lang), m_locale(locale) {}

    // `rows` null: every row.
    void find(const FoundFiles& found, const std::vector<std::uint32_t>* rows = nullptr) {
        std::atomic<bool> cancel{false};
        DuplicateOptions options;
        options.cancel = &cancel;
        options.progress = [&](const DuplicateProgress& p) {
            if (InterruptRequested()) {
                cancel = true;
            }
            tick(p);
        };
        m_result = rows != nullptr ? FindDuplicates(found, *rows, options)
                                   : FindDuplicates(found, options);
        if (m_shown) {
            (void)WriteFully(STDERR_FILENO, "\r\033[K");
        }
        for (const DuplicateProblem& p : m_result.problems) {
            const std::string path = found.fullPath(p.row);
            Diagnose(p.kind == DuplicateProblemKind::Changed
                         ? std::string(LanguageText(RowDuplicateChanged, m_lang)) + path
                         : std::string(LanguageText(RowDuplicateUnreadable, m_lang)) + path + ": " +
                               ErrorText(p.error));
        }
    }

    void print(const FoundFiles& found, ListingOutput& listing) const {
        std::string out;
        std::string path;
        for (std::size_t n = 0; n < m_result.groups.size(); ++n) {
            const DuplicateGroup& g = m_result.groups[n];
            for (std::size_t i = 0; i < g.rows.size(); ++i) {
                path.clear();
                found.appendFullPath(g.rows[i], path);
                if (m_format == PrintFormat::Json) {
                    out += JsonDuplicateRecord(
                        path, found.row(g.rows[i]),
                        {n + 1, g.hasLinks(i) ? g.file[i] + 1 : 0, g.sharedExtents[i] != 0},
                        found.host(g.rows[i]));
                } else {
                    PrintFile(path, found.row(g.rows[i]), found.host(g.rows[i]), m_format, out);
                }
            }
            if (m_format == PrintFormat::Null) {
                out += '\0';
            } else if (m_format != PrintFormat::Json) {
                out += '\n';
            }
            if (out.size() >= 65536) {
                if (InterruptRequested() || listing.write(out) != ListingOutput::State::Open) {
                    return;
                }
                out.clear();
            }
        }
        (void)listing.write(out);
    }

    // The summary's lines: groups, the space the copies take, the bytes read to find them.
    [[nodiscard]] std::string summary() const {
        std::int64_t copies = 0;
        for (const DuplicateGroup& g : m_result.groups) {
            copies += g.copiesBytes();
        }
        return DuplicatesSummaryText(m_result.groups.size(), copies,
                                     static_cast<std::int64_t>(m_result.bytesRead), m_lang,
                                     m_locale);
    }

private:
    void tick(const DuplicateProgress& p) {
        const auto now = std::chrono::steady_clock::now();
        if (!m_show || now - m_last < std::chrono::milliseconds(250)) {
            return;
        }
        m_last = now;
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        const std::string head = DuplicatesProgressText(static_cast<std::int64_t>(p.bytesRead),
                                                        static_cast<std::int64_t>(p.bytesToRead),
                                                        seconds, m_lang, m_locale);
        // The last column is left free, so that \r can overwrite the row.
        m_shown = WriteFully(STDERR_FILENO, ProgressLine(head, "", TerminalColumns() - 1));
        m_show = m_shown;
    }

    PrintFormat m_format;
    bool m_show;
    bool m_shown = false;
    int m_lang;
    const Locale& m_locale;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_last = m_start;
    DuplicateResult m_result;
};

// Writes the export that -e asks for; false after saying why on stderr.
bool ExportList(const CliOptions& o, const FoundFiles& files,
                const std::vector<std::uint32_t>& order, std::int64_t foundTotalSize, int lang,
                const Locale& locale) {
    ExportInput in;
    in.files = &files;
    in.order = &order;
    in.searchRoot = o.folder;
    in.foundTotalSize = foundTotalSize;
    in.showFullPath = !o.nameOnly;
    in.sizeInMiB = o.mib;
    in.lang = lang;
    in.locale = locale;
    in.today = NowLocal();
    in.websiteAddress = DefaultWebsiteAddress;
    in.websiteUrl = DefaultWebsiteUrl;
    in.mapWidth = o.mapWidth;
    in.mapHeight = o.mapHeight;
    std::string refused;
    if (WriteExport(o.exportFile, o.format.value_or(ExportFormatForPath(o.exportFile)), o.encoding,
                    in, &refused)) {
        return true;
    }
    std::string message = std::string(LanguageText(RowFileNotCreated, lang)) + "\n";
    if (!refused.empty()) {
        message +=
            TerminalSafe(refused) + ": " + std::string(LanguageText(RowForeignLink, lang)) + "\n";
    }
    (void)WriteFully(STDERR_FILENO, message);
    return false;
}

// --input --duplicates: only the files of this machine that are still the ones listed are
// compared; the others are named and left out.
int DuplicatesOfList(const CliOptions& o, FoundFiles& found, int lang, const Locale& locale,
                     ListingOutput& listing) {
    const std::string here = ThisHostName();
    TakeIdentitiesFromDisk(found, here, InterruptRequested);
    std::vector<std::uint32_t> local;
    for (std::size_t i = 0; i < found.size() && !InterruptRequested(); ++i) {
        if (found.row(i).inode != 0) {
            local.push_back(static_cast<std::uint32_t>(i));
        } else if (!o.quiet) {
            // The details panel's words for such a row.
            Diagnose(found.host(i).empty() || found.host(i) == here
                         ? std::string(LanguageText(RowFileNotAsListed, lang)) +
                               TerminalSafe(found.fullPath(i))
                         : std::string(LanguageText(RowFileOnOtherHost, lang)) +
                               TerminalSafe(std::string(found.host(i))) + ": " +
                               TerminalSafe(found.fullPath(i)));
        }
    }
    if (InterruptRequested()) {
        return 130;
    }
    DuplicateListing duplicates(o.print, !o.quiet && isatty(STDERR_FILENO), lang, locale);
    duplicates.find(found, &local);
    duplicates.print(found, listing);
    if (listing.state() == ListingOutput::State::Failed) {
        Diagnose(std::string("write error: ") + ErrorText(listing.error()));
        return 1;
    }
    std::int64_t total = 0;
    for (const std::uint32_t r : local) {
        total += found.row(r).size;
    }
    if (!o.quiet && !WriteFully(STDERR_FILENO, StatusCountText(local.size(), lang) + "\n" +
                                                   StatusTotalText(total, lang, locale) + "\n" +
                                                   duplicates.summary())) {
        return 1;
    }
    return InterruptRequested() ? 130 : 0;
}

// --input: the list is read whole and checked before anything is written, so that a bad line
// leaves no half listing and no export behind; then it is sorted, printed, summed up and
// exported as a walk's files are. Nothing it names is looked at.
int ListFromInput(const CliOptions& o, std::int64_t minSize, int lang, const Locale& locale,
                  ListingOutput& listing) {
    InstallInterruptHandler();
    InstallExportCleanupOnSignals();
    ListFilters filters;
    filters.minSizeBytes = minSize;
    filters.excludes = o.excludes;
    filters.dateFilters = o.dateFilters;
    filters.now = NowLocal();
    filters.host = o.host;
    FoundFiles found;
    const ListReadResult read = ReadListFile(o.input, filters, found, InterruptRequested);
    if (read.state == ListReadResult::State::Bad) {
        Diagnose(read.error);
        return 2;
    }
    if (read.state == ListReadResult::State::Interrupted) {
        return 130;
    }
    if (o.duplicates) {
        return DuplicatesOfList(o, found, lang, locale, listing);
    }
    std::vector<std::uint32_t> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    if (o.sortKey) {
        (void)SortOrder(found, order, *o.sortKey + (o.ascending ? SortAscending : 0), false);
    }
    PrintAll(found, order, o.print, listing);
    if (o.summary && !InterruptRequested()) {
        (void)listing.write(SummaryText(found, o.print));
    }
    if (listing.state() == ListingOutput::State::Failed) {
        Diagnose(std::string("write error: ") + ErrorText(listing.error()));
        return 1;
    }
    if (!o.quiet &&
        !WriteFully(STDERR_FILENO, StatusCountText(read.records, lang) + "\n" +
                                       StatusTotalText(read.totalSize, lang, locale) + "\n")) {
        return 1;
    }
    if (InterruptRequested()) {
        return 130;
    }
    CliOptions exportOptions = o;
    exportOptions.folder = o.input;
    return o.exportFile.empty() ||
                   ExportList(exportOptions, found, order, read.totalSize, lang, locale)
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    const bool stdoutClosed = OccupyClosedStandardStreams();
    (void)std::setlocale(LC_ALL, ""); // before any thread; the "C" locale stays if it fails
    const Locale locale = EnvironmentLocale();
    ListingOutput listing(stdoutClosed ? -1 : STDOUT_FILENO);
    const CliParse parse = ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (parse.help) {
        if (listing.write(CliUsage()) != ListingOutput::State::Open) {
            Diagnose(std::string("write error: ") + ErrorText(listing.error()));
            return 1;
        }
        return 0;
    }
    if (!parse.options) {
        Diagnose(parse.error);
        (void)WriteFully(STDERR_FILENO, CliUsage());
        return 2;
    }
    const CliOptions& o = *parse.options;
    const int lang = o.lang.value_or(DefaultLanguage(locale.languageCode));
    const auto minSize = MinSizeBytesFromText(o.minSizeText, locale);
    if (!minSize) {
        (void)WriteFully(STDERR_FILENO, std::string(LanguageText(RowInvalidData, lang)) + "\n");
        return 2;
    }

    if (!o.input.empty()) {
        return ListFromInput(o, *minSize, lang, locale, listing);
    }

    ScanOptions options;
    options.root = o.folder;
    options.minSizeBytes = *minSize;
    options.searchInSubfolders = !o.noSubfolders;
    options.oneFileSystem = o.oneFileSystem;
    options.excludes = o.excludes;
    options.dateFilters = o.dateFilters;
    options.analyze = o.analyze;
    options.jobs = o.jobs;
    SearchRun run(options);

    InstallInterruptHandler();
    InstallExportCleanupOnSignals(); // SIGTERM and SIGHUP; SIGINT stays ours (a flag)
    bool started = false;
    {
        const BlockInterrupt walkersIgnoreIt;
        started = run.start();
    }
    if (!started) {
        (void)WriteFully(STDERR_FILENO, std::string(LanguageText(RowCannotOpenFolder, lang)) +
                                            TerminalSafe(run.root()) + " (" +
                                            ErrorText(run.rootError()) + ")\n");
        return 1;
    }

    ProgressDisplay progress(!o.quiet && isatty(STDERR_FILENO), lang, locale);
    const bool listAsFound = !o.sortKey && !o.duplicates;
    const bool keep = o.sortKey || !o.exportFile.empty() || o.summary || o.duplicates;
    FoundFiles found; // kept only to sort, sum up or export
    const auto waiting = [&] { progress.tick(run); };
    while (!run.ended()) {
        if (InterruptRequested() || listing.state() == ListingOutput::State::Failed) {
            run.stop();
        }
        const FoundBatch batch = run.take(std::chrono::milliseconds(100));
        if (listAsFound) {
            std::string out;
            for (std::size_t i = 0; i < batch.size(); ++i) {
                PrintFile(batch.fullPath(i), batch.row(i), o.host, o.print, out);
            }
            (void)listing.write(out, waiting);
        }
        if (keep && !found.append(batch, o.host)) {
            run.stop(); // more than a list can hold; what it holds is still sorted and exported
        }
        progress.tick(run);
    }
    run.wait();

    std::vector<std::uint32_t> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    if (o.sortKey && !InterruptRequested()) {
        // The command line has no registered icons, so type sorts by class.
        (void)SortOrder(found, order, *o.sortKey + (o.ascending ? SortAscending : 0), false);
        PrintAll(found, order, o.print, listing);
    }
    if (o.summary && !InterruptRequested()) {
        (void)listing.write(SummaryText(found, o.print));
    }
    std::optional<DuplicateListing> duplicates;
    if (o.duplicates && !InterruptRequested()) {
        (void)progress.clear();
        duplicates.emplace(o.print, !o.quiet && isatty(STDERR_FILENO), lang, locale);
        duplicates->find(found);
        duplicates->print(found, listing);
    }
    if (listing.state() == ListingOutput::State::Failed) {
        (void)progress.clear();
        Diagnose(std::string("write error: ") + ErrorText(listing.error()));
        return 1;
    }
    if (!o.quiet) {
        std::string summary;
        // As find says it: the repeat was not walked, so nothing in it is counted twice.
        for (const std::string& folder : run.loopFolders()) {
            summary += "brontelix-cli: file system loop detected: " + TerminalSafe(folder) + "\n";
        }
        summary += StatusCountText(run.foundCount(), lang) + "\n" +
                   StatusTotalText(run.foundTotalSize(), lang, locale) + "\n";
        if (run.unreadableCount() > 0) {
            summary += std::string(LanguageText(RowUnreadableFolders, lang)) +
                       std::to_string(run.unreadableCount()) + "\n";
        }
        if (duplicates) {
            summary += duplicates->summary();
        }
        if (!progress.clear() || !WriteFully(STDERR_FILENO, summary)) {
            return 1; // nowhere left to say so
        }
    }
    if (InterruptRequested()) {
        return 130;
    }
    return o.exportFile.empty() || ExportList(o, found, order, run.foundTotalSize(), lang, locale)
               ? 0
               : 1;
}
