/*
 * Ties rows of a read-back file list to the files at their paths on this machine.
 * TakeIdentitiesFromDisk stamps each matching row with device, inode and exact modification time.
 * PlaceOfRow later compares those against a fresh status, so a row reads as Here only after the
 * first call matched it.
 */
#include "ListOnDisk.h"

#include "DirectoryReader.h"
#include "TDateTime.h"

#include <cmath>
#include <limits.h>
#include <unistd.h>

std::string ThisHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer starts zeroed and one byte is held back, so a truncated name still ends in NUL.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

namespace {
bool OfThisMachine(const FoundFiles& files, std::size_t i, std::string_view localHost) {
    const std::string_view host = files.host(i);
    return host.empty() || host == localHost;
}

// The list gives the local modification time to the second.
bool SameSecond(TDateTime listed, const Timestamp& onDisk) {
    constexpr double kSecond = 1.0 / 86400.0;
    // TDateTime counts days, so kSecond is one second; listed and disk times within half a second
    // of each other match.
    return std::fabs(listed - UnixToLocalDateTime(onDisk.seconds, 0)) < kSecond / 2;
}
} // namespace

void TakeIdentitiesFromDisk(FoundFiles& files, std::string_view localHost,
                            const std::function<bool()>& cancelled) {
    std::string path;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Cancellation is asked once every 1024 rows, at rows 0, 1024, 2048 and so on.
        if ((i & 1023) == 0 && cancelled && cancelled()) {
            return;
        }
        if (!OfThisMachine(files, i, localHost)) {
            continue;
        }
        path.clear();
        files.appendFullPath(i, path);
        EntryStatus st;
        FoundRow& row = files.rowToUpdate(i);
        if (!PathStatus(path, st) || st.kind != EntryKind::File || st.size != row.size ||
            !SameSecond(row.modified, st.modification)) {
            continue;
        }
        row.device = st.device;
        row.inode = st.inode;
        row.modifiedSeconds = st.modification.seconds;
        row.modifiedNanoseconds = st.modification.nanoseconds;
        row.sizeOnDisk = st.allocated;
    }
}

RowPlace PlaceOfRow(const FoundFiles& files, std::size_t i, std::string_view localHost) {
    if (!OfThisMachine(files, i, localHost)) {
        return RowPlace::OtherHost;
    }
    const FoundRow& row = files.row(i);
    EntryStatus st;
    // Device and inode both 0 mark a row never matched.
    if ((row.device == 0 && row.inode == 0) || !PathStatus(files.fullPath(i), st) ||
        st.device != row.device || st.inode != row.inode ||
        st.modification.seconds != row.modifiedSeconds ||
        st.modification.nanoseconds != row.modifiedNanoseconds) {
        return RowPlace::Changed;
    }
    return RowPlace::Here;
}
