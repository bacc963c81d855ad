/*
 * Reads and writes the text format that regedit exports, held in a Hive: a vector of sections in
 * file order, with case-folded indexes from path to section and from value name to entry.
 * Hive::Parse picks the encoding from the byte-order mark and hands UTF-8 text to HiveParser.
 * HiveParser reads one line at a time, dispatches on the first character to comment, key or value
 * handlers, and edits the Hive through its private helpers. Deleting a key or a value only marks
 * its slot dead and drops it from the index, so the stored positions of everything else stay
 * valid. Serialize, Keys and Values skip the dead slots, and AppendValue and AppendHexList write
 * the canonical form.
 */
#include "RegistryHive.h"

#include "Utf16.h"
#include "Utf8.h"

#include "AsciiCase.h"

#include <algorithm>
#include <array>

namespace {

// The parser requires this exact first line, compared after a final CR and trailing blanks are
// removed, and Serialize writes it back.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// ValidKeyPath compares the first path component against these names, ignoring ASCII case.
constexpr std::array<std::string_view, 5> kRoots = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                    "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                                    "HKEY_CURRENT_CONFIG"};
// regedit wraps hex lists after at most this many characters, the final backslash not counted.
constexpr std::size_t kHexLineLength = 78;

// Where `text` stops being valid one-line text, npos when it is all valid.
std::size_t FirstBadByte(std::string_view text) {
    // The scan steps by whole UTF-8 sequences. NUL, CR and LF are forced to length 0 so they stop
    // the scan even though they are valid UTF-8; for "a\nb" the result is 1.
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length =
            c == '\0' || c == '\r' || c == '\n' ? 0 : Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

// Decodes UTF-16LE; returns the byte offset of the first unit that is not valid (an odd last
// byte counts as one), npos when all is.
std::size_t DecodeUtf16Le(std::string_view bytes, bool stopAtNul, std::string& out) {
    out.clear();
    // With stopAtNul the units are cut at the first NUL, so nothing after it is checked or
    // decoded.
    std::u16string units = Utf16FromLeBytes(bytes);
    const std::size_t nul = stopAtNul ? units.find(u'\0') : std::u16string::npos;
    if (nul != std::u16string::npos) {
        units.resize(nul);
    }
    const std::size_t bad = Utf16ToUtf8(units, BadText::Refuse, out);
    if (bad != kAllValid) {
        // bad counts 16-bit units, so doubling it gives the byte offset: a bad unit 3 is reported
        // at byte 6.
        return bad * 2;
    }
    // An odd trailing byte is an error only when no NUL cut the text short. For example, 5 bytes
    // with no NUL give 4.
    return nul == std::u16string::npos && bytes.size() % 2 != 0 ? bytes.size() - 1
                                                                : std::string_view::npos;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must already have checked IsHexDigit. The operation c | 0x20 lowercases A–F, so 'B'
// becomes 'b' and gives 11.
unsigned HexDigitValue(char c) {
    if (c <= '9') {
        return static_cast<unsigned>(c - '0');
    }
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

std::string_view TrimEnd(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    return line;
}

// The folded form is the key of m_byPath and byName, which makes lookups ignore ASCII case while
// the stored spelling is kept.
std::string Fold(std::string_view text) {
    return LowerAscii(text);
}

// Only backslash and double quote are escaped, which are exactly the two escapes that
// HiveParser::quoted accepts, so text written here reads back unchanged.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string HexByte(unsigned char b) {
    constexpr std::string_view digits = "0123456789abcdef";
    return {digits[b >> 4], digits[b & 0xF]};
}

// Unpadded output drops leading zeros but keeps the last digit: 7 gives "7", 0 gives "0" and 0x100
// gives "100". Padded output always has eight digits.
std::string Hex32(std::uint32_t v, bool padded) {
    std::string out;
    for (int shift = 28; shift >= 0; shift -= 4) {
        const unsigned digit = (v >> shift) & 0xF;
        if (padded || digit != 0 || !out.empty() || shift == 0) {
            out += "0123456789abcdef"[digit];
        }
    }
    return out;
}

// bytes must hold at least 4 bytes. Byte 0 ends up lowest, so 01 00 00 00 gives 1.
std::uint32_t LittleEndian32(std::string_view bytes) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    }
    return v;
}

// A hex list in regedit's wrapping: ",\" at the end of a full line, two spaces before the next.
void AppendHexList(std::string& out, std::string line, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string piece = HexByte(static_cast<unsigned char>(bytes[i]));
        if (i + 1 < bytes.size()) {
            piece += ',';
        }
        if (line.size() + piece.size() > kHexLineLength && line != "  ") {
            out += line;
            out += "\\\n";
            line = "  ";
        }
        line += piece;
    }
    out += line;
    out += '\n';
}

// Only a quoted REG_SZ is written as text. An unquoted REG_SZ, or a REG_DWORD whose data is not
// exactly 4 bytes, falls through to hex(N), for example hex(4).
void AppendValue(std::string& out, const HiveValue& v) {
    std::string head = v.name.empty() ? "@=" : Quote(v.name) + "=";
    if (v.type == kRegSz && v.quoted) {
        out += head + Quote(v.data) + '\n';
    } else if (v.type == kRegDword && v.data.size() == 4) {
        out += head + "dword:" + Hex32(LittleEndian32(v.data), true) + '\n';
    } else if (v.type == kRegBinary) {
        AppendHexList(out, head + "hex:", v.data);
    } else {
        AppendHexList(out, head + "hex(" + Hex32(v.type, false) + "):", v.data);
    }
}

} // namespace

HiveParseError::HiveParseError(std::size_t line, const std::string& why)
    : RegistryError("line " + std::to_string(line) + ": " + why), m_line(line) {}

bool FitsOnOneLine(std::string_view text) {
    return FirstBadByte(text) == std::string_view::npos;
}

bool ValidKeyPath(std::string_view path) {
    if (!FitsOnOneLine(path)) {
        return false;
    }
    // rootEnd is the first backslash or the end of the path, so a bare root such as HKEY_USERS is
    // valid. A path that starts with a backslash has an empty root and fails.
    const std::size_t rootEnd = std::min(path.find('\\'), path.size());
    const std::string root = Fold(path.substr(0, rootEnd));
    if (std::none_of(kRoots.begin(), kRoots.end(),
                     [&](std::string_view r) { return Fold(r) == root; })) {
        return false;
    }
    // A trailing backslash or a doubled backslash would mean an empty key name, so either one
    // rejects the path.
    for (std::size_t i = rootEnd; i < path.size(); ++i) {
        if (path[i] == '\\' && (i + 1 == path.size() || path[i + 1] == '\\')) {
            return false;
        }
    }
    return true;
}

bool Utf16LeToUtf8(std::string_view bytes, bool stopAtNul, std::string& out) {
    return DecodeUtf16Le(bytes, stopAtNul, out) == std::string_view::npos;
}

// out is cleared on failure, so a caller never sees half-converted bytes.
bool Utf8ToUtf16Le(std::string_view text, std::string& out) {
    std::u16string units;
    if (Utf8ToUtf16(text, BadText::Refuse, units) != kAllValid) {
        out.clear();
        return false;
    }
    out = Utf16LeBytes(units);
    return true;
}

// Reads the file line by line into a Hive; see the header for the grammar.
class HiveParser {
public:
    explicit HiveParser(std::string_view text) : m_text(text) {}

    // run should be called once: it consumes m_text and moves the Hive out at the end. Blank lines
    // are skipped and not stored, because Serialize writes its own blank lines.
    Hive run() {
        std::string_view line;
        if (!nextLine(line) || line != kHeader) {
            fail("the first line must be \"" + std::string(kHeader) + "\"");
        }
        while (nextLine(line)) {
            if (line.empty()) {
                continue;
            }
            switch (line.front()) {
            case ';':
                comment(line);
                break;
            case '[':
                key(line);
                break;
            case '"':
            case '@':
                value(line);
                break;
            default:
                fail("not a key, a value or a comment");
            }
        }
        return std::move(m_hive);
    }

private:
    [[noreturn]] void fail(const std::string& why) const { throw HiveParseError(m_line, why); }

    // The next line without its end and without trailing blanks; false at the end of the text.
    bool nextLine(std::string_view& line) {
        // After a last line with no newline, m_pos is size + 1, which ends the reading. A text
        // ending in "\n" yields one more, empty, line, and run skips it.
        if (m_pos > m_text.size()) {
            return false;
        }
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos) {
            end = m_text.size();
        }
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        ++m_line;
        // Only one CR right before the LF is removed. Any other CR is caught below as an error.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The byte position in the message counts from 1 within the line.
        const std::size_t bad = FirstBadByte(line);
        if (bad != std::string_view::npos) {
            const char c = line[bad];
            fail(c == '\r'   ? "a carriage return inside the line"
                 : c == '\0' ? "a NUL byte"
                             : "not valid UTF-8 (byte " + std::to_string(bad + 1) + ")");
        }
        line = TrimEnd(line);
        return true;
    }

    // Inside a section, a comment becomes an entry so it keeps its place among the values. Before
    // the first key it goes to the preamble, and under "[-path]" it is dropped.
    void comment(std::string_view line) {
        if (m_section != kNone) {
            Hive::Entry entry;
            entry.comment = std::string(line);
            entry.isComment = true;
            m_hive.m_sections[m_section].entries.push_back(std::move(entry));
        } else if (!m_deleting) {
            m_hive.m_preamble.emplace_back(line);
        }
    }

    void key(std::string_view line) {
        // The caller has seen '[' at the front, so a size of at least 2 is guaranteed whenever
        // back() is ']'. "[]" gives an empty path, which ValidKeyPath rejects.
        if (line.back() != ']') {
            fail("a key line must end with \"]\"");
        }
        std::string_view path = line.substr(1, line.size() - 2);
        const bool deletion = !path.empty() && path.front() == '-';
        if (deletion) {
            path.remove_prefix(1);
        }
        if (!ValidKeyPath(path)) {
            fail("not a key path (a root such as HKEY_CURRENT_USER, then names separated by "
                 "single backslashes)");
        }
        // After a deletion there is no current section, so values fail until the next key line,
        // while comments are dropped.
        if (deletion) {
            m_hive.DeleteKey(path);
            m_section = kNone;
            m_deleting = true;
            return;
        }
        m_hive.findOrCreate(path);
        // An index is kept rather than the returned reference, because a later findOrCreate can
        // grow m_sections and move its elements.
        m_section = m_hive.m_byPath.at(Fold(path));
        m_deleting = false;
    }

    // A quoted string from line[pos], which is '"'; pos ends past the closing quote.
    std::string quoted(std::string_view line, std::size_t& pos) const {
        std::string out;
        for (++pos; pos < line.size(); ++pos) {
            const char c = line[pos];
            if (c == '"') {
                ++pos;
                return out;
            }
            if (c == '\\') {
                if (pos + 1 == line.size() || (line[pos + 1] != '\\' && line[pos + 1] != '"')) {
                    fail("in a quoted string only \\\\ and \\\" are escapes");
                }
                ++pos;
            }
            out += line[pos];
        }
        fail("a quoted string without its closing quote");
    }

    void value(std::string_view line) {
        HiveValue v;
        std::size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else {
            v.name = quoted(line, pos);
        }
        // The name's syntax is checked before whether there is a section, so a malformed line
        // reports its syntax first.
        if (pos == line.size() || line[pos] != '=') {
            fail("a value name must be followed by \"=\"");
        }
        const std::string_view data = line.substr(pos + 1);
        if (m_section == kNone) {
            fail(m_deleting ? "a value under a deleted key" : "a value before the first key");
        }
        Hive::Section& section = m_hive.m_sections[m_section];
        // Deleting a name that does not exist is silently accepted, as regedit does.
        if (data == "-") {
            Hive::deleteIn(section, v.name);
            return;
        }
        if (!data.empty() && data.front() == '"') {
            std::size_t end = 0;
            v.data = quoted(data, end);
            // Trailing blanks were already trimmed by nextLine, so only real text after the quote
            // fails here.
            if (end != data.size()) {
                fail("text after the closing quote");
            }
            v.type = kRegSz;
            v.quoted = true;
        } else if (data.starts_with("dword:")) {
            v.type = kRegDword;
            v.data = dword(data.substr(6));
        } else if (data.starts_with("hex:")) {
            v.type = kRegBinary;
            v.data = hexList(data.substr(4));
        } else if (data.starts_with("hex(")) {
            // The first "):" ends the type. Data such as hex(0001):41 gives type 1, kept as raw
            // bytes and unquoted, so it is written back as hex(1):.
            const std::size_t close = data.find("):");
            if (close == std::string_view::npos) {
                fail("hex( must be followed by a type and \"):\"");
            }
            v.type = typeNumber(data.substr(4, close - 4));
            v.data = hexList(data.substr(close + 2));
        } else {
            fail("value data must be \"text\", dword:, hex:, hex(type): or -");
        }
        Hive::setIn(section, std::move(v));
    }

    std::uint32_t typeNumber(std::string_view digits) const {
        // At most 8 hex digits fit in 32 bits, so the shifts below cannot lose digits.
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
            fail("a value type must be 1 to 8 hex digits");
        }
        std::uint32_t v = 0;
        for (const char c : digits) {
            v = (v << 4) | HexDigitValue(c);
        }
        return v;
    }

    std::string dword(std::string_view digits) const {
        if (digits.empty() || digits.size() > 8 ||
            !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
            fail("dword: must be followed by 1 to 8 hex digits");
        }
        // The value is stored little-endian: "1" becomes 01 00 00 00, and Serialize writes it as
        // dword:00000001.
        const std::uint32_t v = typeNumber(digits);
        return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    }

    // Bytes "00,01,ff" over one or more lines: a line ending in ",\" goes on in the next line,
    // after optional blanks; a list may also start with "\" alone.
    std::string hexList(std::string_view piece) {
        std::string bytes;
        bool first = true;
        for (;;) {
            if (!first) {
                piece.remove_prefix(std::min(piece.find_first_not_of(" \t"), piece.size()));
                if (piece.empty()) {
                    fail("a continued hex list goes on with an empty line");
                }
            }
            bool more = false;
            if (first && piece == "\\") {
                more = true;
            } else if (!piece.empty()) {
                more = hexBytes(piece, bytes);
            }
            if (!more) {
                return bytes;
            }
            if (!nextLine(piece)) {
                fail("the file ends inside a continued hex list");
            }
            first = false;
        }
    }

    // One line's bytes; true when the line ends with ",\".
    bool hexBytes(std::string_view piece, std::string& bytes) const {
        std::size_t i = 0;
        for (;;) {
            if (i + 2 > piece.size() || !IsHexDigit(piece[i]) || !IsHexDigit(piece[i + 1])) {
                fail("a hex list must be bytes of two hex digits separated by commas");
            }
            bytes +=
                static_cast<char>((HexDigitValue(piece[i]) << 4) | HexDigitValue(piece[i + 1]));
            i += 2;
            if (i == piece.size()) {
                return false;
            }
            if (piece[i] != ',' || i + 1 == piece.size()) {
                fail("a hex list must be bytes of two hex digits separated by commas");
            }
            ++i;
            if (piece.substr(i) == "\\") {
                return true;
            }
        }
    }

    // No current section, which happens before the first key and after "[-path]"; m_deleting tells
    // the two cases apart.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 0;
    std::size_t m_section = kNone;
    bool m_deleting = false;
    Hive m_hive;
};

Hive Hive::Parse(std::string_view fileBytes) {
    // The whole text is decoded without stopping at NUL, so a NUL unit becomes a NUL byte and
    // nextLine reports it on its line.
    if (fileBytes.starts_with("\xFF\xFE")) {
        std::string text;
        if (DecodeUtf16Le(fileBytes.substr(2), false, text) != std::string_view::npos) {
            // The reported line is one more than the count of newlines in text after the failed
            // decode.
            throw HiveParseError(
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                "not valid UTF-16LE");
        }
        return HiveParser(text).run();
    }
    if (fileBytes.starts_with("\xEF\xBB\xBF")) {
        fileBytes.remove_prefix(3);
    }
    return HiveParser(fileBytes).run();
}

std::string Hive::Serialize() const {
    // The output is the header, a blank line, the preamble followed by a blank line if there is
    // one, and then each live section followed by a blank line.
    std::string out = std::string(kHeader) + "\n\n";
    for (const std::string& line : m_preamble) {
        out += line + '\n';
    }
    if (!m_preamble.empty()) {
        out += '\n';
    }
    for (const Section& section : m_sections) {
        if (!section.alive) {
            continue;
        }
        out += '[' + section.path + "]\n";
        for (const Entry& entry : section.entries) {
            if (entry.isComment) {
                out += entry.comment + '\n';
            } else if (entry.alive) {
                AppendValue(out, entry.value);
            }
        }
        out += '\n';
    }
    return out;
}

Hive::Section* Hive::find(std::string_view path) {
    const auto it = m_byPath.find(Fold(path));
    return it == m_byPath.end() ? nullptr : &m_sections[it->second];
}

const Hive::Section* Hive::find(std::string_view path) const {
    const auto it = m_byPath.find(Fold(path));
    return it == m_byPath.end() ? nullptr : &m_sections[it->second];
}

// An existing key keeps the spelling it was first given. For a new key, the map gets
// m_sections.size() before push_back, which is exactly the new section's index.
Hive::Section& Hive::findOrCreate(std::string_view path) {
    if (Section* section = find(path)) {
        return *section;
    }
    if (!ValidKeyPath(path)) {
        throw RegistryError("not a key path: " + std::string(path));
    }
    m_byPath.emplace(Fold(path), m_sections.size());
    m_sections.push_back(Section{std::string(path), {}, {}, true});
    return m_sections.back();
}

bool Hive::KeyExists(std::string_view path) const {
    if (find(path) != nullptr) {
        return true;
    }
    // Folded paths in the map are sorted, so all paths below "p\" are contiguous from lower_bound.
    // With only "hkey_users\a\b" present, KeyExists("HKEY_USERS\A") is true.
    const std::string below = Fold(path) + '\\';
    const auto it = m_byPath.lower_bound(below);
    return it != m_byPath.end() && it->first.starts_with(below);
}

void Hive::CreateKey(std::string_view path) {
    findOrCreate(path);
}

bool Hive::DeleteKey(std::string_view path) {
    const std::string folded = Fold(path);
    // The trailing backslash keeps a sibling such as "...\Software2" out of a deletion of
    // "...\Software".
    const std::string below = folded + '\\';
    bool any = false;
    const auto drop = [&](std::map<std::string, std::size_t>::iterator it) {
        // The slot is cleared and left in place so other sections keep their indexes. Erasing it
        // from m_byPath returns the next iterator, which the loop continues from.
        m_sections[it->second] = Section{};
        m_sections[it->second].alive = false;
        any = true;
        return m_byPath.erase(it);
    };
    if (const auto it = m_byPath.find(folded); it != m_byPath.end()) {
        drop(it);
    }
    for (auto it = m_byPath.lower_bound(below);
         it != m_byPath.end() && it->first.starts_with(below);) {
        it = drop(it);
    }
    return any;
}

const HiveValue* Hive::FindValue(std::string_view key, std::string_view name) const {
    const Section* section = find(key);
    if (section == nullptr) {
        return nullptr;
    }
    const auto it = section->byName.find(Fold(name));
    return it == section->byName.end() ? nullptr : &section->entries[it->second].value;
}

// A name already present in any case is replaced in place, keeping the old spelling and position:
// setting "lang" over "Lang" leaves the name "Lang". Otherwise the value is appended.
void Hive::setIn(Section& section, HiveValue value) {
    const std::string folded = Fold(value.name);
    const auto it = section.byName.find(folded);
    if (it != section.byName.end()) {
        HiveValue& old = section.entries[it->second].value;
        value.name = std::move(old.name);
        old = std::move(value);
        return;
    }
    section.byName.emplace(folded, section.entries.size());
    section.entries.push_back(Entry{std::move(value), {}, false, true});
}

bool Hive::deleteIn(Section& section, std::string_view name) {
    const auto it = section.byName.find(Fold(name));
    if (it == section.byName.end()) {
        return false;
    }
    // The entry is marked dead and cleared rather than erased, so the indexes that byName holds
    // for later entries stay correct.
    section.entries[it->second].alive = false;
    section.entries[it->second].value = {};
    section.byName.erase(it);
    return true;
}

void Hive::SetValue(std::string_view key, HiveValue value) {
    // The key path itself is checked by findOrCreate. Unquoted data can be any bytes, because it
    // is written as a hex list.
    if (!FitsOnOneLine(value.name)) {
        throw RegistryError("a value name must be UTF-8 text without line breaks or NUL");
    }
    if (value.quoted && (value.type != kRegSz || !FitsOnOneLine(value.data))) {
        throw RegistryError("only REG_SZ text without line breaks or NUL can be quoted");
    }
    setIn(findOrCreate(key), std::move(value));
}

bool Hive::DeleteValue(std::string_view key, std::string_view name) {
    Section* section = find(key);
    return section != nullptr && deleteIn(*section, name);
}

std::vector<std::string> Hive::Keys() const {
    std::vector<std::string> keys;
    for (const Section& section : m_sections) {
        if (section.alive) {
            keys.push_back(section.path);
        }
    }
    return keys;
}

std::vector<HiveValue> Hive::Values(std::string_view key) const {
    std::vector<HiveValue> values;
    if (const Section* section = find(key)) {
        for (const Entry& entry : section->entries) {
            // Values are returned as copies, in file order, skipping comments and deleted entries.
            if (!entry.isComment && entry.alive) {
                values.push_back(entry.value);
            }
        }
    }
    return values;
}
