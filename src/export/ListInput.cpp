/*
 * Reads a list of found files written as one JSON object per line and adds the records that pass
 * the filters to a FoundFiles store. ReadListFile opens the path, or takes standard input for "-",
 * and ReadList reads it in 1 MiB blocks, parsing each whole line and keeping a partial one for the
 * next block. ParseListLine checks a line strictly with LineParser, reads the known fields into a
 * ListRecord and turns the dates into local time. ListCollector then drops records by size, date
 * and exclusion rules and hands the rest to the store in batches of 4096. The first bad line stops
 * the read with its line number.
 */
#include "ListInput.h"

#include "ErrorText.h"
#include "ExcludeRules.h"
#include "MachineRecords.h"
#include "TypeClasses.h"
#include "UniqueFd.h"
#include "Utf8.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {

// A line is a record of a few hundred bytes; this only keeps a file without line feeds from
// filling the memory.
constexpr std::size_t kMaxLine = std::size_t{16} << 20;

// The fields read, in the order of their bits in the "seen" mask.
enum Field : unsigned {
    // Each value is both a bit in the seen mask of ParseListLine and an index into kFieldNames, so
    // the two must stay in the same order; FieldCreated, FieldModified and FieldAccessed must stay
    // consecutive, as the date array is indexed by field minus FieldCreated.
    FieldPath,
    FieldPathBytes,
    FieldSize,
    FieldType,
    FieldRisk,
    FieldCreated,
    FieldModified,
    FieldAccessed,
    FieldHost,
    FieldCount
};
// Keys are matched exactly, case included.
constexpr std::string_view kFieldNames[FieldCount] = {
    "path", "path_bytes", "size", "type", "risk", "created", "modified", "accessed", "host"};
// Only path_bytes and host may be left out; the other seven must each appear once.
constexpr unsigned kRequired = (1U << FieldPath) | (1U << FieldSize) | (1U << FieldType) |
                               (1U << FieldRisk) | (1U << FieldCreated) | (1U << FieldModified) |
                               (1U << FieldAccessed);

// A linear search over the nine names; an unknown key gives nullopt and the caller skips its
// value.
std::optional<Field> FieldNamed(std::string_view key) {
    for (unsigned f = 0; f < FieldCount; ++f) {
        if (kFieldNames[f] == key) {
            return static_cast<Field>(f);
        }
    }
    return std::nullopt;
}

// Returns -1 for anything that is not a hex digit, which hex4 takes as failure.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// RFC 4648 base64 with padding, strictly: nothing outside the alphabet, whole groups of four.
bool DecodeBase64(std::string_view text, std::string& out) {
    // Only whole groups of four are accepted, so missing padding fails; an empty text decodes to
    // nothing and returns true.
    if (text.size() % 4 != 0) {
        return false;
    }
    const auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') {
            return c - 'A';
        }
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 26;
        }
        if (c >= '0' && c <= '9') {
            return c - '0' + 52;
        }
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is looked for only in the last group: two '=' at its end give 2, one gives 1. An
        // '=' anywhere else reaches value() and fails. Example: a last group of three letters and
        // '=' has padding 1, so three six-bit values and a zero make the 24-bit group and two
        // bytes are appended.
        const std::size_t padding = !last ? 0 : text[i + 3] != '=' ? 0 : text[i + 2] != '=' ? 1 : 2;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int v = k < 4 - padding ? value(text[i + k]) : 0;
            if (v < 0) {
                return false;
            }
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        for (std::size_t k = 0; k < 3 - padding; ++k) {
            // Bytes come high first, with shifts of 16, 8 and 0 for k = 0, 1, 2, stopping early by
            // the padding count.
            out += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
        }
    }
    return true;
}

// "2026-12-15T08:01:02+01:00" as seconds since 1970 UTC.
std::optional<std::int64_t> InstantOf(std::string_view t) {
    // Only this exact 25-character layout is accepted: a four-digit year, two-digit fields and a
    // numeric offset with a colon, so "Z" or fractional seconds fail.
    if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || (t[19] != '+' && t[19] != '-') || t[22] != ':') {
        return std::nullopt;
    }
    // from_chars into an int would take a leading minus, so a sign at the field's start is refused
    // here; the end must reach the field's end, so a stray character inside the field fails.
    const auto number = [&t](std::size_t at, std::size_t length, int& n) {
        const auto [end, ec] = std::from_chars(t.data() + at, t.data() + at + length, n);
        return ec == std::errc() && end == t.data() + at + length && t[at] != '-' && t[at] != '+';
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, oh = 0, om = 0;
    // The day is checked against DaysInMonth for that year and month, so February 30 fails; offset
    // hours go up to 23.
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour) ||
        !number(14, 2, minute) || !number(17, 2, second) || !number(20, 2, oh) ||
        !number(23, 2, om) || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59 || oh > 23 ||
        om > 59) {
        return std::nullopt;
    }
    constexpr std::int64_t kUnixEpochDay = 25569;
    const auto days = static_cast<std::int64_t>(EncodeDate(year, month, day)) - kUnixEpochDay;
    // The offset is subtracted to reach UTC. Example: 08:01:02+01:00 gives 07:01:02 UTC; with
    // -05:30 the offset is -19800 seconds, so 19800 seconds are added.
    const std::int64_t offset = (t[19] == '-' ? -1 : 1) * (oh * 3600 + om * 60);
    return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

// The instant as local time on this machine, as a walk here would have read it.
TDateTime LocalTimeOf(std::int64_t instant, UtcOffsets& offsets) {
    constexpr std::int64_t kUnixEpochDay = 25569;
    // The offset that offsets.at gives for this instant turns UTC seconds into local seconds.
    const std::int64_t local = instant + offsets.at(instant);
    // Floor division keeps times before 1970 on the right day. Example: local = -1 gives day -1
    // and second 86399, that is 23:59:59 the day before, where plain division would give day 0 and
    // second -1.
    const std::int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const auto second = static_cast<int>(local - day * 86400);
    return DayAndTime(day + kUnixEpochDay,
                      EncodeTime(second / 3600, second / 60 % 60, second % 60, 0));
}

// A strict reader of one JSON object on one line; the first error is kept.
class LineParser {
public:
    // Holds only a view of the line, so the line must outlive the parser; m_i is the read
    // position.
    explicit LineParser(std::string_view line) : m_s(line) {}

    [[nodiscard]] const std::string& error() const { return m_error; }
    // Always returns false so it can end a chain such as p.string(x) || p.fail(...); when a deeper
    // call has already failed, its message stays the one reported.
    bool fail(std::string what) {
        if (m_error.empty()) {
            m_error = std::move(what);
        }
        return false;
    }
    // CR counts as space, so a line from a CRLF file parses with its CR left at the end.
    void space() {
        while (m_i < m_s.size() &&
               (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\r' || m_s[m_i] == '\n')) {
            ++m_i;
        }
    }
    // Whitespace before the character is skipped; on no match nothing beyond that whitespace is
    // consumed.
    bool take(char c) {
        space();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    [[nodiscard]] bool atEnd() {
        space();
        return m_i == m_s.size();
    }
    [[nodiscard]] char peek() {
        space();
        return m_i < m_s.size() ? m_s[m_i] : '\0';
    }
    // 1-based, for messages.
    [[nodiscard]] std::size_t column() const { return m_i + 1; }

    // A string at the current place, decoded into UTF-8.
    bool string(std::string& out) {
        out.clear();
        // take skips space before the opening quote; inside the string nothing is skipped.
        if (!take('"')) {
            return fail("a string was expected at column " + std::to_string(column()));
        }
        while (m_i < m_s.size()) {
            const char c = m_s[m_i];
            if (c == '"') {
                ++m_i;
                return true;
            }
            // Raw bytes below 0x20 are refused, as JSON needs them escaped, so a raw tab in a name
            // fails the line.
            if (static_cast<unsigned char>(c) < 0x20) {
                return fail("a control character in a string at column " +
                            std::to_string(column()) + " (it must be escaped)");
            }
            if (c == '\\') {
                if (!escape(out)) {
                    return false;
                }
                continue;
            }
            // Unescaped bytes are copied one UTF-8 sequence at a time; a length of 0 marks a byte
            // that starts no valid sequence.
            const std::size_t length = Utf8SequenceLength(m_s.substr(m_i));
            if (length == 0) {
                return fail("a string that is not UTF-8 at column " + std::to_string(column()));
            }
            out.append(m_s.substr(m_i, length));
            m_i += length;
        }
        // The line ended before the closing quote.
        return fail("a string is not closed");
    }

    // A number's text: JSON's grammar, not read yet.
    bool number(std::string_view& text) {
        // Example: "-0.5e+3" is accepted, while "01", "-", "1." and "1e" fail. Only the text is
        // returned; ReadField converts it.
        space();
        const std::size_t start = m_i;
        if (m_i < m_s.size() && m_s[m_i] == '-') {
            ++m_i;
        }
        const std::size_t intStart = m_i;
        while (m_i < m_s.size() && IsDigit(m_s[m_i])) {
            ++m_i;
        }
        // A zero followed by more digits is refused; m_s[intStart] is read only when at least one
        // digit was seen, as the first test short-circuits.
        if (m_i == intStart || (m_s[intStart] == '0' && m_i - intStart > 1)) {
            return fail("a number was expected at column " + std::to_string(start + 1));
        }
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            if (!digits()) {
                return fail("a number was expected at column " + std::to_string(start + 1));
            }
        }
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-')) {
                ++m_i;
            }
            if (!digits()) {
                return fail("a number was expected at column " + std::to_string(start + 1));
            }
        }
        text = m_s.substr(start, m_i - start);
        return true;
    }

    // Matches a literal by its first bytes only; anything that follows, such as a letter after
    // "null", is left for the caller's next take or expect to refuse.
    bool word(std::string_view w) {
        space();
        if (m_s.substr(m_i, w.size()) == w) {
            m_i += w.size();
            return true;
        }
        return false;
    }

    // Any JSON value, read and dropped (the fields this program does not read).
    bool skipValue(int depth = 0) {
        // Nesting is capped at 64 so a deeply nested value in a field this program ignores cannot
        // exhaust the stack through recursion.
        if (depth > 64) {
            return fail("values nested too deeply");
        }
        const char c = peek();
        if (c == '"') {
            std::string ignored;
            return string(ignored);
        }
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++m_i;
            // An empty object or array is accepted right after its opening bracket.
            if (take(close)) {
                return true;
            }
            do {
                if (c == '{') {
                    std::string key;
                    if (!string(key) || !expect(':')) {
                        return false;
                    }
                }
                if (!skipValue(depth + 1)) {
                    return false;
                }
            } while (take(','));
            return expect(close);
        }
        // Anything that is not a string, a container or a literal is read as a number, whose
        // failure gives the message.
        if (word("null") || word("true") || word("false")) {
            return true;
        }
        std::string_view ignored;
        return number(ignored);
    }

    bool expect(char c) {
        if (take(c)) {
            return true;
        }
        return fail(std::string("\"") + c + "\" was expected at column " +
                    std::to_string(column()));
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    bool digits() {
        const std::size_t start = m_i;
        while (m_i < m_s.size() && IsDigit(m_s[m_i])) {
            ++m_i;
        }
        return m_i > start;
    }
    // Exactly four hex digits, highest first; the end of the line counts as a bad digit.
    bool hex4(unsigned& unit) {
        unit = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = m_i < m_s.size() ? HexDigit(m_s[m_i]) : -1;
            if (d < 0) {
                return fail("a bad \\u escape at column " + std::to_string(column()));
            }
            unit = unit * 16 + static_cast<unsigned>(d);
            ++m_i;
        }
        return true;
    }
    bool escape(std::string& out) {
        // Called with m_i on the backslash; returns with m_i past the whole escape.
        ++m_i; // the backslash
        if (m_i >= m_s.size()) {
            return fail("a string is not closed");
        }
        const char c = m_s[m_i++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            return unicode(out);
        default:
            // m_i - 1 is the 0-based index of the escaped character, which is the 1-based column
            // of the backslash.
            return fail("a bad escape \\" + std::string(1, c) + " at column " +
                        std::to_string(m_i - 1));
        }
    }
    bool unicode(std::string& out) {
        // The 0-based index of the 'u', that is the 1-based column of the backslash.
        const std::size_t at = m_i - 1;
        unsigned unit = 0;
        if (!hex4(unit)) {
            return false;
        }
        char32_t cp = unit;
        // A low surrogate may only follow a high one, so alone it fails.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return fail("a lone surrogate at column " + std::to_string(at));
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            unsigned low = 0;
            if (m_s.substr(m_i, 2) != "\\u") {
                return fail("a lone surrogate at column " + std::to_string(at));
            }
            m_i += 2;
            if (!hex4(low)) {
                return false;
            }
            if (low < 0xDC00 || low > 0xDFFF) {
                return fail("a lone surrogate at column " + std::to_string(at));
            }
            cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, cp);
        return true;
    }

    std::string_view m_s;
    std::size_t m_i = 0;
    std::string m_error;
};

// The field's name in quotes, as every message shows it.
std::string Quoted(Field f) {
    return "\"" + std::string(kFieldNames[f]) + "\"";
}

// The value of a field that this program reads, checked and stored in `out`.
bool ReadField(LineParser& p, Field field, ListRecord& out, std::string& pathBytes,
               std::string (&dates)[3]) {
    // Reads the value of a known key right after its colon. Dates are kept as text in `dates` and
    // path_bytes in `pathBytes`; both are checked only after the whole line is read.
    switch (field) {
    case FieldPath:
        return p.string(out.path) || p.fail(Quoted(field) + " must be a string");
    case FieldPathBytes:
        return p.string(pathBytes) || p.fail(Quoted(field) + " must be a string");
    case FieldHost:
        // A null host is stored as empty, which ListCollector replaces with the filters' host.
        if (p.word("null")) {
            out.host.clear();
            return true;
        }
        return p.string(out.host) || p.fail(Quoted(field) + " must be a string or null");
    case FieldType: {
        std::string key;
        if (!p.string(key)) {
            return p.fail(Quoted(field) + " must be a string");
        }
        // The key must equal one of kTypeClasses' keys exactly; its class is stored in 8 bits.
        for (const TypeClassRow& row : kTypeClasses) {
            if (row.key == key) {
                out.fields.typeClass = static_cast<std::uint8_t>(row.typeClass);
                return true;
            }
        }
        return p.fail("unknown \"type\" " + JsonString(ValidUtf8(key)));
    }
    case FieldSize:
    case FieldRisk: {
        // Only risk has a null form, meaning not analysed.
        if (field == FieldRisk && p.word("null")) {
            out.fields.riskScore = NotAnalysed;
            return true;
        }
        std::string_view text;
        std::uint64_t n = 0;
        // Checking the first character gives a quoted number or another kind of value this field's
        // own message instead of the generic one from number().
        const bool isNumber = p.peek() == '-' || (p.peek() >= '0' && p.peek() <= '9');
        if (!isNumber || !p.number(text)) {
            return p.fail(Quoted(field) +
                          (field == FieldSize ? " must be a number" : " must be a number or null"));
        }
        // from_chars into an unsigned type stops at '.', 'e' or a minus sign, so fractions,
        // exponents and negatives all fail the end or error check, as does a value too large for
        // 64 bits. Example: a size of 1.5 or 1e3 fails, and so does a risk of 11.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        const std::uint64_t max = field == FieldSize
                                      ? std::uint64_t{std::numeric_limits<std::int64_t>::max()}
                                      : std::uint64_t{10};
        if (ec != std::errc() || end != text.data() + text.size() || n > max) {
            return p.fail(Quoted(field) + " is " + std::string(text) +
                          ", not a whole number from 0 to " + std::to_string(max));
        }
        if (field == FieldSize) {
            out.fields.size = static_cast<std::int64_t>(n);
        } else {
            out.fields.riskScore = static_cast<std::uint8_t>(n);
        }
        return true;
    }
    case FieldCreated:
    case FieldModified:
    case FieldAccessed:
        // Relies on created, modified and accessed being consecutive in Field.
        return p.string(dates[field - FieldCreated]) || p.fail(Quoted(field) + " must be a string");
    case FieldCount:
        break;
    }
    return false;
}

// The path's checks: what a found file's path can be.
std::string PathError(std::string_view path) {
    if (path.empty()) {
        return "\"path\" is empty";
    }
    if (path.find('\0') != std::string_view::npos) {
        return "\"path\" holds a NUL character";
    }
    const std::size_t slash = path.rfind('/');
    const std::size_t nameLength =
        slash == std::string_view::npos ? path.size() : path.size() - slash - 1;
    if (nameLength == 0) {
        return "\"path\" ends in \"/\": it names no file";
    }
    if (nameLength > 255) {
        return "\"path\" has a file name longer than 255 bytes";
    }
    return {};
}

} // namespace

ListLine ParseListLine(std::string_view line, ListRecord& out, std::string& error) {
    LineParser p(line);
    // A line of only whitespace is skipped without touching `out`; otherwise `out` is reset first
    // so no field from the previous record survives.
    if (p.atEnd()) {
        return ListLine::Skipped;
    }
    out.path.clear();
    out.host.clear();
    out.fields = FoundRow{};
    std::string pathBytes;
    std::string dates[3];
    unsigned seen = 0;
    bool summary = false;
    bool ok = p.expect('{');
    if (ok && !p.take('}')) {
        do {
            std::string key;
            ok = p.string(key) && p.expect(':');
            if (!ok) {
                break;
            }
            const std::optional<Field> field = FieldNamed(key);
            if (!field) {
                // A "summary" key is only noted; the line is skipped below only if it had no known
                // field at all.
                summary = summary || key == "summary";
                ok = p.skipValue();
            } else if ((seen & (1U << *field)) != 0) {
                ok = p.fail(Quoted(*field) + " is given twice");
            } else {
                seen |= 1U << *field;
                ok = ReadField(p, *field, out, pathBytes, dates);
            }
        } while (ok && p.take(','));
        ok = ok && p.expect('}');
    }
    // Only whitespace may follow the closing brace. The whole syntax is checked before the
    // required fields, so a broken line reports where it breaks rather than a missing field.
    if (ok && !p.atEnd()) {
        ok = p.fail("something follows the record at column " + std::to_string(p.column()));
    }
    if (!ok) {
        error = p.error();
        return ListLine::Bad;
    }
    if (summary && seen == 0) {
        return ListLine::Skipped; // a --summary line
    }
    // The first missing field in enum order is the one reported.
    for (unsigned f = 0; f < FieldCount; ++f) {
        if ((kRequired & (1U << f)) != 0 && (seen & (1U << f)) == 0) {
            error = Quoted(static_cast<Field>(f)) + " is missing";
            return ListLine::Bad;
        }
    }
    if ((seen & (1U << FieldPathBytes)) != 0) {
        std::string bytes;
        if (!DecodeBase64(pathBytes, bytes)) {
            error = "\"path_bytes\" is not base64";
            return ListLine::Bad;
        }
        // path_bytes holds the exact bytes and "path" must be those bytes as ValidUtf8 shows them;
        // the exact bytes then replace "path", so a name that is not UTF-8 keeps its real bytes.
        if (ValidUtf8(bytes) != out.path) {
            error = "\"path_bytes\" is not the path that \"path\" shows";
            return ListLine::Bad;
        }
        out.path = std::move(bytes);
    }
    error = PathError(out.path);
    if (!error.empty()) {
        return ListLine::Bad;
    }
    // One UtcOffsets per thread, shared by every line parsed on that thread.
    static thread_local UtcOffsets offsets;
    TDateTime* const targets[3] = {&out.fields.created, &out.fields.modified, &out.fields.accessed};
    // Dates are converted in the order created, modified, accessed; the first bad one is reported
    // with its text.
    for (int k = 0; k < 3; ++k) {
        const std::optional<std::int64_t> instant = InstantOf(dates[k]);
        if (!instant) {
            error = Quoted(static_cast<Field>(FieldCreated + k)) + " is " +
                    JsonString(ValidUtf8(dates[k])) + ", not a date as 2026-12-15T08:01:02+01:00";
            return ListLine::Bad;
        }
        *targets[k] = LocalTimeOf(*instant, offsets);
    }
    out.fields.sizeOnDisk = out.fields.size; // not known; the size is the best guess
    // Records from a list carry no icon.
    out.fields.iconIndex = NoIcon;
    return ListLine::Record;
}

namespace {

// Applies the filters and gathers the records into batches for the store.
class ListCollector {
public:
    // `filters` is held by reference and must outlive the collector; the exclude rules are built
    // from filters.excludes once, here.
    ListCollector(const ListFilters& filters, FoundFiles& into)
        : m_filters(filters), m_rules(filters.excludes), m_into(into) {}

    // False when the store is full.
    bool add(const ListRecord& r) {
        // A dropped record returns true: filtering is not a failure, and only a full store returns
        // false.
        if (r.fields.size < m_filters.minSizeBytes) {
            return true;
        }
        if (m_filters.dateFilters.anyOn() &&
            !PassesDateFilters(r.fields.created, r.fields.modified, r.fields.accessed,
                               m_filters.dateFilters, m_filters.now)) {
            return true;
        }
        const std::string_view path = r.path;
        const std::size_t slash = path.rfind('/');
        // Example: "/x" gives folder "/" and name "x"; "a/b/c" gives "a/b" and "c"; "c" gives an
        // empty folder.
        const std::string_view folder = slash == std::string_view::npos ? std::string_view()
                                        : slash == 0                    ? path.substr(0, 1)
                                                                        : path.substr(0, slash);
        const std::string_view name =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!m_rules.empty() && excluded(folder, name)) {
            return true;
        }
        // A record without a host takes the filters' host.
        m_batch.beginFolder(folder, r.host.empty() ? std::string_view(m_filters.host)
                                                   : std::string_view(r.host));
        m_batch.add(r.fields, name);
        ++m_records;
        m_total += r.fields.size;
        // The batch goes to the store at 4096 records, and add is false only when the store
        // refuses it.
        return m_batch.size() < 4096 || flush();
    }

    bool flush() {
        // The batch is cleared whether or not the store took it; ReadList calls this once more at
        // the end for the last partial batch.
        const bool ok = m_into.append(m_batch);
        m_batch.clear();
        return ok;
    }

    [[nodiscard]] std::size_t records() const { return m_records; }
    [[nodiscard]] std::int64_t total() const { return m_total; }

private:
    // As a walk from "/" would leave it out: a folder on the way, then the name. The answer
    // for the last folder is kept, as lists come folder by folder.
    bool excluded(std::string_view folder, std::string_view name) {
        std::string_view below = folder;
        // Leading slashes are stripped, so the rules are matched against a folder relative to "/".
        while (!below.empty() && below.front() == '/') {
            below.remove_prefix(1);
        }
        if (!m_lastFolderKnown || below != m_lastFolder) {
            m_lastFolder.assign(below);
            m_lastFolderKnown = true;
            m_lastFolderOut = false;
            // Each folder step is tested with its parent and true: for "a/b/c" the calls are ("",
            // "a"), ("a", "b") and ("a/b", "c"), stopping at the first one excluded.
            for (std::size_t at = 0; at < below.size() && !m_lastFolderOut;) {
                const std::size_t end = std::min(below.find('/', at), below.size());
                const std::string_view parent = below.substr(0, at == 0 ? 0 : at - 1);
                m_lastFolderOut = m_rules.excludes(parent, below.substr(at, end - at), true);
                at = end + 1;
            }
        }
        // The name is tested against its whole folder with false.
        return m_lastFolderOut || m_rules.excludes(below, name, false);
    }

    const ListFilters& m_filters;
    ExcludeRules m_rules;
    FoundFiles& m_into;
    FoundBatch m_batch;
    std::string m_lastFolder;
    bool m_lastFolderKnown = false;
    bool m_lastFolderOut = false;
    std::size_t m_records = 0;
    std::int64_t m_total = 0;
};

} // namespace

ListReadResult ReadList(int fd, std::string_view name, const ListFilters& filters, FoundFiles& into,
                        const std::function<bool()>& interrupted) {
    ListReadResult result;
    ListCollector collector(filters, into);
    ListRecord record;
    std::string error;
    std::string buffer;
    std::size_t lineNumber = 0;
    // Errors read name:line: message; lineNumber is 1-based and counts every line, skipped ones
    // included.
    const auto bad = [&](std::string what) {
        result.state = ListReadResult::State::Bad;
        result.error = std::string(name) + ":" + std::to_string(lineNumber) + ": " + what;
        return result;
    };
    // Each whole line in `buffer` from `start`; what is left is the start of the next.
    const auto lines = [&](bool atEnd) -> bool {
        // Lines are split on line feed; at end of input a last line without one is still parsed,
        // and start can then pass the buffer's end by one, hence the min in the erase.
        std::size_t start = 0;
        while (start < buffer.size()) {
            std::size_t end = buffer.find('\n', start);
            if (end == std::string::npos) {
                if (!atEnd) {
                    break;
                }
                end = buffer.size();
            }
            ++lineNumber;
            const std::string_view line(buffer.data() + start, end - start);
            start = end + 1;
            // The same record and error strings are reused for every line.
            switch (ParseListLine(line, record, error)) {
            case ListLine::Bad:
                return false;
            case ListLine::Skipped:
                continue;
            case ListLine::Record:
                if (!collector.add(record)) {
                    error = "more files than a list can hold";
                    return false;
                }
            }
        }
        // The unparsed partial line moves to the front of the buffer for the next read.
        buffer.erase(0, std::min(start, buffer.size()));
        return true;
    };
    constexpr std::size_t kRead = std::size_t{1} << 20;
    for (;;) {
        const std::size_t had = buffer.size();
        // The buffer grows by 1 MiB past any leftover partial line and is cut back to what read
        // returned, so a failed read leaves only the leftover.
        buffer.resize(had + kRead);
        const ssize_t n = ::read(fd, buffer.data() + had, kRead);
        buffer.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0) {
            // On EINTR the interrupted callback decides: stop with Interrupted and keep what was
            // collected, or retry the read.
            if (errno == EINTR) {
                if (interrupted && interrupted()) {
                    result.state = ListReadResult::State::Interrupted;
                    break;
                }
                continue;
            }
            result.state = ListReadResult::State::Bad;
            result.error = std::string(name) + ": " + ErrorText(errno);
            return result;
        }
        // n == 0 is end of input: the tail is parsed as the last line and the loop ends.
        if (!lines(n == 0)) {
            return bad(error);
        }
        if (n == 0) {
            break;
        }
        // A long file ends early when asked between blocks too (the window's Stop).
        if (interrupted && interrupted()) {
            result.state = ListReadResult::State::Interrupted;
            break;
        }
        // After lines() only a partial line stays in the buffer, so more than 16 MiB there means a
        // single line is that long; the count is raised to name that line.
        if (buffer.size() > kMaxLine) {
            ++lineNumber;
            return bad("a line longer than 16 MiB");
        }
    }
    // An interrupted read also reaches this flush, so records read before the stop are stored and
    // counted.
    if (!collector.flush()) {
        return bad("more files than a list can hold");
    }
    result.records = collector.records();
    result.totalSize = collector.total();
    return result;
}

ListReadResult ReadListFile(const std::string& path, const ListFilters& filters, FoundFiles& into,
                            const std::function<bool()>& interrupted) {
    // "-" reads standard input, which is neither opened nor closed here.
    if (path == "-") {
        return ReadList(STDIN_FILENO, "-", filters, into, interrupted);
    }
    // UniqueFd closes the descriptor when this function returns; O_CLOEXEC keeps it out of child
    // processes.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        ListReadResult result;
        result.state = ListReadResult::State::Bad;
        result.error = path + ": " + ErrorText(errno);
        return result;
    }
    return ReadList(fd.get(), path, filters, into, interrupted);
}
