#include "FileAttributes.h"

#include "DirectoryReader.h"
#include "ProcText.h"

#include <cstdint>
#include <fcntl.h>
#include <cerrno>
#include <linux/msdos_fs.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
constexpr std::uint32_t kDosReadOnly = 0x01;
constexpr std::uint32_t kDosHidden = 0x02;
constexpr std::uint32_t kDosSystem = 0x04;
constexpr std::uint32_t kDosArchive = 0x20;

constexpr long kMsdosMagic = 0x4d44;
constexpr long kNtfsMagic = 0x5346544e;  // ntfs3 and the old kernel driver
constexpr long kFuseMagic = 0x65735546;  // ntfs-3g runs as fuseblk
constexpr long kCifsMagic = 0xff534d42;
constexpr long kSmb2Magic = 0xfe534d42;

// The DOS attribute bits of a file, where its file system keeps them.
bool ReadDosAttributes(const std::string& path, std::uint32_t& bits) {
    struct statfs fs {};
    if (statfs(path.c_str(), &fs) != 0) {
        return false;
    }
    const long type = static_cast<long>(fs.f_type);
    if (type == kMsdosMagic) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            return false;
        }
        std::uint32_t attr = 0;
        const bool ok = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attr) == 0;
        ::close(fd);
        bits = attr;
        return ok;
    }
    unsigned char value[4] = {};
    if (type == kNtfsMagic || type == kFuseMagic) {
        if (lgetxattr(path.c_str(), "system.ntfs_attrib_be", value, 4) == 4) {
            bits = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) |
                   (std::uint32_t{value[2]} << 8) | value[3];
            return true;
        }
        return false;
    }
    if (type == kCifsMagic || type == kSmb2Magic) {
        if (lgetxattr(path.c_str(), "user.cifs.dosattrib", value, 4) == 4) {
            bits = value[0] | (std::uint32_t{value[1]} << 8) | (std::uint32_t{value[2]} << 16) |
                   (std::uint32_t{value[3]} << 24);
            return true;
        }
    }
    return false;
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

FileAttributes ReadFileAttributes(const std::string& path) {
    EntryStatus st;
    if (!PathStatus(path, st)) {
        return FileAttributes::AllSet();
    }
    FileAttributes a;
    // No write bit at all counts as read-only even for root, as a set flag would on Windows.
    const bool noWriteBits = (st.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    a.readOnly = noWriteBits || (access(path.c_str(), W_OK) != 0 && errno != ENOENT);
    a.hidden = NameOf(path).starts_with('.');
    std::uint32_t dos = 0;
    if (ReadDosAttributes(path, dos)) {
        a.readOnly = a.readOnly || (dos & kDosReadOnly) != 0;
        a.hidden = a.hidden || (dos & kDosHidden) != 0;
        a.archive = (dos & kDosArchive) != 0;
        a.system = (dos & kDosSystem) != 0;
    }
    return a;
}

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
    return ParseSwaps(ReadWholeFile("/proc/swaps"));
}
