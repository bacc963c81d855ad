#include "FileIdentity.h"

#include <cerrno>

IdentityCheck CheckSameFile(const std::string& path, const FileIdentity& expected) {
    EntryStatus st;
    if (!PathStatus(path, st)) {
        // Gone, or a folder on the way replaced by a file: not the file that was listed.
        return errno == ENOENT || errno == ENOTDIR ? IdentityCheck::Changed
                                                   : IdentityCheck::Unreadable;
    }
    // The time to the nanosecond: a file rewritten in place within the same second, to the
    // same size, is another file to the user.
    const bool same = st.kind == EntryKind::File && st.device == expected.device &&
                      st.inode == expected.inode && st.size == expected.size &&
                      st.modification.seconds == expected.modification.seconds &&
                      st.modification.nanoseconds == expected.modification.nanoseconds;
    return same ? IdentityCheck::Same : IdentityCheck::Changed;
}
