/*
 * Tests the treemap layout and the per-class totals over file lists built from short entry tables.
 * Fill turns each table into one batch appended to a FoundFiles, LayOutTreemap lays it out in a
 * rectangle, and CheckLayout walks the tiles in order to test every layout's invariants. It keeps
 * the latest folder tile of each depth as the frame for the next depth and checks that areas
 * follow bytes, that tiles stay inside their frames without overlapping, and that drawn plus
 * undrawn bytes match the list. The other tests name folder frames, zoom and row subsets, and
 * check TypeTotalsOf's order.
 */
#include "TreemapLayout.h"
#include "TypeClasses.h"
#include "TypeTotals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// One file to add: its folder, size in bytes and type class, which is 0 unless given.
struct Entry {
    std::string folder;
    std::int64_t size;
    std::uint8_t typeClass = 0;
};

// Each entry opens its own folder before its row is added, so consecutive entries may repeat a
// folder. An ASSERT failure here returns only from Fill, and the test goes on with an empty list.
void Fill(FoundFiles& files, const std::vector<Entry>& entries) {
    FoundBatch batch;
    std::size_t n = 0;
    for (const Entry& e : entries) {
        batch.beginFolder(e.folder);
        FoundRow r;
        r.size = e.size;
        r.typeClass = e.typeClass;
        // Names run f0, f1, f2 and so on, so no two rows share a name.
        batch.add(r, "f" + std::to_string(n++));
    }
    ASSERT_TRUE(files.append(batch));
}

// Squarified tiles are near squares; slices of one frame (each file a strip across it) are not.
struct Shape {
    // Both are sums of aspect ratios over the file tiles until CheckLayout divides them by the
    // tile count.
    double squarified = 0;
    double sliceAndDice = 0;
};

constexpr double kEps = 0.02; // the tiles are stored in float

// Each edge may cross the frame's edge by up to kEps before the tile counts as outside.
bool Inside(const TreemapTile& t, const TreemapTile& frame) {
    return t.x >= frame.x - kEps && t.y >= frame.y - kEps &&
           t.x + t.width <= frame.x + frame.width + kEps &&
           t.y + t.height <= frame.y + frame.height + kEps;
}

bool Overlap(const TreemapTile& a, const TreemapTile& b) {
    const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both extents must exceed kEps, so tiles that only touch along an edge, or meet within float
    // rounding, do not count as overlapping.
    return w > kEps && h > kEps;
}

// Checks what every layout must hold and gives the average aspect ratio of its file tiles.
Shape CheckLayout(const FoundFiles& files, const TreemapLayout& map, const TreemapRect& area,
                  const std::string& what) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        total += files.row(i).size;
    }
    Shape shape;
    // With no bytes at all, even with rows present, nothing is drawn and both averages stay 0.
    if (total == 0) {
        EXPECT_TRUE(map.tiles.empty()) << what;
        return shape;
    }
    // Area per byte: a 1200 by 800 area over 1000 bytes gives 960 square units for each byte.
    const double scale = area.width * area.height / static_cast<double>(total);
    EXPECT_FALSE(map.tiles.empty()) << what;
    EXPECT_EQ(map.tiles[0].kind, TreemapKind::Folder) << what;
    EXPECT_EQ(map.tiles[0].depth, 0) << what;
    // Tiles come in walk order with a folder before its contents, so frameAt[d] is the index of
    // the latest folder tile at depth d.
    std::vector<std::size_t> frameAt; // the frame of each depth, as the walk goes
    std::map<std::size_t, std::vector<std::size_t>> siblings; // by their frame
    std::int64_t shown = 0;
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        const TreemapTile& t = map.tiles[i];
        const std::int64_t bytes =
            t.kind == TreemapKind::File ? files.row(t.ref).size : map.folders[t.ref].bytes;
        const double want = static_cast<double>(bytes) * scale;
        // Allow half a unit or 0.1 percent, whichever is larger.
        EXPECT_NEAR(double(t.width) * t.height, want, std::max(0.5, want * 1e-3))
            << what << ": tile " << i;
        if (t.depth > 0) {
            // A depth with no folder open one level up means the tile has no frame, and the later
            // checks would index past frameAt.
            if (t.depth > frameAt.size()) {
                ADD_FAILURE() << what << ": tile " << i << " has no frame";
                return shape;
            }
            const TreemapTile& frame = map.tiles[frameAt[t.depth - 1]];
            EXPECT_TRUE(Inside(t, frame)) << what << ": tile " << i;
            siblings[frameAt[t.depth - 1]].push_back(i);
        } else {
            EXPECT_EQ(i, 0U) << what;
        }
        if (t.kind == TreemapKind::Folder) {
            // Cutting frameAt to this depth drops the frames of an earlier sibling's subtree
            // before this folder becomes the frame of depth + 1.
            frameAt.resize(t.depth);
            frameAt.push_back(i);
            // A folder adds only the bytes it does not draw; its drawn children add their own, so
            // each byte is counted once.
            shown += map.folders[t.ref].restBytes;
        } else {
            shown += bytes;
            const double w = std::max<double>(t.width, 1e-9);
            const double h = std::max<double>(t.height, 1e-9);
            // The ratio of longer to shorter side is 1 for a square and grows as the tile thins.
            shape.squarified += std::max(w / h, h / w);
            // The same file as a strip across the whole map, along its longer side.
            const double strip = want / std::max(area.width, area.height);
            const double across = std::min(area.width, area.height);
            shape.sliceAndDice += std::max(strip / across, across / strip);
        }
    }
    EXPECT_EQ(shown, total) << what << ": drawn and undrawn bytes add up to the list's";
    // Siblings sorted by x need comparing only with the later ones that begin before this tile's
    // right edge.
    for (auto& [frame, inside] : siblings) {
        std::sort(inside.begin(), inside.end(),
                  [&](std::size_t a, std::size_t b) { return map.tiles[a].x < map.tiles[b].x; });
        for (std::size_t a = 0; a < inside.size(); ++a) {
            const TreemapTile& ta = map.tiles[inside[a]];
            for (std::size_t b = a + 1;
                 b < inside.size() && map.tiles[inside[b]].x < ta.x + ta.width - kEps; ++b) {
                EXPECT_FALSE(Overlap(ta, map.tiles[inside[b]]))
                    << what << ": tiles " << inside[a] << " and " << inside[b];
            }
        }
    }
    const auto fileTiles = static_cast<double>(
        std::count_if(map.tiles.begin(), map.tiles.end(),
                      [](const TreemapTile& t) { return t.kind == TreemapKind::File; }));
    if (fileTiles > 0) {
        shape.squarified /= fileTiles;
        shape.sliceAndDice /= fileTiles;
    }
    return shape;
}

struct LayoutCase {
    const char* name;
    std::function<std::vector<Entry>()> make;
    std::size_t fileTiles;     // expected file tiles drawn
    // A fileTiles of 0 likewise leaves the tile count unchecked.
    double worstAverageAspect; // 0: not checked (too few tiles to say)
};

// A xorshift generator with a fixed seed gives the same input on every run. The folder comes from
// x and the subfolder from three further bits, so it yields up to three times `folders` leaf
// folders.
std::vector<Entry> Pareto(std::size_t count, std::size_t folders) {
    std::vector<Entry> out;
    std::uint64_t x = 88172645463325252ULL;
    for (std::size_t i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // u lies between 0 and 1 and never reaches either, so every size is at least 1e6 bytes,
        // with a long tail of large ones.
        const double u = static_cast<double>(x % 1000000 + 1) / 1000001.0;
        const auto size = static_cast<std::int64_t>(1e6 / std::pow(u, 0.8));
        out.push_back(
            {"/data/d" + std::to_string(x % folders) + "/s" + std::to_string((x >> 20) % 3), size});
    }
    return out;
}

} // namespace

// A table of inputs: each layout keeps its tiles inside their frames without overlaps, each
// area in proportion to its bytes, every byte either drawn or counted in a frame's rest, and
// (where there are tiles enough to say) near-square tiles, far from a slice-and-dice's strips.
TEST(TreemapLayout, keepsItsInvariantsOnEveryShapeOfInput) {
    const LayoutCase cases[] = {
        {"one file",
         [] {
             return std::vector<Entry>{{"/r", 100}};
         },
         1, 0},
        {"equal sizes",
         [] {
             return std::vector<Entry>(1000, Entry{"/r/x", 4096});
         },
         1000, 1.5},
        {"one huge and many tiny",
         [] {
             std::vector<Entry> e(10000, Entry{"/r", 1});
             // One file of 2^40 bytes beside 10000 one-byte files, of which only the large one is
             // drawn.
             e.push_back({"/r", std::int64_t{1} << 40});
             return e;
         },
         1, 0},
        {"a deep chain of folders",
         [] {
             std::vector<Entry> e;
             std::string folder = "/r";
             for (int d = 0; d < 300; ++d) {
                 folder += "/d" + std::to_string(d);
                 // Each level holds one file of 1 MiB, so the frames nest 300 deep.
                 e.push_back({folder, 1 << 20});
             }
             return e;
         },
         0, 0},
        {"100,000 files in 300 folders", [] { return Pareto(100000, 100); }, 0, 2.0},
        {"nothing but empty files",
         [] {
             return std::vector<Entry>(5, Entry{"/r", 0});
         },
         0, 0},
    };
    // The area is offset from the origin so the root tile must keep its x and y, not start at 0.
    const TreemapRect area{10, 20, 1200, 800};
    for (const LayoutCase& c : cases) {
        FoundFiles files;
        Fill(files, c.make());
        TreemapInput in;
        in.files = &files;
        const TreemapLayout map = LayOutTreemap(in, area);
        const Shape shape = CheckLayout(files, map, area, c.name);
        if (c.fileTiles > 0) {
            EXPECT_EQ(static_cast<std::size_t>(std::count_if(
                          map.tiles.begin(), map.tiles.end(),
                          [](const TreemapTile& t) { return t.kind == TreemapKind::File; })),
                      c.fileTiles)
                << c.name;
        }
        if (c.worstAverageAspect > 0) {
            EXPECT_LT(shape.squarified, c.worstAverageAspect) << c.name;
            // The squarified average must beat the strips' average by more than a factor of 20.
            EXPECT_LT(shape.squarified * 20, shape.sliceAndDice) << c.name;
        }
        if (!map.tiles.empty()) {
            const TreemapTile& root = map.tiles[0];
            EXPECT_NEAR(root.x, area.x, kEps) << c.name;
            EXPECT_NEAR(root.y, area.y, kEps) << c.name;
            EXPECT_NEAR(root.width, area.width, kEps) << c.name;
            EXPECT_NEAR(root.height, area.height, kEps) << c.name;
        }
    }
}

// The frames carry their folders: the root is the folder all rows share, each frame's depth one
// more than its folder's, and the tiny files of a folder are counted in its rest.
TEST(TreemapLayout, framesNameTheirFoldersAndCountWhatIsTooSmallToDraw) {
    FoundFiles files;
    std::vector<Entry> entries(10000, Entry{"/r/small", 1});
    entries.push_back({"/r/big", std::int64_t{1} << 40});
    entries.push_back({"/r/big/deeper", std::int64_t{1} << 39});
    Fill(files, entries);
    TreemapInput in;
    in.files = &files;
    // 10000 square units against about 1.65e12 bytes leaves each one-byte file far below a unit.
    const TreemapLayout map = LayOutTreemap(in, {0, 0, 100, 100});
    std::map<std::string, const TreemapTile*> frames;
    for (const TreemapTile& t : map.tiles) {
        if (t.kind == TreemapKind::Folder) {
            frames[std::string(map.folders[t.ref].path)] = &t;
        }
    }
    ASSERT_EQ(frames.count("/r"), 1U);
    EXPECT_EQ(frames["/r"]->depth, 0);
    ASSERT_EQ(frames.count("/r/big/deeper"), 1U);
    EXPECT_EQ(frames["/r/big/deeper"]->depth, 2);
    EXPECT_EQ(frames.count("/r/small"), 0U) << "a folder under a square unit is not drawn";
    const TreemapFolder& root = map.folders[map.tiles[0].ref];
    // The undrawn small folder's files are counted in the root's rest; the two large files make
    // 10002.
    EXPECT_EQ(root.restCount, 10000U);
    EXPECT_EQ(root.restBytes, 10000);
    EXPECT_EQ(root.files, 10002U);
}

// A zoom shows one folder's subtree in the whole rectangle; a subset of rows shows only them.
TEST(TreemapLayout, zoomAndRowSubsetShowOnlyWhatTheyName) {
    FoundFiles files;
    // Rows 0, 1 and 4 lie in /r/a or below it and total 450 bytes; /r/ab only shares the prefix.
    Fill(files, {{"/r/a", 300}, {"/r/a/in", 100}, {"/r/ab", 500}, {"/r/b", 700}, {"/r/a", 50}});
    TreemapInput in;
    in.files = &files;
    // The trailing slash is given, yet the root folder comes out as "/r/a".
    in.zoom = "/r/a/";
    const TreemapRect area{0, 0, 400, 300};
    TreemapLayout map = LayOutTreemap(in, area);
    std::vector<std::uint32_t> rows;
    for (const TreemapTile& t : map.tiles) {
        if (t.kind == TreemapKind::File) {
            rows.push_back(t.ref);
        }
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::uint32_t>{0, 1, 4})) << "\"/r/ab\" is not inside \"/r/a\"";
    ASSERT_FALSE(map.tiles.empty());
    EXPECT_EQ(map.folders[0].path, "/r/a");
    EXPECT_EQ(map.folders[0].bytes, 450);
    EXPECT_NEAR(map.tiles[0].width * map.tiles[0].height, 400 * 300, 1);

    // Rows 3 and 2 are /r/b with 700 bytes and /r/ab with 500, so the shared folder is /r, with
    // 1200 bytes.
    const std::vector<std::uint32_t> subset = {3, 2};
    in.zoom = {};
    in.rows = &subset;
    map = LayOutTreemap(in, area);
    ASSERT_FALSE(map.folders.empty());
    EXPECT_EQ(map.folders[0].path, "/r") << "the folder both rows share";
    EXPECT_EQ(map.folders[0].bytes, 1200);
    // A zoom that none of the listed rows lies under leaves nothing to draw.
    in.zoom = "/nowhere";
    EXPECT_TRUE(LayOutTreemap(in, area).tiles.empty());
}

// The totals of each class, largest first, and a damaged class read as unclassified.
TEST(TypeTotals, countsAndAddsUpEachClassLargestFirst) {
    FoundFiles files;
    // Class 200 is counted as Unclassified, which then holds 7 + 30 = 37 bytes in 2 files.
    Fill(files, {{"/r", 10, Video},
                 {"/r", 5, Archive},
                 {"/r", 20, Video},
                 {"/r", 40, Document},
                 {"/r", 7, 200},
                 {"/r", 30, Unclassified}});
    const std::vector<TypeTotal> totals = TypeTotalsOf(files);
    ASSERT_EQ(totals.size(), 4U);
    // Classes run by bytes, largest first.
    const std::uint8_t order[] = {Document, Unclassified, Video, Archive};
    const std::int64_t bytes[] = {40, 37, 30, 5};
    const std::uint64_t counts[] = {1, 2, 2, 1};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(totals[k].typeClass, order[k]) << k;
        EXPECT_EQ(totals[k].bytes, bytes[k]) << k;
        EXPECT_EQ(totals[k].count, counts[k]) << k;
    }
    // Only rows 1 and 0 are counted: Archive with 5 bytes and Video with 10, Video first.
    const std::vector<std::uint32_t> rows = {1, 0};
    const std::vector<TypeTotal> some = TypeTotalsOf(files, &rows);
    ASSERT_EQ(some.size(), 2U);
    EXPECT_EQ(some[0].typeClass, Video);
    EXPECT_EQ(some[1].typeClass, Archive);
}
