#pragma once
// The mounted file systems a user may want to search, the stand-in for drive letters.
// Read from /proc/self/mountinfo only: nothing here touches a mount (a dead network mount
// must not hang the caller).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class DriveKind : std::uint8_t { Fixed, Removable, Remote, CdRom };

struct MountedVolume {
    std::string mountPoint;
    std::string fsType;
    std::string source;
    DriveKind kind = DriveKind::Fixed;
    bool operator==(const MountedVolume&) const = default;
};

// Kernel pseudo file systems (proc, sysfs, devtmpfs, cgroup2, ...): never searched below a root.
[[nodiscard]] bool IsPseudoFileSystem(std::string_view fsType);

// The volumes of a mountinfo text, in mount-point order. The root file system is always
// listed; RAM disks, pseudo file systems, overlays and loop-mounted images are left out.
// isRemovable tells whether a block device ("/dev/sdb1") sits on a removable disk.
[[nodiscard]] std::vector<MountedVolume>
ParseMountedVolumes(std::string_view mountinfo,
                    const std::function<bool(const std::string&)>& isRemovable);

// The mount points of pseudo file systems in a mountinfo text.
[[nodiscard]] std::vector<std::string> ParsePseudoMountPoints(std::string_view mountinfo);

// The same, read from this process's /proc/self/mountinfo and /sys/block.
[[nodiscard]] std::vector<MountedVolume> MountedVolumes();
[[nodiscard]] std::vector<std::string> PseudoMountPoints();
[[nodiscard]] bool IsRemovableDevice(const std::string& source);
