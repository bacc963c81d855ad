// brontelix-cli: the search engine without a window, for scripts and for measuring.

#include "CliOptions.h"
#include "ExportWriters.h"
#include "OpenExportFile.h"
#include "SortList.h"
#include "Website.h"
#include "EnvironmentLocale.h"
#include "LanguageTable.h"
#include "ScanFolder.h"
#include "TerminalText.h"
#include "TextFormat.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

const char* TypeClassName(std::uint8_t c) {
    static const char* const kNames[TypeClassCount] = {
        "Video",      "Audio",      "RasterImage", "VectorImage", "DiscImage",
        "Archive",    "Document",   "Executable",  "WebPage",     "Temporary",
        "SystemFile", "DataFile",   "Configuration", "Model3D",   "AdiAdt",
        "SourceCode", "Eta",        "Unclassified"};
    return c < TypeClassCount ? kNames[c] : "Unclassified";
}

std::string IsoText(TDateTime t) { return FormatDateTimePattern(t, "yyyy-MM-dd'T'HH:mm:ss"); }

void PrintFile(const FileInfo& f, PrintFormat format, std::string& out) {
    switch (format) {
    case PrintFormat::List:
        out += std::to_string(f.FileSize) + '\t' + f.FullPath + '\n';
        break;
    case PrintFormat::Long:
        out += std::to_string(f.FileSize) + '\t' + TypeClassName(f.TypeClass) + '\t' +
               (f.RiskScore == NotAnalysed ? std::string("-") : std::to_string(f.RiskScore)) +
               '\t' + IsoText(f.CreationDate) + '\t' + IsoText(f.LastWriteDate) + '\t' +
               IsoText(f.LastAccessDate) + '\t' + f.FullPath + '\n';
        break;
    case PrintFormat::Null:
        out += f.FullPath;
        out += '\0';
        break;
    }
}

struct Totals {
    std::int64_t FoundCount = 0;
    std::int64_t FoundTotalSize = 0;
};

void ShowProgress(const FolderScan& scan, const Totals& totals, int lang, const Locale& locale) {
    const ScanProgress p = scan.progress();
    const std::string head = StatusCountText(totals.FoundCount, lang) + "  " +
                             StatusTotalText(totals.FoundTotalSize, lang, locale) + "  ";
    // One terminal row (the last column left free), so that \r can overwrite it.
    const std::string line = "\r\033[K" + FitLine(head, p.currentFolder, TerminalColumns() - 1);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

bool ExportList(const CliOptions& o, FileList files, const Totals& totals, int lang,
                const Locale& locale) {
    if (!o.sortKey.empty()) {
        const int key = o.sortKey == "size"       ? SortBySize
                        : o.sortKey == "created"  ? SortByCreationDate
                        : o.sortKey == "accessed" ? SortByLastAccessDate
                        : o.sortKey == "modified" ? SortByLastWriteDate
                                                  : SortByType;
        // The command line has no registered icons, so type sorts by class.
        (void)SortList(files, key + (o.ascending ? SortAscending : 0), false);
    }
    ExportInput in;
    in.files = &files;
    in.searchRoot = o.folder;
    in.foundTotalSize = totals.FoundTotalSize;
    in.showFullPath = !o.nameOnly;
    in.sizeInMiB = o.mib;
    in.lang = lang;
    in.locale = locale;
    in.today = NowLocal();
    in.websiteAddress = DefaultWebsiteAddress;
    in.websiteUrl = DefaultWebsiteUrl;
    std::string format = o.format;
    if (format.empty()) {
        const std::string ext = LowerAscii(PathExtension(o.exportFile));
        format = ext == ".htm" || ext == ".html" ? "htm" : "txt";
    }
    const bool utf8 = o.encoding == "utf8";
    if (format == "htm") {
        return utf8 ? ExportHtmUtf8(o.exportFile, in) : ExportHtmUtf16(o.exportFile, in);
    }
    return utf8 ? ExportTxtUtf8(o.exportFile, in) : ExportTxtUtf16(o.exportFile, in);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const Locale locale = EnvironmentLocale();
    const CliParse parse = ParseCliArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (parse.help) {
        std::fputs(CliUsage(), stdout);
        return 0;
    }
    if (!parse.options) {
        std::fprintf(stderr, "brontelix-cli: %s\n%s", parse.error.c_str(), CliUsage());
        return 2;
    }
    const CliOptions& o = *parse.options;
    int lang = DefaultLanguage(locale.languageCode);
    if (!o.lang.empty()) {
        lang = LanguageFromCode(o.lang);
        if (lang < 0) {
            std::fprintf(stderr, "brontelix-cli: unknown language %s\n%s", o.lang.c_str(), CliUsage());
            return 2;
        }
    }
    const auto minSize = MinSizeBytesFromText(o.minSizeText, locale);
    if (!minSize) {
        std::fprintf(stderr, "%s\n", std::string(LanguageText(RowInvalidData, lang)).c_str());
        return 2;
    }

    ScanOptions options;
    options.root = o.folder;
    options.minSizeBytes = *minSize;
    options.searchInSubfolders = !o.noSubfolders;
    options.dateFilters = o.dateFilters;
    options.analyze = o.analyze;
    options.jobs = o.jobs;
    FolderScan scan(options);

    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sa.sa_flags = SA_RESTART; // a write to a slow pipe goes on; the loop sees the flag after it
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);

    if (!scan.start()) {
        std::fprintf(stderr, "%s%s (%s)\n", std::string(LanguageText(RowCannotOpenFolder, lang)).c_str(),
                     scan.root().c_str(), std::strerror(scan.rootError()));
        return 1;
    }

    const bool progress = !o.quiet && isatty(STDERR_FILENO);
    Totals totals;
    FileList found; // kept only for an export
    std::string out;
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
        if (g_interrupted) {
            scan.stop();
        }
        const bool finished = scan.isFinished();
        std::vector<FileInfo> batch = scan.takeFound(std::chrono::milliseconds(100));
        for (const FileInfo& f : batch) {
            ++totals.FoundCount;
            totals.FoundTotalSize += f.FileSize;
            PrintFile(f, o.print, out);
        }
        if (!o.exportFile.empty()) {
            std::move(batch.begin(), batch.end(), std::back_inserter(found));
        }
        if (!out.empty()) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            std::fflush(stdout);
            out.clear();
        }
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - lastProgress >= std::chrono::milliseconds(250)) {
            ShowProgress(scan, totals, lang, locale);
            lastProgress = now;
        }
        if (finished) { // finished before the take: that batch held everything
            break;
        }
    }
    scan.wait();

    if (!o.quiet) {
        if (progress) {
            std::fputs("\r\033[K", stderr);
        }
        std::string summary = StatusCountText(totals.FoundCount, lang) + "\n" +
                              StatusTotalText(totals.FoundTotalSize, lang, locale) + "\n";
        if (scan.unreadableCount() > 0) {
            summary += std::string(LanguageText(RowUnreadableFolders, lang)) +
                       std::to_string(scan.unreadableCount()) + "\n";
        }
        std::fputs(summary.c_str(), stderr);
    }
    if (g_interrupted) {
        return 130;
    }
    if (!o.exportFile.empty() && !ExportList(o, std::move(found), totals, lang, locale)) {
        std::fprintf(stderr, "%s\n", std::string(LanguageText(RowFileNotCreated, lang)).c_str());
        return 1;
    }
    return 0;
}
