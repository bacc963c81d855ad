/*
 * Scores a path from 0 to 10 for the harm its deletion may do, picking Windows or Linux rules by
 * the path's shape. Each rule set first returns fixed high scores for the gravest cases (page or
 * swap files, the system attribute, font and boot folders), then adds points for extension lists
 * and folder groups and caps the sum at 10. DeletionRiskScore gathers the inputs, the resolved
 * folder, the current attributes and the swap files in use, and passes them to
 * DeletionRiskScoreOf.
 */
#include "DeletionRisk.h"

#include "PathParts.h"

#include "TypeExtensions.h"
#include "UnitFileInfo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>

namespace {

bool IsWindowsPath(std::string_view path) {
    // A drive path needs all three characters "X:\"; "C:" or "C:name" is not taken as Windows.
    const bool driveLetter =
        path.size() >= 3 && path[1] == ':' && path[2] == '\\' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return driveLetter || path.starts_with("\\\\");
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Equal to `top` or below it.
bool Under(std::string_view folder, std::string_view top) {
    // The '/' test keeps "/usrx" from counting as under "/usr".
    return folder == top ||
           (folder.starts_with(top) && folder.size() > top.size() && folder[top.size()] == '/');
}

bool UnderAny(std::string_view folder, std::initializer_list<std::string_view> tops) {
    return std::any_of(tops.begin(), tops.end(),
                       [&](std::string_view t) { return Under(folder, t); });
}

std::uint8_t Capped(int sum) {
    // For example a system-list extension in "C:\Windows\System32" sums 5 + 4 + 1 = 10.
    return static_cast<std::uint8_t>(std::min(sum, 10));
}

std::uint8_t WindowsScore(std::string_view path, const FileAttributes& attributes) {
    const auto sep = path.find_last_of('\\');
    const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    std::string_view folder =
        sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep);
    // For "C:\pagefile.sys" the folder is "C:\" rather than "C:".
    if (sep != std::string_view::npos && sep > 0 && path[sep - 1] == ':') {
        folder = path.substr(0, sep + 1); // the root of a drive keeps its backslash
    }
    // Without the system attribute these names fall through to the added points.
    if ((name == "pagefile.sys" || name == "hiberfil.sys") && attributes.system) {
        return 10;
    }
    if (attributes.system) {
        return 9;
    }
    if (Contains(folder, "Windows\\Fonts")) {
        return 8;
    }
    const std::string ext = LowerAscii(ExtensionOf(name));
    int sum = 0;
    if (!ext.empty() && ExtensionInList(ext, TypeExtensions[SystemFile])) {
        sum += 5;
    }
    if (ext == ".dll") {
        sum += 2;
    }
    // Matched on any drive letter; a System32 folder also matches here, so it gets 4 + 1.
    if (Contains(folder, ":\\Windows")) {
        sum += 4;
    }
    if (Contains(folder, ":\\Windows\\System32")) {
        sum += 1;
    }
    if (Contains(folder, ":\\Program Files")) {
        sum += 3;
    }
    if (!ext.empty() && ExtensionInList(ext, TypeExtensions[DataFile])) {
        sum += 1;
    }
    return Capped(sum);
}

// Only the first group that holds the folder counts: software added under /usr/local is not
// the system's own, however the groups below would see it.
int LinuxFolderScore(std::string_view folder) {
    if (UnderAny(folder, {"/usr/local", "/opt", "/snap", "/var/lib/flatpak"})) {
        return 3;
    }
    if (UnderAny(folder, {"/usr/lib", "/usr/lib64", "/usr/bin", "/usr/sbin", "/lib", "/lib64",
                          "/bin", "/sbin"})) {
        return 5;
    }
    if (UnderAny(folder, {"/usr", "/lib32", "/libx32", "/etc", "/var/lib"})) {
        return 4;
    }
    return 0;
}

std::uint8_t LinuxScore(std::string_view path, const FileAttributes& attributes,
                        const std::vector<std::string>& swaps) {
    // An exact string match, so both sides must be in resolved form.
    if (std::find(swaps.begin(), swaps.end(), path) != swaps.end()) {
        return 10;
    }
    if (attributes.system) {
        return 9;
    }
    const auto sep = path.find_last_of('/');
    const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    // "/vmlinuz" has the folder "/"; a name without '/' has an empty folder, which is under no
    // group.
    const std::string_view folder = sep == std::string_view::npos
                                        ? std::string_view{}
                                        : (sep == 0 ? path.substr(0, 1) : path.substr(0, sep));
    // "/share/fonts" counts anywhere in the folder, such as "/usr/share/fonts".
    if (UnderAny(folder, {"/boot", "/lib/modules", "/usr/lib/modules"}) ||
        Contains(folder, "/share/fonts")) {
        return 8;
    }
    const std::string ext = LowerAscii(ExtensionOf(name));
    int sum = 0;
    if (!ext.empty() && ExtensionInList(ext, TypeExtensions[SystemFile])) {
        sum += 5;
    }
    // ".so." catches versioned names such as "libc.so.6".
    if (ext == ".dll" || ext == ".so" || Contains(name, ".so.")) {
        sum += 2;
    }
    sum += LinuxFolderScore(folder);
    if (!ext.empty() && ExtensionInList(ext, TypeExtensions[DataFile])) {
        sum += 1;
    }
    return Capped(sum);
}

} // namespace

std::uint8_t DeletionRiskScoreOf(std::string_view fullPath, const FileAttributes& attributes,
                                 const std::vector<std::string>& activeSwapFiles) {
    return IsWindowsPath(fullPath) ? WindowsScore(fullPath, attributes)
                                   : LinuxScore(fullPath, attributes, activeSwapFiles);
}

std::string ResolvedFolderPath(const std::string& fullPath) {
    // Only the folder is resolved, so a link named last is scored by its own name, not its
    // target's.
    std::optional<std::string> resolved = RealPath(std::string(FolderOf(fullPath)));
    if (!resolved) {
        return fullPath;
    }
    // The root "/" already ends in a slash.
    if (resolved->back() != '/') {
        *resolved += '/';
    }
    resolved->append(FileNameOf(fullPath));
    return *resolved;
}

std::uint8_t DeletionRiskScore(const std::string& fullPath) {
    // The attributes are read through the path as given, not the resolved one.
    return DeletionRiskScoreOf(ResolvedFolderPath(fullPath), ReadFileAttributes(fullPath),
                               ActiveSwapFiles());
}
