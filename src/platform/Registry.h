#pragma once
// The per-user settings store that stands in for the registry's HKEY_CURRENT_USER: one hive
// file, <folder>/user.reg, in the text format of RegistryHive.h (UTF-8 without a byte-order
// mark). The folder is $XDG_CONFIG_HOME/brontelix, ~/.config/brontelix when that is unset,
// empty or not absolute (DefaultFolder()); tests pass their own.
//
// The whole file is read when the store is made. Reads and writes work on that copy; nothing
// reaches the disk before Flush(), which writes a temporary file in the same folder, syncs it
// and renames it over user.reg, so the file is always either the old or the new one whole.
// Another process's changes made after loading are overwritten by Flush().
//
// Every failure is a RegistryError: reading a value that is missing or of another type (a
// REG_SZ where an integer is asked counts as missing), writing without an open key, and a
// Flush() that cannot write the file (the old file is then left as it was). A store that is
// not available() fails every read, write and Flush().
//
// Not thread-safe: one store belongs to one thread.

#include "RegistryHive.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The program's key below HKEY_CURRENT_USER.
inline constexpr std::string_view kBrontelixKey = "Software\\Brontelix";

class Registry {
public:
    enum class State : std::uint8_t {
        Loaded,      // the file was read
        New,         // there was no file (or an empty one): the store starts empty
        SetAside,    // the file was not in the format: it now has the name setAsidePath(), and the
                     // store starts empty; the caller tells the user (problem() says why)
        Unavailable, // the folder cannot be created, or the file cannot be read or set aside:
                     // nothing is loaded and nothing can be saved (problem() says why)
    };

    explicit Registry(std::string folder = DefaultFolder());
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // $XDG_CONFIG_HOME/brontelix or ~/.config/brontelix; empty when no home folder is known.
    [[nodiscard]] static std::string DefaultFolder();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool available() const { return m_state != State::Unavailable; }
    [[nodiscard]] const std::string& filePath() const { return m_path; }
    [[nodiscard]] const std::string& setAsidePath() const { return m_setAside; }
    [[nodiscard]] const std::string& problem() const { return m_problem; }

    // Paths are below HKEY_CURRENT_USER, with backslashes ("Software\Brontelix\"); a path
    // without a leading backslash is taken relative to the open key, if one is open.
    // OpenKey makes the key current; false when it does not exist and !canCreate, or the path
    // is not valid.
    [[nodiscard]] bool OpenKey(std::string_view path, bool canCreate);
    void CloseKey();
    [[nodiscard]] bool KeyExists(std::string_view path) const;
    // Deletes the key with its values and subkeys (closing it if it is open); false when it
    // did not exist. HKEY_CURRENT_USER itself is never deleted.
    bool DeleteKey(std::string_view path);

    // Values of the open key. Reads throw RegistryError when no key is open.
    [[nodiscard]] bool ValueExists(std::string_view name) const;
    bool DeleteValue(std::string_view name);
    [[nodiscard]] std::int32_t ReadInteger(std::string_view name) const; // REG_DWORD
    [[nodiscard]] bool ReadBool(std::string_view name) const;            // REG_DWORD, not 0
    [[nodiscard]] double ReadFloat(std::string_view name) const;       // REG_BINARY of 8 bytes, LE
    [[nodiscard]] std::string ReadString(std::string_view name) const; // REG_SZ
    void WriteInteger(std::string_view name, std::int32_t value);
    void WriteBool(std::string_view name, bool value); // 1 or 0
    void WriteFloat(std::string_view name, double value);
    // UTF-8 text without NUL, else RegistryError. Text with line breaks is kept as hex(1)
    // (its UTF-16LE bytes, as the registry holds a REG_SZ), so the file stays line-based.
    void WriteString(std::string_view name, std::string_view value);

    // Writes the file if anything changed since it was read or last written; throws
    // RegistryError when it cannot, the old file then being left whole.
    void Flush();

    // The hive as it stands in memory.
    [[nodiscard]] const Hive& hive() const { return m_hive; }

private:
    [[nodiscard]] std::optional<std::string> fullPath(std::string_view path) const;
    [[nodiscard]] const HiveValue& value(std::string_view name, const char* typeName,
                                         std::uint32_t type, std::size_t size) const;
    void write(std::string_view name, std::uint32_t type, std::string data, bool quoted);
    void load();
    void unavailable(const std::string& why);

    std::string m_folder;
    std::string m_path;
    State m_state = State::New;
    std::string m_setAside;
    std::string m_problem;
    Hive m_hive;
    std::optional<std::string> m_key; // full path of the open key
    bool m_dirty = false;
};

// Renames `path` to "<path>.bad-YYYYMMDD-HHMMSS" (local time of `when`), adding "-2", "-3", ...
// when that name is taken; never replaces a file. The new path, or "" with errno set.
[[nodiscard]] std::string MoveAside(const std::string& path, std::time_t when);
