#include "TypeExtensions.h"
#include "UnitFileInfo.h"

#include <gtest/gtest.h>

TEST(TypeClassOf, followsTheFirstOccurrenceRule) {
    struct Case {
        const char* name;
        int expected;
    } cases[] = {
        {"movie.MKV", Video}, // lower-cased first
        {"song.mp2", Audio},  // ".mp2" first occurs inside ".mp2v" in the video list
        {"logo.cdr", Audio},  // also in VectorImage: the lower index wins
        {"kernel.dll", DataFile},
        {"page.htm", Unclassified},   // only inside ".html"
        {"slides.ppt", Unclassified}, // the documents list has ".ptt"
        {"slides.ptt", Document},
        {"backup.gzi", Unclassified}, // after ".gzip" in the same list
        {"unit.cp", Unclassified},    // after ".cpp"
        {"archive.tar.gz", Archive},  // by ".gz", the part after the last dot
        {"Makefile", Unclassified},
        {"notes.", Unclassified},
        {"main.c", SourceCode},
        {"main.h", SourceCode},
        {"x.d", SourceCode},
        {"x.b", SourceCode},
        {"x.cc", SourceCode},
        {"x.eta", Eta},
        {"x.ETA", Eta},
        {"setup.$$$", Temporary},
        {"a.db-", DataFile},
        {"disc.iso", DiscImage},
        {"clip.mp4", Video},
        {"clip.mp4v", Video},
        {"x.3d2", Model3D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypeClassOf(ExtensionOf(c.name)), c.expected) << c.name;
    }
    EXPECT_EQ(TypeClassOf(""), Unclassified);
}

TEST(TypeExtensions, keepsTheListsVerbatim) {
    ASSERT_EQ(TypeExtensions.size(), 17u);
    EXPECT_EQ(TypeExtensions[3], ".eps .cdr ");
    EXPECT_EQ(TypeExtensions[15], ".b .bbc .c .cc .ci .cpp .cp .cc .cxx .d .h .hh .hpp .pas ");
    EXPECT_EQ(TypeExtensions[16], ".eta ");
    for (std::string_view list : TypeExtensions) {
        EXPECT_EQ(list.back(), ' ');
        EXPECT_EQ(list.front(), '.');
        EXPECT_EQ(list.find("  "), std::string_view::npos);
    }
}

TEST(FileInfo, exeWithoutRegisteredIconGetsMinusTwo) {
    struct Case {
        const char* path;
        std::int32_t icon;
        std::int32_t expected;
    } cases[] = {
        {"/a/Setup.EXE", NoIcon, NoIconExe},
        {"/a/setup.exe.bak", NoIcon, NoIcon},
        {"/a/setup.exe", 12, 12},
        {"/a.exe/readme", NoIcon, NoIcon},
    };
    for (const Case& c : cases) {
        const FileInfo f(c.path, std::string(FileNameOf(c.path)), 1, Executable, c.icon,
                         NotAnalysed, 0, 0, 0);
        EXPECT_EQ(f.IconIndex, c.expected) << c.path;
        EXPECT_EQ(f.RiskScore, NotAnalysed);
    }
    EXPECT_EQ(FileNameOf("/x/y/z.iso"), "z.iso");
    EXPECT_EQ(FileNameOf("z.iso"), "z.iso");
}

// The fast path must agree with the plain search of the lists for every ending that occurs.
TEST(TypeClassOf, agreesWithThePlainListSearchForEveryEntry) {
    for (std::string_view list : TypeExtensions) {
        std::size_t start = 0;
        while (start < list.size()) {
            const std::size_t end = list.find(' ', start);
            const std::string entry(list.substr(start, end - start));
            const std::string ending = entry.substr(entry.find_last_of('.'));
            std::uint8_t plain = Unclassified;
            for (std::size_t i = 0; i < TypeExtensions.size(); ++i) {
                if (ExtensionInList(ending, TypeExtensions[i])) {
                    plain = static_cast<std::uint8_t>(i);
                    break;
                }
            }
            EXPECT_EQ(TypeClassOf(ending), plain) << ending;
            start = end + 1;
        }
    }
}

// A class whose every extension an earlier list already takes would be listed but never given:
// each class with a list gets at least one file by an entry of its own.
TEST(TypeClasses, everyClassWithAListIsReachedByOneOfItsEntries) {
    for (const TypeClassRow& row : kTypeClasses) {
        if (row.extensions.empty()) {
            continue;
        }
        bool reached = false;
        for (std::size_t start = 0; start < row.extensions.size() && !reached;) {
            const std::size_t end = row.extensions.find(' ', start);
            const std::string_view entry = row.extensions.substr(start, end - start);
            reached = TypeClassOf(ExtensionOf(entry)) == row.typeClass;
            start = end + 1;
        }
        EXPECT_TRUE(reached) << row.key;
    }
}
