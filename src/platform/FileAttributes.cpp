/*
 * Works out Windows-style attributes (read-only, hidden, archive, system) for a folder entry. The
 * starting values come from its mode bits, its write access and a leading dot. Where the file
 * system keeps DOS attribute bits, they are read by ioctl on FAT and exFAT and from extended
 * attributes on NTFS and CIFS/SMB. ReadFileAttributes opens the parent folder in pieces so that
 * deep paths work. ParseSwaps and ActiveSwapFiles list the swap files named in /proc/swaps.
 */
#include "FileAttributes.h"

#include "DirectoryReader.h"
#include "PathParts.h"
#include "ProcText.h"
#include "UniqueFd.h"
#include "WholeFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sstream>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// Only these four bits of the attribute word are used; the others are ignored.
constexpr std::uint32_t kDosReadOnly = 0x01;
constexpr std::uint32_t kDosHidden = 0x02;
constexpr std::uint32_t kDosSystem = 0x04;
constexpr std::uint32_t kDosArchive = 0x20;

constexpr long kMsdosMagic = 0x4d44;
constexpr long kNtfsMagic = 0x5346544e; // ntfs3 and the old kernel driver
constexpr long kFuseMagic = 0x65735546; // ntfs-3g runs as fuseblk
constexpr long kCifsMagic = 0xff534d42;
constexpr long kSmb2Magic = 0xfe534d42;

constexpr long kExfatMagic = 0x2011BAB0; // keeps the FAT attribute bits, read the same way

// The DOS attribute bits of the entry `name` of `dirFd`, where its file system keeps them.
bool ReadDosAttributes(int dirFd, const char* name, std::uint32_t& bits) {
    // The file system type is the folder's, so an entry that is itself a mount point is judged by
    // its parent's type.
    struct statfs fs {};
    if (fstatfs(dirFd, &fs) != 0) {
        return false;
    }
    const long type = static_cast<long>(fs.f_type);
    if (type == kMsdosMagic || type == kExfatMagic) {
        // O_NONBLOCK keeps the open from blocking on a FIFO, and O_NOFOLLOW makes a link fail
        // instead of being followed.
        const UniqueFd fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!fd) {
            return false;
        }
        std::uint32_t attr = 0;
        const bool ok = ioctl(fd.get(), FAT_IOCTL_GET_ATTRIBUTES, &attr) == 0;
        bits = attr;
        return ok;
    }
    // Other file systems keep no DOS bits, so only the mode-based values are used.
    if (type != kNtfsMagic && type != kFuseMagic && type != kCifsMagic && type != kSmb2Magic) {
        return false;
    }
    // Extended attributes have no *at() call: name the entry through the folder's descriptor,
    // which keeps the path short however deep the folder is.
    const std::string path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
    unsigned char value[4] = {};
    if (type == kNtfsMagic || type == kFuseMagic) {
        // The value must be exactly 4 bytes; a shorter or longer one gives false. Bytes 00 00 00
        // 21 give 0x21: read-only and archive.
        if (lgetxattr(path.c_str(), "system.ntfs_attrib_be", value, 4) == 4) {
            bits = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) |
                   (std::uint32_t{value[2]} << 8) | value[3];
            return true;
        }
        return false;
    }
    // The same 4 bytes as the NTFS value, but read little-endian here.
    if (lgetxattr(path.c_str(), "user.cifs.dosattrib", value, 4) == 4) {
        bits = value[0] | (std::uint32_t{value[1]} << 8) | (std::uint32_t{value[2]} << 16) |
               (std::uint32_t{value[3]} << 24);
        return true;
    }
    return false;
}

} // namespace

FileAttributes ReadFileAttributesAt(int dirFd, const char* name, const EntryStatus& st) {
    FileAttributes a;
    // No write bit at all counts as read-only even for root, as a set flag would on Windows.
    const bool noWriteBits = (st.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // ENOENT is excluded so that an entry that has vanished is not called read-only by this test.
    a.readOnly = noWriteBits || (faccessat(dirFd, name, W_OK, 0) != 0 && errno != ENOENT);
    a.hidden = name[0] == '.';
    std::uint32_t dos = 0;
    if (ReadDosAttributes(dirFd, name, dos)) {
        // DOS bits can only add read-only or hidden, never clear what the mode or name set.
        a.readOnly = a.readOnly || (dos & kDosReadOnly) != 0;
        a.hidden = a.hidden || (dos & kDosHidden) != 0;
        a.archive = (dos & kDosArchive) != 0;
        a.system = (dos & kDosSystem) != 0;
    }
    return a;
}

// A folder that cannot be opened, an empty name or a failed stat gives AllSet.
FileAttributes ReadFileAttributes(const std::string& path) {
    const std::string name(FileNameOf(path));
    const std::string_view folder = FolderOf(path);
    const UniqueFd dir(OpenAtAnyLength(AT_FDCWD, folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    EntryStatus st;
    if (!dir || name.empty() || !StatusAt(dir.get(), name.c_str(), st)) {
        return FileAttributes::AllSet();
    }
    return ReadFileAttributesAt(dir.get(), name.c_str(), st);
}

// The first line is a header and is skipped. Only lines whose second field is "file" are kept,
// with the first field passed through DecodeOctalEscapes. For example, "/swapfile file 4194300 0
// -2" gives "/swapfile".
std::vector<std::string> ParseSwaps(const std::string& text) {
    std::vector<std::string> files;
    std::istringstream in(text);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::istringstream fields(line);
        std::string name, type;
        if (!(fields >> name >> type) || type != "file") {
            continue;
        }
        files.push_back(DecodeOctalEscapes(name));
    }
    return files;
}

std::vector<std::string> ActiveSwapFiles() {
    // An empty or unreadable text gives no files.
    return ParseSwaps(ReadWholeFile("/proc/swaps", kMaxProcText).text);
}
