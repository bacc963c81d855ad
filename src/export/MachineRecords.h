#pragma once
// A found file as other programs read it: JSON lines (brontelix-cli --print json) and CSV rows
// (the CSV export). Both use the same field names and values, so a script can take either:
//   path      the full path (or, in CSV, the name when only names are asked for); bytes that are
//             not valid UTF-8 become U+FFFD, one for each such byte
//   size      in bytes
//   type      the type class as a lower-case name (TypeClassKey)
//   risk      the deletion-risk score 0..10; JSON null / an empty CSV field when not analysed
//   created, modified, accessed
//             local time in ISO 8601 with the UTC offset in force then, to the second
// JSON adds "path_bytes", the exact bytes of the path in base64, to the records whose path is not
// valid UTF-8, and only to those.
//   host      the machine the file was found on, last (JSON) or as a last column (CSV), only
//             when one is named (brontelix-cli --host, or a list read back that names them)

#include "FoundFiles.h"
#include "TDateTime.h"
#include "UnitFileInfo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "video", "audio", "raster_image", ... "unclassified" (the keys of kTypeClasses); a value out of
// range gives "unclassified".
[[nodiscard]] std::string_view TypeClassKey(std::uint8_t typeClass);

// "2026-12-15T08:01:02+01:00". The offset is the one the time zone had at that local time; in
// the hour that is repeated when summer time ends, either reading may be given.
[[nodiscard]] std::string IsoDateTimeWithOffset(TDateTime local);

// The UTC offsets of the hours that one export has asked about, so that a long list does not ask
// the time-zone rules three times a row. For one export on one thread: a change of the time zone
// while it lives is not seen. An offset that lasted less than an hour would be missed.
class UtcOffsets {
public:
    // `remember` false asks the rules every time, for a single record.
    explicit UtcOffsets(bool remember = true);
    // The offset, in seconds, in force at this instant (seconds since 1970 UTC).
    [[nodiscard]] long at(std::int64_t instant);

private:
    struct Hour {
        std::int64_t hour = 0;
        long offset = 0;
        bool uniform = false; // the same offset at its first and its last second
        bool known = false;
    };
    std::vector<Hour> m_hours; // by hour, modulo its size; empty when not remembering
};

// IsoDateTimeWithOffset's text appended to `out`.
void AppendIsoDateTimeWithOffset(std::string& out, TDateTime local, UtcOffsets& offsets);

// `bytes` with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
[[nodiscard]] std::string ValidUtf8(std::string_view bytes);

// RFC 4648 base64 with padding.
[[nodiscard]] std::string Base64(std::string_view bytes);

// `text` (valid UTF-8) as a JSON string with its quotes. Control characters (C0, DEL, C1) and
// U+2028, U+2029 are written as \u escapes (or \n, \t, ...), so the line is plain to any reader.
[[nodiscard]] std::string JsonString(std::string_view text);

// One JSON object and "\n".
[[nodiscard]] std::string JsonRecord(const FileInfo& f);
[[nodiscard]] std::string JsonRecord(std::string_view path, const FoundRow& f);
// The same with "host" last when `host` is not empty (valid UTF-8).
[[nodiscard]] std::string JsonRecord(std::string_view path, const FoundRow& f,
                                     std::string_view host);

// The CSV header row, "path,size,type,risk,created,modified,accessed" and CR LF.
[[nodiscard]] std::string CsvHeader();
// The same with ",host" before the CR LF when `withHost`.
[[nodiscard]] std::string CsvHeader(bool withHost);

// One CSV row and CR LF (RFC 4180): a field holding a comma, a quote, CR or LF is quoted, its
// quotes doubled. A path field that starts with "=", "+", "-", "@", TAB or CR (a name, or a path
// below a relative folder) gets a leading "'", so that a spreadsheet shows it as text instead of
// running it as a formula; full paths start with "/" and are never changed.
[[nodiscard]] std::string CsvRecord(const FileInfo& f, bool fullPath);
// The same, `shownPath` being the path or the name as asked for.
[[nodiscard]] std::string CsvRecord(std::string_view shownPath, const FoundRow& f);
// The same, appended to `out`.
void AppendCsvRecord(std::string& out, std::string_view shownPath, const FoundRow& f,
                     UtcOffsets& offsets);
// The same with the machine's name as a last field (empty when none is named).
void AppendCsvRecord(std::string& out, std::string_view shownPath, const FoundRow& f,
                     UtcOffsets& offsets, std::string_view host);

// A file of a duplicate group (brontelix-cli --duplicates --print json): JsonRecord's fields, then
//   group           the group's number, 1, 2, ... in the order printed
//   hardlinks       only on a row whose file has other names in the group: the file's number in
//                   the group (1, 2, ...), the same on each of its names
//   shared_extents  true, only where the file shares extents with another (a reflink copy)
struct DuplicateFields {
    std::size_t group = 0;
    std::uint32_t linkedFile = 0; // 0: no other name in the group
    bool sharedExtents = false;
};
// With the machine's name (the "host" field) when one is named.
[[nodiscard]] std::string JsonDuplicateRecord(std::string_view path, const FoundRow& f,
                                              const DuplicateFields& d, std::string_view host = {});
