/*
 * Builds the list of searchable volumes, and of pseudo file system mount points, from the text of
 * /proc/self/mountinfo. ParseMountInfo splits each line into mount point, type and source.
 * ParseMountedVolumes then gives each line a DriveKind or drops it, asking IsRemovableDevice about
 * block devices through a callback. MountedVolumes and PseudoMountPoints feed in the live file,
 * read afresh on every call.
 */
#include "MountedVolumes.h"

#include "PathParts.h"
#include "ProcText.h"
#include "WholeFile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace {

struct MountLine {
    std::string mountPoint;
    std::string fsType;
    std::string source;
};

// Splits on runs of blanks only; the kernel writes blanks inside a name as octal escapes, so names
// are not cut apart.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw" -> /mnt2, ext3, /dev/root
std::vector<MountLine> ParseMountInfo(std::string_view text) {
    std::vector<MountLine> mounts;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto fields = SplitBlanks(line);
        // The number of optional fields before "-" varies, so type and source are taken just after
        // the dash, while the mount point is always the fifth field; lines lacking any of these
        // are skipped.
        const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3) {
            continue;
        }
        mounts.push_back({DecodeOctalEscapes(fields[4]), DecodeOctalEscapes(dash[1]),
                          DecodeOctalEscapes(dash[2])});
    }
    return mounts;
}

bool IsRemoteFileSystem(std::string_view type) {
    // Exact matches only: a FUSE type counts only when its whole "fuse." name is listed.
    static constexpr std::array<std::string_view, 14> kRemote = {
        "nfs",  "nfs4", "cifs",       "smb3",           "smbfs",       "ncpfs", "afs",
        "ceph", "9p",   "fuse.sshfs", "fuse.glusterfs", "fuse.rclone", "davfs", "fuse.davfs2"};
    return std::find(kRemote.begin(), kRemote.end(), type) != kRemote.end();
}

} // namespace

bool IsPseudoFileSystem(std::string_view type) {
    static constexpr std::array<std::string_view, 24> kPseudo = {
        "proc",       "sysfs",   "devtmpfs",   "devpts",      "cgroup", "cgroup2",
        "debugfs",    "tracefs", "securityfs", "pstore",      "bpf",    "configfs",
        "fusectl",    "mqueue",  "hugetlbfs",  "binfmt_misc", "autofs", "efivarfs",
        "rpc_pipefs", "nsfs",    "selinuxfs",  "ramfs",       "nfsd",   "fuse.gvfsd-fuse"};
    return std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end();
}

std::vector<MountedVolume>
ParseMountedVolumes(std::string_view mountinfo,
                    const std::function<bool(const std::string&)>& isRemovable) {
    // A later mount on the same point hides the earlier one.
    std::map<std::string, MountedVolume> byPoint;
    for (const MountLine& m : ParseMountInfo(mountinfo)) {
        MountedVolume v{m.mountPoint, m.fsType, m.source, DriveKind::Fixed};
        const bool blockDevice = m.source.starts_with("/dev/");
        // The order of tests matters: the root stays Fixed even on an overlay, and remote types
        // are taken before the /dev/ source test, which would otherwise drop them.
        if (m.mountPoint == "/") {
            v.kind = DriveKind::Fixed; // the system's own disk, whatever it is made of
        } else if (IsRemoteFileSystem(m.fsType)) {
            v.kind = DriveKind::Remote;
        } else if (m.fsType == "iso9660" || m.fsType == "udf") {
            v.kind = DriveKind::CdRom;
        } else if (IsPseudoFileSystem(m.fsType) || m.fsType == "tmpfs" || m.fsType == "overlay" ||
                   m.fsType == "squashfs" || m.source.starts_with("/dev/loop") || !blockDevice) {
            // A later mount of a left-out kind removes an earlier volume on the same point: ext4
            // on /mnt followed by tmpfs on /mnt lists nothing for /mnt.
            byPoint.erase(m.mountPoint);
            continue;
        } else {
            v.kind = isRemovable(m.source) ? DriveKind::Removable : DriveKind::Fixed;
        }
        byPoint[m.mountPoint] = v;
    }
    std::vector<MountedVolume> volumes;
    // std::map hands the volumes out sorted by mount point, byte by byte.
    for (auto& [point, volume] : byPoint) {
        volumes.push_back(volume);
    }
    return volumes;
}

std::vector<std::string> ParsePseudoMountPoints(std::string_view mountinfo) {
    std::vector<std::string> points;
    for (const MountLine& m : ParseMountInfo(mountinfo)) {
        // Points stay in file order, and a point mounted twice appears twice.
        if (IsPseudoFileSystem(m.fsType)) {
            points.push_back(m.mountPoint);
        }
    }
    return points;
}

bool IsRemovableDevice(const std::string& source) {
    // Links such as those under /dev/disk are resolved to the kernel's device name; any failed
    // lookup counts as not removable.
    const std::optional<std::string> resolved = RealPath(source);
    if (!resolved) {
        return false;
    }
    const std::optional<std::string> sysPath =
        RealPath("/sys/class/block/" + std::string(FileNameOf(*resolved)));
    if (!sysPath) {
        return false;
    }
    std::string disk = *sysPath;
    struct stat st {};
    // A partition's sysfs folder holds a "partition" file and lies inside its disk's folder, where
    // the "removable" flag is read.
    if (stat((disk + "/partition").c_str(), &st) == 0) {
        disk = disk.substr(0, disk.find_last_of('/'));
    }
    return ReadWholeFile(disk + "/removable", kMaxProcText).text.starts_with('1');
}

std::vector<MountedVolume> MountedVolumes() {
    return ParseMountedVolumes(ReadWholeFile("/proc/self/mountinfo", kMaxProcText).text,
                               IsRemovableDevice);
}

std::vector<std::string> PseudoMountPoints() {
    return ParsePseudoMountPoints(ReadWholeFile("/proc/self/mountinfo", kMaxProcText).text);
}
