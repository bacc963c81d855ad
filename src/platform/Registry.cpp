/*
 * Keeps the per-user settings as a Hive in memory, loaded once from user.reg and written back
 * whole. The constructor trims the folder and calls load. load creates the folder, clears
 * temporaries left by killed saves, reads and parses the file, sets the State, and moves an
 * unparsable file aside with MoveAside. fullPath turns key paths into full paths from
 * HKEY_CURRENT_USER. Reads go through value, which checks availability, open key, type and size;
 * writes go through write, which marks the store dirty, and Flush saves only a dirty store.
 */
#include "Registry.h"

#include "AsciiCase.h"
#include "ErrorText.h"
#include "PathParts.h"
#include "WholeFile.h"
#include "WriteTarget.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
// Far above any settings file; a larger one is not read into memory but set aside.
constexpr std::size_t kMaxFileSize = 16u << 20;
// Shared by ReplaceFile and RemoveLeftTemporaries; only names of this prefix plus exactly six
// characters are cleaned up.
constexpr std::string_view kTemporaryPrefix = ".user.reg-";

std::string ParentFolder(const std::string& path) {
    return std::string(FolderOf(path));
}

// mkdir -p with 0700 for every folder made; 0 or -1 with errno set.
int MakeFolders(const std::string& path) {
    // On ENOENT the parent chain is made first, recursively, and the mkdir retried; the recursion
    // stops where ParentFolder returns the path itself or ".".
    if (::mkdir(path.c_str(), 0700) == 0) {
        return 0;
    }
    if (errno == ENOENT) {
        const std::string parent = ParentFolder(path);
        if (parent == path || parent == "." || MakeFolders(parent) != 0) {
            return -1;
        }
        if (::mkdir(path.c_str(), 0700) == 0) {
            return 0;
        }
    }
    // EEXIST, including one from a folder created by someone else between the two mkdir calls,
    // counts as success only for a folder; stat follows links, so a link to a folder passes.
    if (errno != EEXIST) {
        return -1;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    return 0;
}

// Replaces `path` atomically with `text` (see ReplaceWholeFile); a new file gets 0600. Throws
// RegistryError, leaving the old file untouched.
void ReplaceFile(const std::string& path, std::string_view text) {
    std::string refused;
    if (!ReplaceWholeFile(path, text, kTemporaryPrefix, 0600, std::nullopt, &refused)) {
        // errno is saved at once, because building the message may change it.
        const int error = errno;
        throw RegistryError("cannot write " + path + ": " +
                            (refused.empty() ? ErrorText(error)
                                             : refused + " is another user's, in a shared folder"));
    }
}

// A save that was killed leaves its temporary file behind. Ours only are removed: the exact
// prefix and six characters, a regular file of this user, and old enough that no other instance
// is still writing it.
void RemoveLeftTemporaries(const std::string& folder) {
    constexpr std::time_t kOldEnough = 120; // seconds; a save takes far less
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryPrefix.size() + 6) {
            continue;
        }
        struct stat st {};
        // With AT_SYMLINK_NOFOLLOW a link is seen as a link, so it fails S_ISREG and is left
        // alone; the age test spares a save still running in another instance, and a failed
        // removal is ignored.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime > kOldEnough) {
            (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

} // namespace

std::string MoveAside(const std::string& path, std::time_t when) {
    std::tm local{};
    char stamp[32] = {};
    if (::localtime_r(&when, &local) == nullptr ||
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) {
        errno = EINVAL;
        return {};
    }
    const std::string base = path + ".bad-" + stamp;
    // Tries the stamped name, then "-2" up to "-1000"; when all are taken, errno is EEXIST.
    for (int n = 1; n <= 1000; ++n) {
        std::string name = n == 1 ? base : base + '-' + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            return name;
        }
        if (errno == EEXIST) {
            continue;
        }
        // Any failure other than an unsupported flag ends the search, with renameat2's errno.
        if (errno != EINVAL && errno != ENOSYS) {
            return {};
        }
        // A file system without RENAME_NOREPLACE: look first (only this program renames here).
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) {
            continue;
        }
        // Only a name that lstat reports as absent is used; any other lstat error, or a failed
        // rename, returns "" with errno set.
        if (errno != ENOENT || ::rename(path.c_str(), name.c_str()) != 0) {
            return {};
        }
        return name;
    }
    errno = EEXIST;
    return {};
}

std::string Registry::DefaultFolder() {
    // Read once at start-up, before any thread that could change the environment.
    const char* config = std::getenv("XDG_CONFIG_HOME"); // NOLINT(concurrency-mt-unsafe)
    // XDG_CONFIG_HOME counts only when absolute, HOME only when non-empty, and the password entry
    // is the last resort.
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/brontelix";
    }
    const char* home = std::getenv("HOME"); // NOLINT(concurrency-mt-unsafe)
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.config/brontelix";
    }
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return std::string(found->pw_dir) + "/.config/brontelix";
    }
    // An empty folder makes the constructed store Unavailable in load.
    return {};
}

Registry::Registry(std::string folder) : m_folder(std::move(folder)) {
    // Trailing slashes are dropped while more than one character remains: "/a/b//" becomes "/a/b".
    while (m_folder.size() > 1 && m_folder.back() == '/') {
        m_folder.pop_back();
    }
    m_path = m_folder + "/user.reg";
    // load runs here, so the State is settled once the constructor returns.
    load();
}

void Registry::unavailable(const std::string& why) {
    m_state = State::Unavailable;
    m_problem = why;
    // Dropping the hive keeps nothing from a failed load.
    m_hive = Hive();
}

void Registry::load() {
    if (m_folder.empty()) {
        unavailable("no home folder (neither XDG_CONFIG_HOME nor HOME is set)");
        return;
    }
    if (MakeFolders(m_folder) != 0) {
        unavailable("cannot create " + m_folder + ": " + ErrorText(errno));
        return;
    }
    RemoveLeftTemporaries(m_folder);
    const WholeFile file = ReadWholeFile(m_path, kMaxFileSize);
    if (file.error != 0) {
        // A missing file is no error: the store starts New, and the first Flush after a change
        // creates the file.
        if (file.error == ENOENT) {
            m_state = State::New;
        } else {
            unavailable(
                "cannot read " + m_path + ": " +
                (file.error == EINVAL ? std::string("not a regular file") : ErrorText(file.error)));
        }
        return;
    }
    const std::string& text = file.text;
    if (text.empty()) {
        m_state = State::New;
        return;
    }
    std::string why;
    // An oversized file and a parse error both lead to setting the file aside, so no later Flush
    // writes over it.
    if (text.size() > kMaxFileSize) {
        why = "larger than 16 MiB";
    } else {
        try {
            m_hive = Hive::Parse(text);
            m_state = State::Loaded;
            return;
        } catch (const HiveParseError& e) {
            why = e.what();
        }
    }
    // When the rename fails, the store becomes Unavailable, so Flush cannot replace the unreadable
    // file; errno here is MoveAside's.
    m_setAside = MoveAside(m_path, std::time(nullptr));
    if (m_setAside.empty()) {
        unavailable(m_path + " is not a settings file (" + why +
                    ") and cannot be renamed: " + ErrorText(errno));
        return;
    }
    // The hive stays empty and m_dirty false, so nothing is written until a key or value changes.
    m_state = State::SetAside;
    m_problem = why;
}

std::optional<std::string> Registry::fullPath(std::string_view path) const {
    // A leading backslash makes the path absolute and one trailing backslash is dropped; with
    // "HKEY_CURRENT_USER\Software" open, "Brontelix\" gives
    // "HKEY_CURRENT_USER\Software\Brontelix", and an empty path names the open key, or the root.
    const bool absolute = path.starts_with('\\');
    if (absolute) {
        path.remove_prefix(1);
    }
    if (path.ends_with('\\')) {
        path.remove_suffix(1);
    }
    std::string full(absolute || !m_key ? kRoot : std::string_view(*m_key));
    if (!path.empty()) {
        full += '\\';
        full += path;
    }
    if (!ValidKeyPath(full)) {
        return std::nullopt;
    }
    return full;
}

bool Registry::OpenKey(std::string_view path, bool canCreate) {
    const auto full = fullPath(path);
    if (!available() || !full) {
        return false;
    }
    // The root exists without asking the hive; creating a key marks the store dirty even before
    // any value is written.
    if (*full != kRoot && !m_hive.KeyExists(*full)) {
        if (!canCreate) {
            return false;
        }
        m_hive.CreateKey(*full);
        m_dirty = true;
    }
    m_key = *full;
    return true;
}

void Registry::CloseKey() {
    m_key.reset();
}

bool Registry::KeyExists(std::string_view path) const {
    const auto full = fullPath(path);
    return available() && full && (*full == kRoot || m_hive.KeyExists(*full));
}

bool Registry::DeleteKey(std::string_view path) {
    const auto full = fullPath(path);
    // Every full path starts with kRoot, so equal length means the root itself, which is never
    // deleted.
    if (!available() || !full || full->size() == kRoot.size()) {
        return false;
    }
    if (m_key) {
        // The open key goes when it is the deleted one or lies below it.
        const std::string open = LowerAscii(*m_key);
        const std::string deleted = LowerAscii(*full);
        if (open == deleted || open.starts_with(deleted + '\\')) {
            m_key.reset();
        }
    }
    if (!m_hive.DeleteKey(*full)) {
        return false;
    }
    m_dirty = true;
    return true;
}

bool Registry::ValueExists(std::string_view name) const {
    // Without an open key this is false rather than a RegistryError.
    return m_key && m_hive.FindValue(*m_key, name) != nullptr;
}

bool Registry::DeleteValue(std::string_view name) {
    if (!m_key || !m_hive.DeleteValue(*m_key, name)) {
        return false;
    }
    m_dirty = true;
    return true;
}

const HiveValue& Registry::value(std::string_view name, const char* typeName, std::uint32_t type,
                                 std::size_t size) const {
    if (!available()) {
        throw RegistryError(m_problem);
    }
    if (!m_key) {
        throw RegistryError("no key is open");
    }
    const HiveValue* v = m_hive.FindValue(*m_key, name);
    if (v == nullptr) {
        throw RegistryError("value \"" + std::string(name) + "\" is missing");
    }
    // A size of 0 accepts any length; otherwise a wrong length is refused like a wrong type.
    if (v->type != type || (size != 0 && v->data.size() != size)) {
        throw RegistryError("value \"" + std::string(name) + "\" is not " + typeName);
    }
    return *v;
}

std::int32_t Registry::ReadInteger(std::string_view name) const {
    const std::string& data = value(name, "a REG_DWORD", kRegDword, 4).data;
    std::uint32_t v = 0;
    // Little-endian: bytes 01 00 00 00 read as 1, FF FF FF FF as -1.
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
    }
    return static_cast<std::int32_t>(v);
}

bool Registry::ReadBool(std::string_view name) const {
    return ReadInteger(name) != 0;
}

double Registry::ReadFloat(std::string_view name) const {
    const std::string& data = value(name, "a REG_BINARY of 8 bytes", kRegBinary, 8).data;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) {
        bits = (bits << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
    }
    double v = 0;
    // The 8 bytes are the double's bit pattern, least significant first, so memcpy restores the
    // exact value WriteFloat stored.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string Registry::ReadString(std::string_view name) const {
    const HiveValue& v = value(name, "a REG_SZ", kRegSz, 0);
    // A quoted value already holds UTF-8 text; otherwise the data is UTF-16LE bytes, as
    // WriteString stores text that does not fit on one line.
    if (v.quoted) {
        return v.data;
    }
    std::string text;
    if (!Utf16LeToUtf8(v.data, true, text)) {
        throw RegistryError("value \"" + std::string(name) + "\" is not valid UTF-16");
    }
    return text;
}

void Registry::write(std::string_view name, std::uint32_t type, std::string data, bool quoted) {
    if (!available()) {
        throw RegistryError(m_problem);
    }
    if (!m_key) {
        throw RegistryError("no key is open");
    }
    // Every write marks the store dirty, even one that stores the same data again.
    m_hive.SetValue(*m_key, HiveValue{std::string(name), type, std::move(data), quoted});
    m_dirty = true;
}

void Registry::WriteInteger(std::string_view name, std::int32_t value) {
    // Stored least significant byte first, the inverse of ReadInteger: -1 becomes FF FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    write(name, kRegDword,
          {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)},
          false);
}

void Registry::WriteBool(std::string_view name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void Registry::WriteFloat(std::string_view name, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string data(8, '\0');
    for (std::size_t i = 0; i < 8; ++i) {
        data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    write(name, kRegBinary, std::move(data), false);
}

void Registry::WriteString(std::string_view name, std::string_view value) {
    if (FitsOnOneLine(value)) {
        write(name, kRegSz, std::string(value), true);
        return;
    }
    std::string units;
    if (value.find('\0') != std::string_view::npos || !Utf8ToUtf16Le(value, units)) {
        throw RegistryError("value \"" + std::string(name) +
                            "\": a string must be UTF-8 without NUL");
    }
    // Two NUL bytes add one UTF-16 NUL unit that ends the string.
    units.append(2, '\0');
    write(name, kRegSz, std::move(units), false);
}

void Registry::Flush() {
    if (!available()) {
        throw RegistryError(m_problem);
    }
    // A clean store skips the write; m_dirty is cleared only after ReplaceFile returns, so a
    // failed Flush leaves the changes for a retry.
    if (!m_dirty) {
        return;
    }
    ReplaceFile(m_path, m_hive.Serialize());
    m_dirty = false;
}
