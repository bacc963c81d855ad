#pragma once
// The text of a settings hive, in the format that the Windows registry editor exports, so that
// a person can read and edit it and every value keeps its type:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Brontelix]
//   "Lang"=dword:00000001
//   "FileSizeInComboBox"=hex:00,00,00,00,00,00,59,40
//   "Name"="text with \\ and \" escaped"
//   @="the key's default value"
//   "Kept"=hex(7):41,00,00,00,00,00,00,00
//
// Long hex lists are wrapped: a line ends in ",\" and the list goes on in the next line,
// which starts with two spaces.
//
// Encoding: written as UTF-8 without a byte-order mark, lines ending in LF. Read: UTF-8 (a
// UTF-8 byte-order mark is skipped) or UTF-16LE with its byte-order mark (what regedit
// writes); lines may end in CR LF.
//
// Parsing is strict: every line is the header, a blank line, a comment (";" in the first
// column), a key ("[path]"), a key deletion ("[-path]"), a value ("name"=data or @=data) or the
// continuation of a wrapped hex list. Anything else, text that is not valid UTF-8, a NUL byte
// or a CR inside a line is an error naming the line; nothing is guessed. Spaces and tabs at the
// end of a line are ignored. Value data: "text" (REG_SZ, only \\ and \" are escapes),
// dword:1 to 8 hex digits (REG_DWORD), hex:bytes (REG_BINARY), hex(N):bytes (type N, kept as
// raw bytes), - (deletes the value). A key path starts with one of the five root names.
//
// The file is read as regedit would import it into an empty registry: a key given twice is one
// key, a value given twice keeps the later data, "[-path]" and "name"=- delete what came
// before them. Comments stay where they were (those under a "[-path]" line go with it). Key
// paths and value names are compared ignoring ASCII case, as the registry does; their spelling
// is kept. Writing gives the canonical form of the same content (dword: with eight digits,
// REG_BINARY as hex:, hex lists wrapped as regedit wraps them).

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

// Every failure of the settings store: a missing value, a value of another type, a store that
// cannot be reached or written.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A hive file that is not in the format; what() says "line N: why".
class HiveParseError : public RegistryError {
public:
    HiveParseError(std::size_t line, const std::string& why);
    [[nodiscard]] std::size_t line() const { return m_line; }

private:
    std::size_t m_line;
};

struct HiveValue {
    std::string name; // "" is the key's default value (@)
    std::uint32_t type = 0;
    // The value's bytes; for a REG_SZ written as "text" (quoted), that text in UTF-8.
    std::string data;
    bool quoted = false;
    bool operator==(const HiveValue&) const = default;
};

class Hive {
public:
    // Throws HiveParseError.
    [[nodiscard]] static Hive Parse(std::string_view fileBytes);
    [[nodiscard]] std::string Serialize() const;

    // Key paths are full ("HKEY_CURRENT_USER\Software\Brontelix"). A key exists when it was
    // given or when a key below it was.
    [[nodiscard]] bool KeyExists(std::string_view path) const;
    // Throws RegistryError for a path that the format cannot hold (see ValidKeyPath).
    void CreateKey(std::string_view path);
    // Deletes the key with its values and every key below it; false when none of it existed.
    bool DeleteKey(std::string_view path);

    // nullptr when the key or the value does not exist.
    [[nodiscard]] const HiveValue* FindValue(std::string_view key, std::string_view name) const;
    // Replaces the value of that name where it stands (keeping its spelling) or appends it;
    // creates the key. Throws RegistryError for a name or data that the format cannot hold.
    void SetValue(std::string_view key, HiveValue value);
    bool DeleteValue(std::string_view key, std::string_view name);

    // The keys given, in file order, and one key's values in order.
    [[nodiscard]] std::vector<std::string> Keys() const;
    [[nodiscard]] std::vector<HiveValue> Values(std::string_view key) const;

private:
    struct Entry {
        HiveValue value;
        std::string comment; // a whole ";..." line when isComment
        bool isComment = false;
        bool alive = true;
    };
    struct Section {
        std::string path;
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> byName; // folded name -> live entry
        bool alive = true;
    };
    friend class HiveParser;

    Section* find(std::string_view path);
    const Section* find(std::string_view path) const;
    Section& findOrCreate(std::string_view path);
    static void setIn(Section& section, HiveValue value);
    static bool deleteIn(Section& section, std::string_view name);

    std::vector<std::string> m_preamble;         // comments before the first key
    std::vector<Section> m_sections;             // in file order; deleted ones stay as holes
    std::map<std::string, std::size_t> m_byPath; // folded path -> live section
};

// A key path the format can hold: a root name ("HKEY_CURRENT_USER", ...), then names separated
// by single backslashes, none empty, valid UTF-8 without NUL, CR or LF.
[[nodiscard]] bool ValidKeyPath(std::string_view path);
// Text that fits in one line of the file: valid UTF-8 without NUL, CR or LF.
[[nodiscard]] bool FitsOnOneLine(std::string_view text);

// UTF-8 <-> UTF-16LE bytes. Decoding stops at the first NUL unit when stopAtNul; both return
// false for input that is not valid (unpaired surrogate, odd length, bad UTF-8).
[[nodiscard]] bool Utf16LeToUtf8(std::string_view bytes, bool stopAtNul, std::string& out);
[[nodiscard]] bool Utf8ToUtf16Le(std::string_view text, std::string& out);
