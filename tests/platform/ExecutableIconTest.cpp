// The own icon of a Windows program, read from programs written byte by byte here: the picture
// nearest 16 x 16 of its first group icon, as a one-picture icon file; and nothing at all, never
// a hang or a crash, from files that are broken or built to mislead.

#include "ExecutableIcon.h"
#include "../PeFileBytes.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pictures told apart by their colour; the reader passes them on as they are.
Bytes Marked(std::uint8_t mark) {
    // Each picture is one pixel whose colour is `mark`, so two pictures differ only in that mark
    // and an equal image proves which one was copied.
    return SolidDib(1, mark);
}

// The start of a PNG file: its signature and IHDR chunk, of `width` x `height`.
Bytes PngStart(std::uint32_t width, std::uint32_t height) {
    // The 8-byte PNG signature, then the IHDR chunk's length 13 in big-endian and its type; width
    // and height follow as the next 8 bytes.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Writes each value big-endian, high byte first: 256 gives 0, 0, 1, 0.
    for (const std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            png.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    // Pads to 100 bytes with filler, so the rest of IHDR and what follows are not real PNG data.
    png.resize(100, 0x42);
    return png;
}

// One directory entry of an icon file and the bytes after the header; a width or height of 0 is
// kept as read.
struct Icon {
    unsigned width = 0;
    unsigned height = 0;
    unsigned bits = 0;
    std::uint32_t bytes = 0;
    std::uint32_t offset = 0;
    Bytes image;
};

// The icon file's one picture, as its header describes it.
Icon Parse(const Bytes& ico) {
    Icon icon;
    // An icon file of one picture starts with the little-endian words 0 (reserved), 1 (type) and 1
    // (count), then a 16-byte entry, so at least 22 bytes are needed.
    if (ico.size() < 22 || ico[0] != 0 || ico[1] != 0 || ico[2] != 1 || ico[3] != 0 ||
        ico[4] != 1 || ico[5] != 0) {
        ADD_FAILURE() << "not an icon file of one picture";
        return icon;
    }
    icon.width = ico[6];
    icon.height = ico[7];
    icon.bits = ico[12] | ico[13] << 8;
    // Byte 17 is widened before the 24-bit shift so a value of 0x80 or more does not overflow a
    // signed int.
    icon.bytes = ico[14] | ico[15] << 8 | ico[16] << 16 | static_cast<std::uint32_t>(ico[17]) << 24;
    icon.offset =
        ico[18] | ico[19] << 8 | ico[20] << 16 | static_cast<std::uint32_t>(ico[21]) << 24;
    // Everything past the 22-byte header is taken as the picture, so trailing bytes would show up
    // as a mismatch.
    icon.image.assign(ico.begin() + 22, ico.end());
    return icon;
}

// Runs the reader on `bytes` through an open file, as the icon cache does.
Bytes IconOfBytes(const Bytes& bytes) {
    // The file vanishes when closed, and the reader gets only a descriptor, not a path.
    FILE* f = tmpfile();
    if (f == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    // An empty input skips the write and leaves a zero-length file.
    if (!bytes.empty()) {
        EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    // Flushes stdio's buffer so the bytes are in the file before the reader reads through the
    // descriptor.
    fflush(f);
    Bytes icon = ExecutableIconOfFd(fileno(f));
    fclose(f);
    return icon;
}

// A folder under the system temp directory, named with the process id so parallel test processes
// don't share it, and removed on destruction.
class TempFolder {
public:
    TempFolder()
        : m_path(fs::temp_directory_path() / ("brontelix-exeicon-" + std::to_string(getpid()))) {
        // Clears anything left from an earlier run that had the same process id.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    // Copies are forbidden because each copy's destructor would delete the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

// The parameter is passed as the first argument of BuildPe, so every test runs once for each
// executable format.
class ExecutableIconKinds : public testing::TestWithParam<bool> {};

TEST_P(ExecutableIconKinds, theSixteenPixelPictureBecomesAnIconFile) {
    const Bytes small = SolidDib(16, 0xffff0000);
    const Bytes large = SolidDib(32, 0xff0000ff);
    // The 32-pixel picture comes first, so picking the 16-pixel one cannot come from list order
    // alone.
    const PeFileBytes pe = BuildPe(GetParam(), {{32, 32, 32, 1, large}, {16, 16, 32, 2, small}});
    const Icon icon = Parse(IconOfBytes(pe.bytes));
    EXPECT_EQ(icon.width, 16U);
    EXPECT_EQ(icon.height, 16U);
    EXPECT_EQ(icon.bits, 32U);
    EXPECT_EQ(icon.bytes, small.size());
    // 22 is the 6-byte header plus one 16-byte entry, so the picture follows the header directly.
    EXPECT_EQ(icon.offset, 22U);
    EXPECT_EQ(icon.image, small);
}

INSTANTIATE_TEST_SUITE_P(PeFormats, ExecutableIconKinds, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Names the two runs by format instead of by index.
                             return info.param ? "PE32plus" : "PE32";
                         });

TEST(ExecutableIcon, thePictureNearestSixteenIsChosen) {
    struct Case {
        const char* what;
        // The third number of each picture is its colour depth, which the last check compares.
        std::vector<PePicture> pictures; // data filled in below: picture i is marked i
        std::size_t chosen;
    } cases[] = {
        {"16 of 16 and 32", {{32, 32, 32, 1, {}}, {16, 16, 32, 2, {}}}, 1},
        {"the smallest at least 16",
         {{48, 48, 32, 1, {}}, {24, 24, 32, 2, {}}, {32, 32, 32, 3, {}}},
         1},
        {"else the largest", {{8, 8, 32, 1, {}}, {12, 12, 32, 2, {}}, {10, 10, 32, 3, {}}}, 1},
        {"a larger one before a smaller", {{12, 12, 32, 1, {}}, {0, 0, 32, 2, {}}}, 1},
        {"0 stands for 256", {{0, 0, 32, 1, {}}, {64, 64, 32, 2, {}}}, 1},
        {"of equal widths more colours",
         {{16, 16, 4, 1, {}}, {16, 16, 32, 2, {}}, {16, 16, 8, 3, {}}, {32, 32, 32, 4, {}}},
         1},
        {"one picture", {{48, 48, 8, 7, {}}}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            // Picture i gets mark i + 1, so the expected image is known from `chosen` alone.
            c.pictures[i].data = Marked(static_cast<std::uint8_t>(i + 1));
        }
        // An entry width of 0 is read as 256: in "a larger one before a smaller", 12 is under 16
        // and 256 is the only one at least 16, so index 1 wins.
        const Icon icon = Parse(IconOfBytes(BuildPe(false, c.pictures).bytes));
        const PePicture& expected = c.pictures[c.chosen];
        EXPECT_EQ(icon.image, expected.data);
        EXPECT_EQ(icon.width, expected.width);
        EXPECT_EQ(icon.bits, expected.bits);
    }
}

TEST(ExecutableIcon, aPngPictureIsPassedOnAsItIs) {
    const Bytes png = PngStart(256, 256);
    const Icon icon = Parse(IconOfBytes(BuildPe(true, {{0, 0, 32, 5, png}}).bytes));
    EXPECT_EQ(icon.image, png);
    // A 256-wide picture keeps 0 in its entry, as icon directories store it.
    EXPECT_EQ(icon.width, 0U);
}

TEST(ExecutableIcon, brokenOrMisleadingFilesHaveNoIcon) {
    const auto good = [] {
        return BuildPe(false, {{32, 32, 32, 1, SolidDib(32, 0xff0000ff)},
                               {16, 16, 32, 2, SolidDib(16, 0xffff0000)}});
    };
    // Checks that the unspoiled program yields an icon, so each empty result below comes from its
    // spoiling step.
    ASSERT_FALSE(IconOfBytes(good().bytes).empty());
    struct Case {
        const char* what;
        std::function<void(PeFileBytes&)> spoil;
    } cases[] = {
        {"empty", [](PeFileBytes& pe) { pe.bytes.clear(); }},
        {"not a PE at all",
         [](PeFileBytes& pe) { pe.bytes = {0x7f, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0}; }},
        {"an MZ stub alone", [](PeFileBytes& pe) { pe.bytes.resize(0x40); }},
        {"cut in the headers", [](PeFileBytes& pe) { pe.bytes.resize(0x90); }},
        {"cut in the resource tree", [](PeFileBytes& pe) { pe.bytes.resize(pe.root + 20); }},
        {"cut in the picture", [](PeFileBytes& pe) { pe.bytes.resize(pe.pictureData[1] + 10); }},
        {"PE header offset past the end",
         [](PeFileBytes& pe) { pe.set32(pe.peOffsetField, 0xfffffff0); }},
        {"an unknown optional header", [](PeFileBytes& pe) { pe.set16(pe.optionalMagic, 0x107); }},
        {"no resources", [](PeFileBytes& pe) { pe.set32(pe.resourceAddressField, 0); }},
        {"resources at an address no section holds",
         [](PeFileBytes& pe) { pe.set32(pe.resourceAddressField, 0x7fff0000); }},
        {"the resource section stored past the end",
         [](PeFileBytes& pe) { pe.set32(pe.sectionOffsetField, 0xffffff00); }},
        {"a huge section count", [](PeFileBytes& pe) { pe.set16(pe.sectionCountField, 0xffff); }},
        {"a huge entry count",
         [](PeFileBytes& pe) {
             // Offsets 12 and 14 of a resource directory hold its named and ID entry counts;
             // 0xffff each claims far more entries than the file holds.
             pe.set16(pe.root + 12, 0xffff);
             pe.set16(pe.root + 14, 0xffff);
         }},
        {"the group icon's directory is the root",
         [](PeFileBytes& pe) { pe.set32(pe.rootGroupEntry + 4, 0x80000000U); }},
        {"a language directory that points to itself",
         [&](PeFileBytes& pe) {
             // Taking the 16-byte directory header off the entry's position gives the offset of
             // its own directory, relative to the resource root.
             const std::uint32_t self =
                 static_cast<std::uint32_t>(pe.groupLanguageEntry - pe.root - 16);
             // The high bit marks a subdirectory, so the walk would go back into this same
             // directory without end.
             pe.set32(pe.groupLanguageEntry + 4, 0x80000000U | self);
         }},
        {"a data entry past the end of the tree",
         [](PeFileBytes& pe) { pe.set32(pe.groupLanguageEntry + 4, 0x7ffffff0); }},
        {"a group of a huge count", [](PeFileBytes& pe) { pe.set16(pe.groupData + 4, 0xffff); }},
        {"a group naming a missing ID",
         [](PeFileBytes& pe) {
             // The group header is 6 bytes and each entry 14, with the picture's resource ID at
             // offset 12 of an entry; 91 and 92 are IDs no picture was built with.
             pe.set16(pe.groupData + 6 + 12, 91);
             pe.set16(pe.groupData + 6 + 14 + 12, 92);
         }},
        {"a picture of a huge size",
         [](PeFileBytes& pe) { pe.set32(pe.pictureDataEntries[1] + 4, 0xffffffff); }},
        {"a picture past the end of its section",
         [](PeFileBytes& pe) { pe.set32(pe.pictureDataEntries[1] + 4, 0x100000); }},
        {"a DIB claiming a huge size",
         [](PeFileBytes& pe) { pe.set32(pe.pictureData[1] + 4, 0x10000); }},
        {"a PNG claiming a huge size",
         [](PeFileBytes& pe) {
             const Bytes png = PngStart(30000, 30000);
             // Overwrites the start of the second picture with a PNG signature and an IHDR
             // claiming 30000 x 30000.
             std::copy(png.begin(), png.begin() + 24, pe.bytes.begin() + pe.pictureData[1]);
         }},
        {"a picture of neither kind", [](PeFileBytes& pe) { pe.set32(pe.pictureData[1], 12); }},
        {"a picture at an address that wraps",
         [](PeFileBytes& pe) { pe.set32(pe.pictureDataEntries[1], 0xfffffff0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a fresh copy, so the cases don't add up.
        PeFileBytes pe = good();
        c.spoil(pe);
        EXPECT_TRUE(IconOfBytes(pe.bytes).empty());
    }
}

TEST(ExecutableIcon, onlyARegularFileIsRead) {
    const TempFolder dir;
    const PeFileBytes pe = BuildPe(false, {{16, 16, 32, 1, SolidDib(16, 0xffff0000)}});
    const fs::path program = dir.path() / "program.exe";
    pe.save(program.string());
    EXPECT_FALSE(ExecutableIconOf(program.string()).empty());

    const fs::path fifo = dir.path() / "x.exe";
    // Opening a FIFO for reading would block until a writer appears, so this call only returns if
    // the reader refuses it first.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(ExecutableIconOf(fifo.string()).empty()); // returns at once, no writer needed

    const fs::path link = dir.path() / "link.exe";
    fs::create_symlink(program, link);
    // The link points to a readable program, yet it must still give nothing.
    EXPECT_TRUE(ExecutableIconOf(link.string()).empty());

    fs::create_directory(dir.path() / "folder.exe");
    EXPECT_TRUE(ExecutableIconOf((dir.path() / "folder.exe").string()).empty());
    EXPECT_TRUE(ExecutableIconOf((dir.path() / "missing.exe").string()).empty());
    // A program without resources.
    BuildPe(true, {}).save(program.string());
    // Saving over program.exe also changes what the link points to, but no later check uses the
    // link.
    EXPECT_TRUE(ExecutableIconOf(program.string()).empty());
}
