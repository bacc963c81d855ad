/*
 * Checks DeletionRiskScoreOf, which takes a path, its FileAttributes and a list of swap files and
 * gives a score from 0 to 10, against a table of Windows and Linux paths. It also checks
 * ResolvedFolderPath, which rewrites a path into the form the score is then taken on. The table's
 * own comments show how parts add up, that only the first matching folder group counts and that
 * sums above 10 are capped. The second test makes a real symbolic link in the temporary folder and
 * changes the working folder, then puts both back.
 */
#include "DeletionRisk.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(DeletionRisk, windowsAndLinuxExamples) {
    // none has no flag set; system has only the system flag, which alone lifts a plain file from 0
    // to 9, as film.mkv shows.
    const FileAttributes none;
    FileAttributes system;
    system.system = true;
    // Only a path equal to an entry here counts as swap: /swapfile scores 10, /home/u/swapfile 0.
    const std::vector<std::string> swaps = {"/swapfile"};
    // Matching is case sensitive, as the rows show. C:\\PAGEFILE.SYS with the system flag gets 9,
    // from the flag alone. C:\\WINDOWS\\System32\\x.dll gets 3 where C:\\Windows\\System32 paths
    // get 8. AllSet scores like the system flag.
    struct Case {
        const char* path;
        FileAttributes attributes;
        int expected;
    } cases[] = {
        {"C:\\pagefile.sys", system, 10},
        {"C:\\hiberfil.sys", system, 10},
        {"C:\\pagefile.sys", none, 5},
        {"C:\\PAGEFILE.SYS", system, 9},
        {"D:\\Movies\\film.mkv", system, 9},
        {"D:\\Movies\\film.mkv", FileAttributes::AllSet(), 9}, // unreadable attributes
        {"D:\\Movies\\noext", none, 0},
        {"C:\\Windows\\Fonts\\arial.ttf", none, 8},
        {"D:\\Backup\\Windows\\Fonts\\arial.ttf", none, 8},
        {"C:\\Windows\\System32\\drivers\\x.sys", none, 10},
        {"C:\\Windows\\System32\\kernel32.dll", none, 8},
        {"C:\\Windows\\Installer\\patch.msp", none, 9},
        {"C:\\Windows\\Temp\\big.tmp", none, 4},
        {"C:\\Program Files (x86)\\App\\app.dll", none, 6},
        {"C:\\Program Files\\App\\data.db", none, 4},
        {"D:\\Movies\\film.mkv", none, 0},
        {"C:\\WINDOWS\\System32\\x.dll", none, 3},
        {"D:\\Windows.old\\x.ini", none, 4},
        {"/swapfile", none, 10},
        {"/home/u/swapfile", none, 0},
        {"/usr/lib/x86_64-linux-gnu/libLLVM.so.1", none, 7},
        {"/boot/initrd.img", none, 8},
        {"/usr/lib/modules/6.1/kernel.ko", none, 8},
        {"/home/u/.local/share/fonts/big.ttf", none, 8},
        {"/etc/app.conf", none, 4},
        {"/var/cache/apt/archives/x.deb", none, 0},
        {"/home/u/Videos/film.mkv", none, 0},
        {"/home/u/Videos/film.mkv", system, 9},
        {"/opt/app/lib.so", none, 5},
        // Only the first folder group that holds the folder counts.
        {"/usr/local/lib/x.so", none, 5},        // /usr/local 3, .so 2
        {"/usr/local/lib/libfoo.so.1", none, 5}, // below the system's own libraries
        {"/usr/libexec/tool", none, 4},          // /usr/libexec is not /usr/lib
        {"/var/lib/flatpak/app/x.db", none, 4},  // 3 + 1
        {"/var/lib/dpkg/status", none, 4},
        {"/lib32/libc.so.6", none, 6},
        {"/usrdata/x.iso", none, 0},    // not under /usr
        {"/usr/lib/big.sys", none, 10}, // 5 + 5, capped
        // The cap: parts that sum to exactly 10 stay 10, more is 10 too.
        {"C:\\Windows\\System32\\big.sys", none, 10}, // 5 + 4 + 1
        {"/usr/lib/x.so.sys", none, 10},              // 5 + 2 + 5 = 12
        // UNC paths take the Windows rules; one leading backslash is a Linux name.
        {"\\\\server\\share\\Windows\\Fonts\\arial.ttf", none, 8},
        {"\\server\\Windows\\Fonts\\arial.ttf", none, 0},
        // Snaps are added software, as /opt is.
        {"/snap/core22/current/usr/lib/libc.so.6", none, 5}, // 3 + 2
        {"/snap/app/1/data.db", none, 4},                    // 3 + 1
        {"/snapshots/lib.so", none, 2},                      // not under /snap
    };
    // Printing the path names the failing row while the other rows still run.
    for (const Case& c : cases) {
        EXPECT_EQ(DeletionRiskScoreOf(c.path, c.attributes, swaps), c.expected) << c.path;
    }
}

// The score must follow where a path really leads: through symbolic links, "." and "..", and from
// the working folder.
TEST(DeletionRisk, scoresTheFolderAsTheSystemResolvesIt) {
    namespace fs = std::filesystem;
    // The process id in the name keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("brontelix-risk-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // dir/syslib points at /usr/lib, so a path through it must resolve to, and score as, /usr/lib.
    fs::create_directory_symlink("/usr/lib", dir / "syslib");
    const std::string viaLink = (dir / "syslib" / "libfoo.so.1").string();
    EXPECT_EQ(ResolvedFolderPath(viaLink), "/usr/lib/libfoo.so.1");
    // Dots and ".." are folded out, leaving /usr/lib/x.so.
    EXPECT_EQ(ResolvedFolderPath("/./usr/lib/../lib/x.so"), "/usr/lib/x.so");
    // A path that does not exist comes back unchanged instead of failing.
    EXPECT_EQ(ResolvedFolderPath("/nonexistent-folder/x"), "/nonexistent-folder/x");
    // 7 is what the table gives a library under /usr/lib, so the path through the link scores as a
    // system library.
    EXPECT_EQ(DeletionRiskScoreOf(ResolvedFolderPath(viaLink), {}, {}), 7);
    // Typed relative to the working folder, as `cd / && brontelix-cli -a usr/lib/...`.
    const fs::path before = fs::current_path();
    // The relative path is resolved against /, and the working folder is restored after. EXPECT_EQ
    // does not return early, so the restore runs even when the check fails.
    fs::current_path("/");
    EXPECT_EQ(ResolvedFolderPath("usr/lib/libfoo.so.1"), "/usr/lib/libfoo.so.1");
    fs::current_path(before);
    // remove_all deletes the link itself, not the /usr/lib it points to.
    fs::remove_all(dir);
}
