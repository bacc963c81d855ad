/*
 * Builds the JSON lines and CSV rows of the machine formats, and the text helpers they share. Each
 * JsonRecord closes its object with "}\n"; the overloads that add host, group or hardlink fields
 * cut those two bytes off and close the object again, so they depend on that ending. CSV rows are
 * appended to a caller's buffer, and the host form trims their CR LF the same way. Dates get their
 * offsets from a UtcOffsets: one-off records build one that does not remember, while a caller
 * appending many rows can pass one that does.
 */
#include "MachineRecords.h"

#include "TextFormat.h"
#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>

namespace {

// The UTC offset, in seconds, in force at a local date and time: the offset of the instant that
// this local time names. localtime_r, unlike mktime, does not look at /etc/localtime again on
// every call (microseconds each when TZ is not set), and two calls settle it: the offset near the
// time, then the offset at the instant that offset gives.
long UtcOffsetAt(TDateTime local, const DateTimeFields& f, UtcOffsets& offsets) {
    // Day 25569 is 1970-01-01, so `seconds` reads the local wall time as if it were UTC. At
    // 08:01:02 in a +01:00 zone, the first guess gives 3600, and the instant 3600 seconds earlier
    // gives 3600 again, so the loop stops at once.
    constexpr std::int64_t kUnixEpochDay = 25569; // 1970-01-01
    const std::int64_t seconds =
        (DateOf(local) - kUnixEpochDay) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
    long offset = offsets.at(seconds);
    for (int i = 0; i < 2; ++i) {
        const long next = offsets.at(seconds - offset);
        if (next == offset) {
            break;
        }
        offset = next; // near a change of offset; a time that was skipped takes the later one
    }
    return offset;
}

long OffsetOfInstant(std::int64_t instant) {
    const auto t = static_cast<std::time_t>(instant);
    std::tm tm{};
    // A failed conversion counts as UTC (offset 0) and does not stop the export.
    return localtime_r(&t, &tm) != nullptr ? tm.tm_gmtoff : 0L;
}

// Writes `value` zero-padded to exactly `width` digits, filling from the right, so 7 with width 2
// gives "07". `width` must be at most 4 and `value` must not be negative.
void AppendDigits(std::string& out, int value, int width) {
    char digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

// IsoDateTimeText's text, appended without a pattern to read.
void AppendIsoDateTime(std::string& out, TDateTime t, const DateTimeFields& f) {
    // AppendDigits handles only four non-negative digits, so years outside 0..9999 use the
    // formatted text instead.
    if (f.year < 0 || f.year > 9999) {
        out += IsoDateTimeText(t);
        return;
    }
    AppendDigits(out, f.year, 4);
    out += '-';
    AppendDigits(out, f.month, 2);
    out += '-';
    AppendDigits(out, f.day, 2);
    out += 'T';
    AppendDigits(out, f.hour, 2);
    out += ':';
    AppendDigits(out, f.minute, 2);
    out += ':';
    AppendDigits(out, f.second, 2);
}

void AppendTwo(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

void AppendCsvField(std::string& out, std::string_view text) {
    // A field is quoted only when it holds a comma, quote, CR or LF, and each quote inside it is
    // doubled: a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

} // namespace

std::string_view TypeClassKey(std::uint8_t typeClass) {
    return TypeClassRowOf(typeClass).key;
}

// Gives 65536 one-hour slots, about seven and a half years of hours before two hours share a slot.
UtcOffsets::UtcOffsets(bool remember) : m_hours(remember ? std::size_t{1} << 16 : 0) {}

long UtcOffsets::at(std::int64_t instant) {
    if (m_hours.empty()) {
        return OffsetOfInstant(instant);
    }
    // Floor division puts negative instants in the hour below, so -1 gives hour -1, not 0. A
    // negative hour wraps when cast, but 2^16 divides 2^64, so each hour still maps to one slot.
    const std::int64_t hour = instant >= 0 ? instant / 3600 : (instant - 3599) / 3600;
    Hour& h = m_hours[static_cast<std::size_t>(hour) % m_hours.size()];
    // `known` tells a filled slot from an untouched one, whose hour 0 would otherwise match the
    // first hour of 1970. An hour is uniform when its first and last seconds have the same offset.
    if (h.hour != hour || !h.known) {
        const long first = OffsetOfInstant(hour * 3600);
        h = {hour, first, first == OffsetOfInstant(hour * 3600 + 3599), true};
    }
    // An hour with a change of offset in it is asked about each time.
    return h.uniform ? h.offset : OffsetOfInstant(instant);
}

void AppendIsoDateTimeWithOffset(std::string& out, TDateTime local, UtcOffsets& offsets) {
    // The same local time as the long listing's, then the offset.
    const DateTimeFields f = DecodeDateTime(local);
    AppendIsoDateTime(out, local, f);
    const long offset = UtcOffsetAt(local, f, offsets);
    // The sign is written apart and the magnitude split into hours and minutes: -16200 seconds
    // gives 270 minutes, written "-04:30". Seconds within an offset are dropped, and 0 gives
    // "+00:00".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    out += offset < 0 ? '-' : '+';
    AppendTwo(out, static_cast<int>(minutes / 60));
    out += ':';
    AppendTwo(out, static_cast<int>(minutes % 60));
}

std::string IsoDateTimeWithOffset(TDateTime local) {
    std::string out;
    // A UtcOffsets that does not remember avoids allocating 65536 slots for one date.
    UtcOffsets offsets(false);
    AppendIsoDateTimeWithOffset(out, local, offsets);
    return out;
}

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // A length of 0 means the byte begins no valid sequence. That single byte becomes U+FFFD
        // and the scan moves on one byte, so each bad byte gets its own replacement.
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD
            bytes.remove_prefix(1);
        } else {
            out += bytes.substr(0, length);
            bytes.remove_prefix(length);
        }
    }
    return out;
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // `n` counts the real bytes in this group (1..3), and missing bytes count as zero. Only n
        // + 1 digits are written and the rest are '=': "M" gives the group 0x4D0000, the digits T
        // and Q, then "==".
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    auto unicodeEscape = [&out](unsigned cp) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += kHex[(cp >> shift) & 0xF];
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\b':
            out += "\\b";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0x7F) {
            unicodeEscape(c);
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) < 0xA0) { // C1: U+0080..U+009F
            unicodeEscape(static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else if (c == 0xE2 && text.substr(i + 1, 1) == "\x80" && i + 2 < text.size() &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) { // U+2028, U+2029
            // The three bytes become one escape, and `i` skips the two continuation bytes.
            unicodeEscape(text[i + 2] == '\xA8' ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string JsonRecord(std::string_view path, const FoundRow& f, std::string_view host) {
    std::string out = JsonRecord(path, f);
    if (!host.empty()) {
        // Depends on the two-argument JsonRecord ending in "}\n": those two bytes are cut, the
        // host is added, and the object is closed again.
        out.resize(out.size() - 2); // before "}\n"
        out += ",\"host\":" + JsonString(ValidUtf8(host)) + "}\n";
    }
    return out;
}

std::string JsonRecord(std::string_view path, const FoundRow& f) {
    const bool valid = IsValidUtf8(path);
    std::string out = "{\"path\":";
    out += JsonString(valid ? std::string(path) : ValidUtf8(path));
    if (!valid) {
        out += ",\"path_bytes\":\"" + Base64(path) + '"';
    }
    out += ",\"size\":" + std::to_string(f.size);
    out += ",\"type\":\"";
    out += TypeClassKey(f.typeClass);
    out += "\",\"risk\":" + (f.riskScore == NotAnalysed ? "null" : std::to_string(f.riskScore));
    out += ",\"created\":\"" + IsoDateTimeWithOffset(f.created);
    out += "\",\"modified\":\"" + IsoDateTimeWithOffset(f.modified);
    out += "\",\"accessed\":\"" + IsoDateTimeWithOffset(f.accessed) + "\"}\n";
    return out;
}

std::string JsonRecord(const FileInfo& f) {
    return JsonRecord(f.FullPath, RowFields(f));
}

std::string CsvHeader() {
    return "path,size,type,risk,created,modified,accessed\r\n";
}

std::string CsvHeader(bool withHost) {
    return withHost ? "path,size,type,risk,created,modified,accessed,host\r\n" : CsvHeader();
}

void AppendCsvRecord(std::string& out, std::string_view shownPath, const FoundRow& f,
                     UtcOffsets& offsets) {
    // A path that starts with a formula character is made valid UTF-8 and given a leading "'". Any
    // other path is copied through ValidUtf8 only when it is not already valid.
    const bool quote = !shownPath.empty() &&
                       std::string_view("=+-@\t\r").find(shownPath[0]) != std::string_view::npos;
    if (!quote && IsValidUtf8(shownPath)) {
        AppendCsvField(out, shownPath);
    } else {
        std::string path = ValidUtf8(shownPath);
        if (quote) {
            path.insert(0, 1, '\'');
        }
        AppendCsvField(out, path);
    }
    char number[24];
    out += ',';
    out.append(number, std::to_chars(number, number + sizeof number, f.size).ptr);
    out += ',';
    out += TypeClassKey(f.typeClass);
    out += ',';
    if (f.riskScore != NotAnalysed) {
        out.append(
            number,
            std::to_chars(number, number + sizeof number, static_cast<int>(f.riskScore)).ptr);
    }
    // The three dates share `offsets`, so a remembering one reuses hours already asked about,
    // within this row and across rows.
    for (TDateTime t : {f.created, f.modified, f.accessed}) {
        out += ',';
        AppendIsoDateTimeWithOffset(out, t, offsets);
    }
    out += "\r\n";
}

void AppendCsvRecord(std::string& out, std::string_view shownPath, const FoundRow& f,
                     UtcOffsets& offsets, std::string_view host) {
    AppendCsvRecord(out, shownPath, f, offsets);
    // Cuts the CR LF the four-argument form ends with, so the host goes into the same row.
    out.resize(out.size() - 2); // before CR LF
    out += ',';
    AppendCsvField(out, IsValidUtf8(host) ? std::string(host) : ValidUtf8(host));
    out += "\r\n";
}

std::string CsvRecord(std::string_view shownPath, const FoundRow& f) {
    std::string out;
    UtcOffsets offsets(false);
    AppendCsvRecord(out, shownPath, f, offsets);
    return out;
}

std::string CsvRecord(const FileInfo& f, bool fullPath) {
    return CsvRecord(fullPath ? f.FullPath : f.FileName, RowFields(f));
}

std::string JsonDuplicateRecord(std::string_view path, const FoundRow& f, const DuplicateFields& d,
                                std::string_view host) {
    std::string out = JsonRecord(path, f, host);
    // Cuts JsonRecord's "}\n" to add the duplicate fields. "hardlinks" is left out when linkedFile
    // is 0, and "shared_extents" when it is false.
    out.resize(out.size() - 2); // "}\n"
    out += ",\"group\":" + std::to_string(d.group);
    if (d.linkedFile != 0) {
        out += ",\"hardlinks\":" + std::to_string(d.linkedFile);
    }
    if (d.sharedExtents) {
        out += ",\"shared_extents\":true";
    }
    out += "}\n";
    return out;
}
