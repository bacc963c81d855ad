#include "FileIdentity.h"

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

IdentityCheck CheckSameFile(const std::string& path, const FileIdentity& expected) {
    EntryStatus st;
    if (!PathStatus(path, st)) {
        // Gone, or a folder on the way replaced by a file: not the file that was listed.
        return errno == ENOENT || errno == ENOTDIR ? IdentityCheck::Changed
                                                   : IdentityCheck::Unreadable;
    }
    return SameFile(st, expected) ? IdentityCheck::Same : IdentityCheck::Changed;
}

DeleteOutcome DeleteIfSameFile(const std::string& path, const FileIdentity& expected) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        errno = EINVAL;
        return DeleteOutcome::Failed;
    }
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const int folder = OpenAtAnyLength(AT_FDCWD, parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return errno == ENOENT || errno == ENOTDIR ? DeleteOutcome::Changed : DeleteOutcome::Failed;
    }
    EntryStatus st;
    DeleteOutcome outcome = DeleteOutcome::Deleted;
    if (!StatusAt(folder, name.c_str(), st)) {
        outcome = errno == ENOENT ? DeleteOutcome::Changed : DeleteOutcome::Failed;
    } else if (!SameFile(st, expected)) {
        outcome = DeleteOutcome::Changed;
    } else if (unlinkat(folder, name.c_str(), 0) != 0) {
        outcome = DeleteOutcome::Failed;
    }
    const int error = errno;
    close(folder);
    errno = error;
    return outcome;
}
