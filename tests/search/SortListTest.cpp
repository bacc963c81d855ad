#include "SortList.h"

#include <gtest/gtest.h>

namespace {
FileInfo File(const char* name, std::int64_t size, TDateTime created, TDateTime accessed,
              TDateTime written, std::uint8_t typeClass, std::int32_t icon) {
    return FileInfo(std::string("/d/") + name, name, size, typeClass, icon, NotAnalysed, created,
                    accessed, written);
}

std::string Names(const FileList& files) {
    std::string s;
    for (const FileInfo& f : files) {
        s += f.FileName;
    }
    return s;
}

// Keys chosen so that every sort gives a different order; "b" and "c" tie on size and type.
FileList Sample() {
    return {File("a", 30, 5.0, 1.0, 3.0, Archive, 4), File("b", 20, 4.0, 3.0, 1.0, Video, -2),
            File("c", 20, 6.0, 2.0, 2.0, Video, 9), File("d", 40, 1.0, 4.0, 4.0, Unclassified, -1)};
}
} // namespace

TEST(SortList, everyKeyBothWays) {
    struct Case {
        int code;
        bool icons;
        std::vector<std::string> accepted; // ties may end either way
    } cases[] = {
        {SortBySize, false, {"dabc", "dacb"}},
        {SortBySize + SortAscending, false, {"bcad", "cbad"}},
        {SortByCreationDate, false, {"cabd"}},
        {SortByCreationDate + SortAscending, false, {"dbac"}},
        {SortByLastAccessDate, false, {"dbca"}},
        {SortByLastAccessDate + SortAscending, false, {"acbd"}},
        {SortByLastWriteDate, false, {"dacb"}},
        {SortByLastWriteDate + SortAscending, false, {"bcad"}},
        {SortByType + SortAscending,
         false,
         {"bcad", "cbad"}}, // Video, Video, Archive, Unclassified
        {SortByType, false, {"dabc", "dacb"}},
        {SortByType + SortAscending, true, {"bdac"}}, // icons -2, -1, 4, 9
        {SortByType, true, {"cadb"}},
    };
    for (const Case& c : cases) {
        auto files = Sample();
        ASSERT_TRUE(SortList(files, c.code, c.icons));
        const std::string got = Names(files);
        EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), got), c.accepted.end())
            << "code " << c.code << " icons " << c.icons << " gave " << got;
    }
}

TEST(SortList, edgeCases) {
    FileList empty;
    EXPECT_TRUE(SortList(empty, SortBySize, false));
    auto one = FileList{Sample()[0]};
    EXPECT_TRUE(SortList(one, SortByType + SortAscending, false));
    EXPECT_EQ(Names(one), "a");
    for (int bad : {5, 127, 133, -1, 256, 128 + 7}) {
        auto files = Sample();
        EXPECT_FALSE(SortList(files, bad, false)) << bad;
        EXPECT_EQ(Names(files), "abcd") << bad; // nothing moved
    }
    // Records move whole: every field travels with its file.
    auto files = Sample();
    ASSERT_TRUE(SortList(files, SortBySize, false));
    EXPECT_EQ(files[0].FullPath, "/d/d");
    EXPECT_EQ(files[0].IconIndex, -1);
    EXPECT_EQ(files[0].TypeClass, Unclassified);
}
