/*
 * Writes a list of found files as a text report, an HTML page, a CSV file or an SVG map, picked
 * through a table of writer functions indexed by the format's value. Text and HTML go through
 * PieceWriter, which converts each UTF-8 piece to the chosen encoding and hands the file large
 * blocks; CSV fills its own UTF-8 buffer. Each writer opens its file with OpenExportFile and walks
 * the rows in the shown order with ForEachRow, which also asks the progress callback. Each writer
 * commits only after its last write, so a cancel or failure returns false before any commit.
 */
#include "ExportWriters.h"

#include "AsciiCase.h"
#include "LanguageTable.h"
#include "MachineRecords.h"
#include "MapSvg.h"
#include "OpenExportFile.h"
#include "TextEncoding.h"
#include "TextFormat.h"

#include <array>
#include <cerrno>
#include <iterator>
#include <memory>
#include <type_traits>

namespace {

// The internal form of ExportEncoding, mapped in WriteExport; Utf16 means little-endian code
// units, as PieceWriter writes them.
enum class Encoding { Utf8, Utf16 };

// "&", "<", ">" and '"' as character references, appended to `out`.
void AppendEscapedHtml(std::string& out, std::string_view text) {
    // Each byte is looked at alone, so bytes of multi-byte UTF-8 sequences never match a case and
    // pass through unchanged. Example: a<b"c becomes a&lt;b&quot;c.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// Writes pieces of UTF-8 text in the file's encoding, gathered into large writes. Each piece is
// converted on its own, as a whole text, so a bad byte becomes U+FFFD the same wherever it is.
class PieceWriter {
public:
    // The buffer starts with the byte-order mark of the chosen encoding, so the mark is the first
    // thing the first flush writes. The reserve leaves room for the piece that takes the buffer
    // past kFlushAt before it is flushed; a longer piece still grows it.
    PieceWriter(ExportFile& file, Encoding encoding) : m_file(file), m_encoding(encoding) {
        m_out.reserve(kFlushAt + 4096);
        m_out += encoding == Encoding::Utf8 ? std::string_view("\xEF\xBB\xBF")
                                            : std::string_view("\xFF\xFE");
    }
    void operator()(std::string_view text) {
        if (m_encoding == Encoding::Utf8) {
            m_out += text;
        } else if (IsAscii(text)) {
            for (char c : text) {
                m_out += c;
                m_out += '\0';
            }
        } else {
            // m_units is reused across pieces so it is not reallocated each time; each code unit
            // goes out low byte first, which makes the file little-endian.
            m_units.clear();
            (void)Utf8ToUtf16(text, BadText::Replace, m_units);
            for (char16_t u : m_units) {
                m_out += static_cast<char>(u & 0xFF);
                m_out += static_cast<char>(u >> 8);
            }
        }
        // The size is checked after each whole piece, so every write but the last is at least 64
        // KiB, and a single larger piece goes out in one write.
        if (m_out.size() >= kFlushAt) {
            flush();
        }
    }
    // Hands what is gathered to the file; before commit().
    void flush() {
        // After the last piece up to a block's worth stays in m_out, so a writer that skipped this
        // call would commit a file missing its end.
        m_file.write(m_out);
        m_out.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    static bool IsAscii(std::string_view text) {
        for (char c : text) {
            if ((static_cast<unsigned char>(c) & 0x80) != 0) {
                return false;
            }
        }
        return true;
    }

    ExportFile& m_file;
    Encoding m_encoding;
    std::string m_out;
    std::u16string m_units;
};

// Rule lines of 75 characters ending in CRLF, the line end used by every line of the text report.
const std::string kEquals = std::string(75, '=') + "\r\n";
const std::string kDashes = std::string(75, '-') + "\r\n";

std::string_view Row(const ExportInput& in, int row) {
    return LanguageText(row, in.lang);
}

// No file list means no rows; with an order, only as many rows as it names are written.
std::size_t RowCount(const ExportInput& in) {
    if (in.files == nullptr) {
        return 0;
    }
    return in.order != nullptr ? in.order->size() : in.files->size();
}

// Calls each(row, shownPath) for the rows in the order shown; false when the progress
// callback cancelled. The path is built in one buffer, not allocated per row.
template <typename Each> bool ForEachRow(const ExportInput& in, Each each) {
    // Progress is asked every 4096 rows, never for row 0, and once more with the full count.
    // Example: 10000 rows call progress(4096), progress(8192) and progress(10000); a false from
    // any of them stops the walk.
    constexpr std::size_t kProgressEvery = 4096;
    const std::size_t count = RowCount(in);
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kProgressEvery == 0 && i > 0 && in.progress && !in.progress(i)) {
            errno = ECANCELED;
            return false;
        }
        // The order maps a shown position to a stored row; without one, the position is the row.
        const std::size_t row = in.order != nullptr ? (*in.order)[i] : i;
        path.clear();
        if (in.showFullPath) {
            in.files->appendFullPath(row, path);
        } else {
            path.append(in.files->name(row));
        }
        // A callback that takes a third size_t also gets the stored row index, which WriteCsv
        // needs for the host; others get only the row and the shown path.
        if constexpr (std::is_invocable_v<Each, const FoundRow&, std::string_view, std::size_t>) {
            each(in.files->row(row), std::string_view(path), row);
        } else {
            each(in.files->row(row), std::string_view(path));
        }
    }
    if (in.progress && !in.progress(count)) {
        errno = ECANCELED;
        return false;
    }
    return true;
}

// A header with title, date and search root between rules, one line per file with its size text
// and shown path, then the total and the website line. A cancelled walk returns before flush and
// commit.
bool WriteText(const std::string& path, const ExportInput& in, Encoding encoding,
               std::string* refused) {
    auto file = OpenExportFile(path, ExportExtension(ExportFormat::Txt), refused);
    if (!file) {
        return false;
    }
    PieceWriter put(*file, encoding);
    put(Row(in, RowExportTextTitle));
    put(kEquals);
    put(Row(in, RowDateOfSearch));
    put(" " + DateText(in.today, in.locale) + "\r\n");
    put(Row(in, RowPathForSearch));
    put(" " + in.searchRoot + "\r\n");
    put(kEquals);
    if (!ForEachRow(in, [&](const FoundRow& f, std::string_view shown) {
            // The flag passed to SizeToText is true for each row here and false for the total; the
            // HTML page uses them the other way round.
            put(SizeToText(in.sizeInMiB, true, f.size, in.lang, in.locale));
            put(shown);
            put("\r\n");
        })) {
        return false;
    }
    put(encoding == Encoding::Utf8 ? kDashes : kEquals);
    put(Row(in, RowTotalFileSize));
    put(SizeToText(in.sizeInMiB, false, in.foundTotalSize, in.lang, in.locale) + "\r\n");
    put(kEquals);
    put(in.websiteAddress + " - ");
    put(Row(in, RowWebsiteBlurb));
    put.flush();
    return file->commit();
}

// Builds the text that closes the title element, holds the style sheet and opens the body and the
// H1; it becomes piece 2 of HtmlPieces, so the title text goes just before it and the heading text
// just after.
std::string StylePiece() {
    struct Rule {
        const char* selector;
        std::vector<const char*> declarations;
    };
    static const Rule kRules[] = {
        {"body",
         {"background-color: white;", "font-family: Verdana, Arial;", "color: #1863B1;",
          "margin: 5px;"}},
        {"h1", {"font-size: 26;", "margin: 0px;", "margin-bottom: 16px;"}},
        {"h2", {"font-size: 20;", "margin: 0px;"}},
        {"table.begin_table", {"border: 0px;", "border-collapse: collapse;"}},
        {"td.begin_td", {"border: 0px;", "font-size: 20;", "font-weight: bold;"}},
        {"table.basic_table",
         {"margin-top: 16px;", "font-size: 14;", "border-collapse: collapse;",
          "border-left: 1px dotted black;", "border-right: 1px dotted black;"}},
        {"td", {"height: 25px;", "border-bottom: 1px dotted black;", "padding-right: 10px;"}},
        {"tr.tr_header",
         {"background-color: #BADCFD;", "height: 35px;", "font-size: 17;", "font-weight: bold;"}},
        {"tr.tr1", {"background-color: #FFFFFF;"}},
        {"tr.tr2", {"background-color: #EAF5FF;"}},
        {"td.name", {"width: 800px;", "border-top: 1px dotted black;"}},
        {"td.size", {"width: 120px;", "border-top: 1px dotted black;"}},
        {"td.create", {"width: 180px;", "border-top: 1px dotted black;"}},
        {"hr",
         {"background-color: #1863B1;", "height: 1px;", "border: none;", "margin: 0px;",
          "margin-bottom: 10px;"}},
        {"div", {"font-size: 11;"}},
        {"a", {"color: #ff6666;"}},
    };
    // Each rule is written as its selector, then one declaration per line, tab-indented, with CRLF
    // line ends.
    std::string s = "</title>\r\n\t<style type=\"text/css\">\r\n";
    for (const Rule& r : kRules) {
        s += std::string("\t\t") + r.selector + "{\r\n";
        for (const char* d : r.declarations) {
            s += std::string("\t\t\t") + d + "\r\n";
        }
        s += "\t\t}\r\n";
    }
    s += "\t</style>\r\n</HEAD>\r\n\r\n<BODY>\r\n\r\n<H1>";
    return s;
}

// The fixed pieces of the page, in the order the page uses them.
const std::array<std::string, 18>& HtmlPieces() {
    // Built on the first call and shared by every HTML export after it; WriteHtml writes a text
    // between each two pieces by these indexes, so adding a piece here shifts every index used
    // there.
    static const std::array<std::string, 18> kPieces = {
        "<HTML>\r\n\r\n<HEAD>\r\n<meta http-equiv = \"Content-Type\" content = \"text/html; "
        "charset = ",
        "\"/>\r\n\t<title>",
        StylePiece(),
        "</H1>\r\n\r\n<table class = \"begin_table\" cellpadding=\"0\" "
        "cellspacing=\"0\">\r\n\t<tr>\r\n\t\t<td class = \"begin_td\" style = \"padding-right: "
        "20px;\">",
        "</td>\r\n\t\t<td class = \"begin_td\" style = \"padding-right: 0px;\">",
        "</td>\r\n\t</tr>\r\n\t<tr>\r\n\t\t<td class = \"begin_td\" style = \"padding-right: "
        "20px;\">",
        "</td>\r\n\t\t<td class = \"begin_td\" style = \"padding-right: 0px;\">",
        "</td>\r\n\t</tr>\r\n</table>\r\n\r\n<table class = \"basic_table\" cellpadding=\"0\" "
        "cellspacing=\"0\">\r\n\t<tr class = \"tr_header\">\r\n\t\t<td class = \"name\" style = "
        "\"padding-right: 10px;\">",
        "</td>\r\n\t\t<td class = \"size\">",
        "</td>\r\n\t\t<td class = \"create\">",
        "</td>\r\n\t</tr>\r\n\t<tr class = \"tr1\">\r\n\t\t<td>",
        "</td>\r\n\t</tr>\r\n\t<tr class = \"tr2\">\r\n\t\t<td>",
        "</td>\r\n\t\t<td>",
        "</td>\r\n\t</tr>\r\n</table>\r\n\r\n<H2 style = \"margin-top: 16px; margin-bottom: "
        "16px;\">",
        "</H2>\r\n<hr>\r\n<div><a href = \"",
        "\" target = \"_blank\">",
        "</a> - ",
        "</div>\r\n\r\n</BODY>\r\n\r\n</HTML>",
    };
    return kPieces;
}

bool WriteHtml(const std::string& path, const ExportInput& in, Encoding encoding,
               std::string* refused) {
    auto file = OpenExportFile(path, ExportExtension(ExportFormat::Htm), refused);
    if (!file) {
        return false;
    }
    const auto& piece = HtmlPieces();
    PieceWriter put(*file, encoding);
    // Every text that is not a fixed piece is escaped: names and paths come from the disk.
    std::string escaped;
    // One buffer is reused for every escaped text and cleared per call.
    auto text = [&](std::string_view t) {
        escaped.clear();
        AppendEscapedHtml(escaped, t);
        put(escaped);
    };
    put(piece[0]);
    // The charset name fills the meta tag that piece 0 leaves open.
    put(encoding == Encoding::Utf8 ? "utf8" : "utf16");
    put(piece[1]);
    // The same title row goes twice: into the title element before piece 2 and into the H1 after
    // it.
    text(Row(in, RowExportHtmlTitle));
    put(piece[2]);
    text(Row(in, RowExportHtmlTitle));
    put(piece[3]);
    text(Row(in, RowDateOfSearch));
    put(piece[4]);
    text(DateText(in.today, in.locale));
    put(piece[5]);
    text(Row(in, RowPathForSearch));
    put(piece[6]);
    text(in.searchRoot);
    put(piece[7]);
    text(Row(in, in.showFullPath ? RowColumnFullPath : RowColumnFilename));
    put(piece[8]);
    text(Row(in, RowColumnSize));
    put(piece[9]);
    text(Row(in, RowColumnCreationDate));
    std::size_t n = 0;
    if (!ForEachRow(in, [&](const FoundRow& f, std::string_view shown) {
            // Rows alternate between the tr1 and tr2 classes: n is 0 for the first row, giving
            // piece 10, then 11, 10 and so on. Piece 12 closes one cell and opens the next, so it
            // sits between the three cells.
            put(piece[n++ % 2 == 0 ? 10 : 11]);
            text(shown);
            put(piece[12]);
            text(SizeToText(in.sizeInMiB, false, f.size, in.lang, in.locale));
            put(piece[12]);
            text(DateTimeText(f.created, in.locale));
        })) {
        return false;
    }
    put(piece[13]);
    // The total's label and its size are escaped together as one text.
    text(std::string(Row(in, RowTotalFileSize)) +
         SizeToText(in.sizeInMiB, true, in.foundTotalSize, in.lang, in.locale));
    put(piece[14]);
    text(in.websiteUrl);
    put(piece[15]);
    text(Row(in, RowProductWebsite));
    put(piece[16]);
    text(Row(in, RowWebsiteBlurb));
    put(piece[17]);
    put.flush();
    return file->commit();
}

// A header row and a row per file, the path or the name as the dialog asks; no title, date or
// total, so that every row is a record. Always UTF-8, whatever the encoding asked for.
bool WriteCsv(const std::string& path, const ExportInput& in, Encoding /*encoding*/,
              std::string* refused) {
    auto file = OpenExportFile(path, ExportExtension(ExportFormat::Csv), refused);
    if (!file) {
        return false;
    }
    // A host column only for a list that names machines, so that other lists read as before.
    const bool withHost = in.files != nullptr && in.files->hasHosts();
    // The CSV text is built in `out` itself, from the byte-order mark and the header row; one
    // UtcOffsets is kept for every row's time conversions in AppendCsvRecord.
    std::string out = "\xEF\xBB\xBF" + CsvHeader(withHost);
    UtcOffsets offsets;
    if (!ForEachRow(in, [&](const FoundRow& f, std::string_view shown, std::size_t row) {
            if (withHost) {
                AppendCsvRecord(out, shown, f, offsets, in.files->host(row));
            } else {
                AppendCsvRecord(out, shown, f, offsets);
            }
            // Written in blocks of at least 64 KiB; what remains goes out after the loop.
            if (out.size() >= 65536) {
                file->write(out);
                out.clear();
            }
        })) {
        return false;
    }
    file->write(out);
    return file->commit();
}

// The writer of each format, in the order of kFormats.
using Writer = bool (*)(const std::string& path, const ExportInput& in, Encoding encoding,
                        std::string* refused);
// The SVG map has no encoding choice; only the path, the input and `refused` are passed on.
bool WriteSvg(const std::string& path, const ExportInput& in, Encoding /*encoding*/,
              std::string* refused) {
    return WriteMapSvg(path, in, refused);
}

// Indexed by the numeric value of ExportFormat, so this order must follow that enum; the
// static_assert checks only the count.
constexpr Writer kWriters[] = {WriteText, WriteHtml, WriteCsv, WriteSvg};
static_assert(std::size(kWriters) == ExportFormatCount, "every export format needs its writer");

} // namespace

std::string EscapeHtml(std::string_view text) {
    std::string out;
    // Escaping only ever lengthens the text, so the input length is a lower bound.
    out.reserve(text.size());
    AppendEscapedHtml(out, text);
    return out;
}

bool WriteExport(const std::string& path, ExportFormat format, ExportEncoding encoding,
                 const ExportInput& in, std::string* refused) {
    // Any encoding other than Utf8 selects UTF-16.
    const Encoding e = encoding == ExportEncoding::Utf8 ? Encoding::Utf8 : Encoding::Utf16;
    // The format's kFormats row gives the value that indexes kWriters.
    const auto k = static_cast<std::size_t>(ExportFormatRowOf(format).format);
    return kWriters[k](path, in, e, refused);
}

ExportFormat ExportFormatForPath(std::string_view path) {
    // The extension is lowercased with ASCII rules so ".HTML" matches; the first row whose
    // extension or alternative matches wins, and an empty alternative is never compared, so a name
    // without an extension cannot match it.
    const std::string extension = LowerAscii(PathExtension(path));
    for (const ExportFormatRow& row : kFormats) {
        if (extension == row.extension ||
            (!row.alsoExtension.empty() && extension == row.alsoExtension)) {
            return row.format;
        }
    }
    return DefaultExportFormat;
}
