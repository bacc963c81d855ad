#include "SortList.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {
FileInfo File(const char* name, std::int64_t size, TDateTime created, TDateTime accessed,
              TDateTime written, std::uint8_t typeClass, std::int32_t icon) {
    return FileInfo(std::string("/d/") + name, name, size, typeClass, icon, NotAnalysed, created,
                    accessed, written);
}

// Keys chosen so that every sort gives a different order; "b" and "c" tie on size and type.
struct Sample {
    FoundFiles files;
    std::vector<std::uint32_t> order{0, 1, 2, 3};
    Sample() {
        FoundBatch batch;
        for (const FileInfo& f :
             {File("a", 30, 5.0, 1.0, 3.0, Archive, 4), File("b", 20, 4.0, 3.0, 1.0, Video, -2),
              File("c", 20, 6.0, 2.0, 2.0, Video, 9),
              File("d", 40, 1.0, 4.0, 4.0, Unclassified, -1)}) {
            batch.add(f);
        }
        EXPECT_TRUE(files.append(batch));
    }
    [[nodiscard]] std::string names() const {
        std::string s;
        for (const std::uint32_t row : order) {
            s += files.name(row);
        }
        return s;
    }
};
} // namespace

TEST(SortList, everyKeyBothWaysTiesKeepTheirOrder) {
    const struct {
        int code;
        bool icons;
        const char* expected;
    } cases[] = {
        {SortBySize, false, "dabc"},
        {SortBySize + SortAscending, false, "bcad"},
        {SortByCreationDate, false, "cabd"},
        {SortByCreationDate + SortAscending, false, "dbac"},
        {SortByLastAccessDate, false, "dbca"},
        {SortByLastAccessDate + SortAscending, false, "acbd"},
        {SortByLastWriteDate, false, "dacb"},
        {SortByLastWriteDate + SortAscending, false, "bcad"},
        {SortByType + SortAscending, false, "bcad"}, // Video, Video, Archive, Unclassified
        {SortByType, false, "dabc"},
        {SortByType + SortAscending, true, "bdac"}, // icons -2, -1, 4, 9
        {SortByType, true, "cadb"},
    };
    for (const auto& c : cases) {
        Sample s;
        ASSERT_TRUE(SortOrder(s.files, s.order, c.code, c.icons));
        EXPECT_EQ(s.names(), c.expected) << "code " << c.code << " icons " << c.icons;
    }
}

TEST(SortList, aSortRefinesTheOneBefore) {
    // "c" before "b" by access date; equal sizes then keep that order, either way round.
    for (const int size : {int{SortBySize}, SortBySize + SortAscending}) {
        Sample s;
        ASSERT_TRUE(SortOrder(s.files, s.order, SortByLastAccessDate + SortAscending, false));
        ASSERT_TRUE(SortOrder(s.files, s.order, size, false));
        EXPECT_EQ(s.names(), size == SortBySize ? "dacb" : "cbad");
    }
    // The same over many ties: a sort by size after a sort by name-order key (created) keeps
    // every group of equal sizes in created order.
    FoundFiles many;
    FoundBatch batch;
    for (int i = 0; i < 5000; ++i) {
        batch.add(File("f", i % 7, 5000.0 - i, 0, 0, Video, 0));
    }
    ASSERT_TRUE(many.append(batch));
    std::vector<std::uint32_t> order(many.size());
    std::iota(order.begin(), order.end(), 0);
    ASSERT_TRUE(SortOrder(many, order, SortByCreationDate + SortAscending, false));
    ASSERT_TRUE(SortOrder(many, order, SortBySize, false));
    for (std::size_t i = 1; i < order.size(); ++i) {
        const FoundRow& a = many.row(order[i - 1]);
        const FoundRow& b = many.row(order[i]);
        ASSERT_TRUE(a.size > b.size || (a.size == b.size && a.created <= b.created)) << i;
    }
}

TEST(SortList, edgeCases) {
    FoundFiles none;
    std::vector<std::uint32_t> empty;
    EXPECT_TRUE(SortOrder(none, empty, SortBySize, false));
    Sample one;
    one.order = {0};
    EXPECT_TRUE(SortOrder(one.files, one.order, SortByType + SortAscending, false));
    EXPECT_EQ(one.names(), "a");
    for (int bad : {5, 127, 133, -1, 256, 128 + 7}) {
        Sample s;
        EXPECT_FALSE(SortOrder(s.files, s.order, bad, false)) << bad;
        EXPECT_EQ(s.names(), "abcd") << bad; // nothing moved
    }
    // Only the rows in the order are sorted: a row left out stays out.
    Sample part;
    part.order = {3, 1, 0};
    ASSERT_TRUE(SortOrder(part.files, part.order, SortBySize + SortAscending, false));
    EXPECT_EQ(part.names(), "bad");
}
