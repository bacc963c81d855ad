#pragma once
// Where a file that is about to be written really is. Symbolic links are followed only where the
// kernel's fs.protected_symlinks would follow them, whether or not that protection is switched
// on: a link in a sticky, world-writable folder (/tmp) is followed only when it belongs to us or
// to the folder's owner. An existing regular file or fifo there that belongs to neither is
// refused too, as fs.protected_regular and fs.protected_fifos refuse it: another user may have
// put it there to receive what we write. A privileged caller is held to the same rule, as it is
// the one such a planted link is aimed at.

#include "UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

struct WriteTarget {
    UniqueFd folder;           // the target's folder, opened O_PATH
    struct stat folderStat {}; // that folder's status
    std::string path;          // the target after its links, as text
    std::string name;          // the target's name in `folder`
    bool exists = false;       // else `fileStat` is meaningless and the file is to be made
    struct stat fileStat {};   // the target's own status (links not followed)
};

// A sticky folder that everyone may write in, where names can be planted by anyone.
[[nodiscard]] bool IsSharedFolder(const struct stat& folder);

// False when `file` (a link, or a file about to be written) sits in a shared `folder` and belongs
// neither to the caller nor to the folder's owner.
[[nodiscard]] bool MayUseInFolder(const struct stat& folder, const struct stat& file);

// Resolves `path` one name at a time from the current folder (or "/"), following links by the
// rule above. Null when it cannot be resolved, with errno telling why; a link or file refused by
// that rule gives EACCES and its path in `refused`. A dangling last link gives the name it points
// to, whose folder must exist. A folder at the end gives EISDIR.
[[nodiscard]] std::optional<WriteTarget> ResolveWriteTarget(std::string_view path,
                                                            std::string* refused = nullptr);

// `prefix` and six random letters or digits. Six are enough with O_EXCL, and short, so that a
// target name of up to 255 bytes can have a temporary beside it.
[[nodiscard]] std::string TemporaryName(std::string_view prefix);

// A new file in the folder open as `dirfd`, never through a link, named by TemporaryName
// (`name` receives it) and created with `mode` (the umask and a default ACL apply). -1 with
// errno when it cannot be made.
[[nodiscard]] int CreateTemporaryFile(int dirfd, std::string_view prefix, mode_t mode,
                                      std::string& name);

// The one way a whole file is replaced at once, so that a reader sees the old file or the new
// one and a failure leaves the old one as it was: `path` is resolved by ResolveWriteTarget (its
// link rule holds, and the file that a link names is replaced while the link stays); a temporary
// named by `prefix` is made in the target's folder, 0600 while it is written (or with its final
// mode when no file is replaced), written in full, synced, given `exactMode` when set, else the
// replaced file's mode, and renamed over the target; then the folder is synced. False with errno
// (and `refused` as ResolveWriteTarget gives it) when anything failed; no temporary is left.
[[nodiscard]] bool ReplaceWholeFile(std::string_view path, std::string_view bytes,
                                    std::string_view prefix, mode_t newFileMode,
                                    std::optional<mode_t> exactMode = std::nullopt,
                                    std::string* refused = nullptr);
