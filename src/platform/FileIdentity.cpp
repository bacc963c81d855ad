#include "FileIdentity.h"

#include "PathParts.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool SameFile(const EntryStatus& st, const FileIdentity& expected) {
    // The time to the nanosecond: a file rewritten in place within the same second, to the
    // same size, is another file to the user.
    return st.kind == EntryKind::File && st.device == expected.device &&
           st.inode == expected.inode && st.size == expected.size &&
           st.modification.seconds == expected.modification.seconds &&
           st.modification.nanoseconds == expected.modification.nanoseconds;
}
} // namespace

IdentityResult CheckSameFile(const std::string& path, const FileIdentity& expected) {
    EntryStatus st;
    if (!PathStatus(path, st)) {
        // Gone, or a folder on the way replaced by a file: not the file that was listed.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return {IdentityCheck::Changed, 0};
        }
        return {IdentityCheck::Unreadable, error};
    }
    return {SameFile(st, expected) ? IdentityCheck::Same : IdentityCheck::Changed, 0};
}

DeleteResult DeleteIfSameFile(const std::string& path, const FileIdentity& expected) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        return {DeleteOutcome::Failed, EINVAL};
    }
    const std::string parent(FolderOf(path));
    const std::string name(FileNameOf(path));
    const UniqueFd folder(OpenAtAnyLength(AT_FDCWD, parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return {DeleteOutcome::Changed, 0};
        }
        return {DeleteOutcome::Failed, error};
    }
    EntryStatus st;
    if (!StatusAt(folder.get(), name.c_str(), st)) {
        const int error = errno;
        return error == ENOENT ? DeleteResult{DeleteOutcome::Changed, 0}
                               : DeleteResult{DeleteOutcome::Failed, error};
    }
    if (!SameFile(st, expected)) {
        return {DeleteOutcome::Changed, 0};
    }
    if (unlinkat(folder.get(), name.c_str(), 0) != 0) {
        return {DeleteOutcome::Failed, errno};
    }
    return {DeleteOutcome::Deleted, 0};
}
