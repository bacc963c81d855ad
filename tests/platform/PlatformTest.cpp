/*
 * Tests the platform readers on recorded text and on a scratch folder. ParseMountedVolumes and
 * ParsePseudoMountPoints read mountinfo lines, ParseSwaps and DecodeOctalEscapes read swap-table
 * text, ReadFileAttributes looks at real files, and CreationStamp picks a creation time from stat
 * fields. The parsers depend only on their input text, so one captured table serves several tests.
 * Only the attribute test touches the file system, inside a folder it removes at the end.
 */
#include "DirectoryReader.h"
#include "FileAttributes.h"
#include "MountedVolumes.h"
#include "ProcText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
// Captured from a desktop machine, trimmed; the escapes and the optional fields are real.
const char* kMountInfo =
    "22 28 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw\n"
    "23 28 0:22 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "24 28 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=8120000k\n"
    "25 24 0:23 / /dev/pts rw,nosuid,noexec,relatime shared:3 - devpts devpts rw\n"
    "26 28 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw\n"
    "28 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "29 22 0:6 / /sys/kernel/security rw shared:8 - securityfs securityfs rw\n"
    "31 22 0:26 / /sys/fs/cgroup rw shared:9 - cgroup2 cgroup2 rw\n"
    "40 28 259:1 / /boot/efi rw,relatime shared:31 - vfat /dev/nvme0n1p1 rw,fmask=0077\n"
    "45 28 7:0 / /snap/core/1 ro,nodev,relatime shared:33 - squashfs /dev/loop0 ro\n"
    "50 28 8:17 / /media/u/USB\\040STICK rw,nosuid shared:40 - exfat /dev/sdb1 rw\n"
    "51 28 11:0 / /media/u/DVD ro,nosuid shared:41 - iso9660 /dev/sr0 ro\n"
    "52 28 0:50 / /mnt/nas rw,relatime shared:42 - nfs4 nas:/export rw,vers=4.2\n"
    "53 28 0:51 / /mnt/share rw,relatime shared:43 - cifs //server/share rw\n"
    "54 28 0:52 / /tmp rw,nosuid,nodev shared:44 - tmpfs tmpfs rw\n"
    "55 28 8:2 / /data rw,relatime shared:45 - ext4 /dev/sda2 rw\n"
    "56 28 0:53 / /home/u/remote rw shared:46 - fuse.sshfs u@host:/ rw\n"
    "57 28 0:54 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "58 28 0:55 / /data rw,relatime shared:47 - ext4 /dev/sdc1 rw\n"
    "59 28 0:56 / /misc rw,relatime - autofs systemd-1 rw\n"
    "garbage line\n";
} // namespace

// Only disk-like volumes appear, sorted by mount point rather than by file order. The sysfs, proc,
// devtmpfs, tmpfs, squashfs, overlay, cgroup and autofs rows are left out, and the unparseable
// last line is skipped. A "\040" in a mount point becomes a blank. iso9660 gives CdRom, and nfs4,
// cifs and fuse.sshfs give Remote.
TEST(MountedVolumes, listsSearchableVolumesInMountPointOrder) {
    // The predicate answers by source, so /dev/sdb1 is the only device marked Removable.
    const auto removable = [](const std::string& source) { return source == "/dev/sdb1"; };
    const std::vector<MountedVolume> expected = {
        {"/", "ext4", "/dev/nvme0n1p2", DriveKind::Fixed},
        {"/boot/efi", "vfat", "/dev/nvme0n1p1", DriveKind::Fixed},
        {"/data", "ext4", "/dev/sdc1", DriveKind::Fixed}, // the later mount hides the earlier
        {"/home/u/remote", "fuse.sshfs", "u@host:/", DriveKind::Remote},
        {"/media/u/DVD", "iso9660", "/dev/sr0", DriveKind::CdRom},
        {"/media/u/USB STICK", "exfat", "/dev/sdb1", DriveKind::Removable},
        {"/mnt/nas", "nfs4", "nas:/export", DriveKind::Remote},
        {"/mnt/share", "cifs", "//server/share", DriveKind::Remote},
    };
    // Comparing the whole vector checks order and every field together.
    EXPECT_EQ(ParseMountedVolumes(kMountInfo, removable), expected);
}

// The root is kept even on overlay, a type whose mount under /var/lib is dropped from the list
// above.
TEST(MountedVolumes, rootIsListedWhateverItIsMadeOf) {
    const auto volumes = ParseMountedVolumes("1 0 0:30 / / rw - overlay overlay rw,lowerdir=/a\n",
                                             [](const std::string&) { return false; });
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].mountPoint, "/");
}

// Pseudo mount points come back in file order, unsorted, and include autofs /misc. The tmpfs
// mounts /run and /tmp are not among them, matching IsPseudoFileSystem("tmpfs") below.
TEST(MountedVolumes, pseudoMountPoints) {
    const std::vector<std::string> expected = {
        "/sys", "/proc", "/dev", "/dev/pts", "/sys/kernel/security", "/sys/fs/cgroup", "/misc"};
    EXPECT_EQ(ParsePseudoMountPoints(kMountInfo), expected);
    EXPECT_TRUE(IsPseudoFileSystem("proc"));
    EXPECT_FALSE(IsPseudoFileSystem("tmpfs"));
    EXPECT_FALSE(IsPseudoFileSystem("ext4"));
}

// Only rows of type file are kept: the header row and the partition are dropped, and the octal
// escape in the third name is decoded.
TEST(ProcText, swapsAndEscapes) {
    const std::string swaps =
        "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
        "/dev/nvme0n1p3                          partition\t8388604\t\t0\t\t-2\n"
        "/swapfile                               file\t\t2097148\t\t0\t\t-3\n"
        "/my\\040swap                             file\t\t1024\t\t0\t\t-4\n";
    const std::vector<std::string> expected = {"/swapfile", "/my swap"};
    EXPECT_EQ(ParseSwaps(swaps), expected);
    // "\134" decodes to a backslash, but "\01" at the end has only two digits and is left as
    // written.
    EXPECT_EQ(DecodeOctalEscapes("a\\040b\\134c\\01"), "a b\\c\\01");
}

TEST(FileAttributes, readFromTheFileSystem) {
    // The process id in the name keeps parallel test runs from sharing a folder.
    const fs::path dir = fs::temp_directory_path() / ("brontelix-attr-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string plain = dir / "plain.bin";
    const std::string hidden = dir / ".hidden.bin";
    const std::string locked = dir / "locked.bin";
    for (const std::string& p : {plain, hidden, locked}) {
        std::ofstream(p) << "x";
    }
    // Clearing the write bits is what makes locked read-only; the leading dot in a name is what
    // makes hidden.
    chmod(locked.c_str(), 0444);
    EXPECT_EQ(ReadFileAttributes(plain), FileAttributes{});
    EXPECT_TRUE(ReadFileAttributes(hidden).hidden);
    EXPECT_FALSE(ReadFileAttributes(hidden).readOnly);
    EXPECT_TRUE(ReadFileAttributes(locked).readOnly);
    // A file that cannot be looked up reports FileAttributes::AllSet() rather than the empty
    // default.
    EXPECT_EQ(ReadFileAttributes(dir / "gone.bin"), FileAttributes::AllSet());
    fs::remove_all(dir);
}

// CreationStamp takes the birth time when hasBirth is set and the value is nonzero. Otherwise it
// takes the earlier of modification and change: 2000 against 1000 gives 1000.
TEST(DirectoryReader, creationStampFallsBackWhenNoBirthTimeIsKept) {
    EntryStatus st;
    st.modification = {2000, 5};
    st.change = {1000, 7};
    st.birth = {500, 0};
    st.hasBirth = true;
    EXPECT_EQ(CreationStamp(st).seconds, 500);
    st.birth = {0, 0}; // zeroed by the tool that made the image
    EXPECT_EQ(CreationStamp(st).seconds, 1000);
    // Without hasBirth, even a nonzero birth time is ignored.
    st.hasBirth = false;
    st.birth = {500, 0};
    EXPECT_EQ(CreationStamp(st).seconds, 1000);
    // With both at 2000 seconds, the nanoseconds decide: 5 beats 9, so the modification time wins.
    st.change = {2000, 9};
    EXPECT_EQ(CreationStamp(st).nanoseconds, 5u); // the earlier of the two
}
