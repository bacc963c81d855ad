/*
 * Checks that the SVG map export survives hostile file names and nests its folder frames
 * correctly, by parsing the written file with Python's xml.etree rather than by matching text.
 * ReadSvgWithPython writes a small script next to the SVG and runs it through popen. It turns the
 * script's length-prefixed output into the root size plus one Element for each <g> or <rect> that
 * carries a data-path. The fixture gives each process its own temporary folder, and both tests
 * write their export there before reading it back.
 */
#include "MapSvg.h"
#include "ExportWriters.h"
#include "MachineRecords.h"
#include "MapColours.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An element of the map as Python's XML parser reads it.
struct Element {
    std::string tag; // "g" or "rect"
    std::string path;
    std::string exactPath; // data-path-bytes decoded, else data-path's bytes
    // Set only when the element had data-path-bytes; the first test requires this exactly for
    // names that data-path cannot carry.
    bool bytesGiven = false;
    // The data-bytes attribute as text, so tests compare it with std::to_string of the expected
    // size.
    std::string bytes;
    std::string parentPath; // data-path of the <g> it sits in
    std::string title;
    std::string fill;
    std::string box; // x y width height
};

// Every <g> and <rect> that has a data-path, read by xml.etree: the file must parse as XML.
std::vector<Element> ReadSvgWithPython(const fs::path& file, std::string& rootSize) {
    // Each value is written as its byte length, a colon, then the raw bytes, so newlines, colons
    // and non-UTF-8 bytes pass through unchanged. The nine values per element come in the order of
    // Element's members. The parent handed down changes only at a <g>, so a rect's parent is its
    // nearest enclosing frame. A failed assert or an invalid base64 value makes python3 exit
    // nonzero.
    static const char* const kScript = R"(import base64, sys
import xml.etree.ElementTree as ET
ns = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == ns + 'svg', root.tag
out = sys.stdout.buffer
def field(x):
    b = x.encode('utf-8') if isinstance(x, str) else x
    out.write(b'%d:' % len(b) + b)
field(root.get('width') + 'x' + root.get('height'))
def walk(e, parent):
    for c in e:
        p = c.get('data-path')
        if p is not None:
            raw = c.get('data-path-bytes')
            exact = base64.b64decode(raw, validate=True) if raw is not None else p.encode('utf-8')
            t = c.find(ns + 'title')
            box = ' '.join(c.get(k, '') for k in ('x', 'y', 'width', 'height'))
            for x in (c.tag[len(ns):], p, exact, '1' if raw is not None else '0',
                      c.get('data-bytes'), parent, t.text if t is not None else '',
                      c.get('fill', ''), box):
                field(x)
        walk(c, p if c.tag == ns + 'g' else parent)
walk(root, '')
)";
    // The script sits inside the fixture's folder, so TearDown's remove_all also clears it.
    const fs::path script = file.string() + ".py";
    std::ofstream(script) << kScript;
    const std::string command = "python3 '" + script.string() + "' '" + file.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    // If popen failed, the loop never runs and text stays empty, which yields no elements.
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    // EXPECT rather than ASSERT, so whatever output arrived is still parsed and checked.
    EXPECT_TRUE(pipe != nullptr && ::pclose(pipe) == 0) << "python3 could not read " << file;
    fs::remove(script);
    std::vector<std::string> fields;
    // Example: "7:640x480" gives a colon at 1, a length of 7 and the field "640x480", and the next
    // field starts at 9. Because the length counts bytes, a field may itself contain ':'.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t colon = text.find(':', at);
        const std::size_t length = std::stoul(text.substr(at, colon - at));
        fields.push_back(text.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    std::vector<Element> out;
    if (fields.empty()) {
        return out;
    }
    rootSize = fields[0];
    // The bound skips a trailing partial record. With the root field plus 18 more, elements start
    // at i = 1 and i = 10.
    for (std::size_t i = 1; i + 9 <= fields.size(); i += 9) {
        out.push_back({fields[i], fields[i + 1], fields[i + 2], fields[i + 3] == "1", fields[i + 4],
                       fields[i + 5], fields[i + 6], fields[i + 7], fields[i + 8]});
    }
    return out;
}

class MapSvg : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid in the name keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("brontelix-map-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

struct Hostile {
    const char* what;
    std::string folder;
    std::string name;
    // When true, the test expects data-path-bytes to be present and a U+FFFD in data-path.
    bool notExact; // data-path cannot carry it exactly
};

} // namespace

// Names that could break the markup or the reader, each read back by a real XML parser: the
// exact bytes come back (from data-path, or from data-path-bytes where data-path had to replace
// something, and only then), with the size, the folder frame around it and a title.
TEST_F(MapSvg, hostileNamesReadBackExactlyWithAnXmlParser) {
    const Hostile cases[] = {
        {"markup characters", "/m", "q\"'<&>.txt", false},
        {"the end of a CDATA section", "/m", "]]>x", false},
        {"line feed, tab and carriage return", "/m", "new\nline\ttab\rcr", false},
        {"bytes that are not UTF-8", "/m", "\xFF\xFE.bin", true},
        {"a control character XML forbids", "/m", "bell\x07x", true},
        {"U+FFFE, not a character in XML", "/m", "\xEF\xBF\xBE.dat", true},
        {"a valid name beside a broken folder", "/m/f\x80", "caf\xC3\xA9.mkv", true},
        {"a folder with markup", "/m/a&b <c>", "plain.iso", false},
    };
    FoundBatch batch;
    std::int64_t size = 1000;
    // Keyed by folder + "/" + name, the exact bytes, so a rect whose decoded bytes differ finds no
    // entry. Erasing each match makes a second rect with the same path fail.
    std::map<std::string, std::pair<const Hostile*, std::int64_t>> want; // by exact path
    for (const Hostile& c : cases) {
        batch.beginFolder(c.folder);
        FoundRow r;
        r.size = size;
        r.typeClass = Video;
        batch.add(r, c.name);
        want[c.folder + "/" + c.name] = {&c, size};
        size += 100;
    }
    FoundFiles files;
    ASSERT_TRUE(files.append(batch));
    ExportInput in;
    in.files = &files;
    // The search root also contains markup characters, so the writer must escape it wherever it
    // appears.
    in.searchRoot = "/m <&>";
    in.mapWidth = 640;
    in.mapHeight = 480;
    ASSERT_TRUE(
        WriteExport((dir / "map").string(), ExportFormat::Svg, ExportEncoding::Utf16le, in));
    const std::string text = [&] {
        std::ifstream f(dir / "map.svg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }();
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << "UTF-8 always";
    // Any byte below 0x20 other than a newline fails, so tabs and carriage returns in names must
    // not appear raw in the file.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_FALSE(u < 0x20 && c != '\n') << "a raw control character " << int(u);
    }
    std::string rootSize;
    const std::vector<Element> elements = ReadSvgWithPython(dir / "map.svg", rootSize);
    EXPECT_EQ(rootSize, "640x480");
    std::size_t rects = 0;
    for (const Element& e : elements) {
        if (e.tag != "rect") {
            continue;
        }
        ++rects;
        const auto found = want.find(e.exactPath);
        ASSERT_NE(found, want.end()) << "no file has the path " << e.exactPath;
        const Hostile& c = *found->second.first;
        SCOPED_TRACE(c.what);
        EXPECT_EQ(e.bytesGiven, c.notExact);
        if (!c.notExact) {
            EXPECT_EQ(e.path, e.exactPath);
        } else {
            EXPECT_NE(e.path.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD in its place";
        }
        EXPECT_EQ(e.bytes, std::to_string(found->second.second));
        // The frame's data-path is compared with ValidUtf8 of the folder, so a broken folder name
        // shows there in its repaired form.
        EXPECT_EQ(e.parentPath, ValidUtf8(c.folder));
        EXPECT_NE(e.title.find(e.path), std::string::npos) << "the title names the file";
        EXPECT_EQ(e.fill, MapColourOf(Video, NotAnalysed));
        want.erase(found);
    }
    // Together with the empty map below, this shows every file appears as exactly one rect.
    EXPECT_EQ(rects, std::size(cases));
    EXPECT_TRUE(want.empty());
}

// Frames nest as the folders do and carry their bytes; a scored file is coloured by its risk.
TEST_F(MapSvg, framesNestByFolderAndRiskColoursAnalysedFiles) {
    FoundBatch batch;
    const std::pair<const char*, std::uint8_t> rows[] = {
        {"/r/a", 0}, {"/r/a/deep", 10}, {"/r/b", 5}, {"/r", NotAnalysed}};
    for (const auto& [folder, risk] : rows) {
        batch.beginFolder(folder);
        FoundRow r;
        r.size = 5000;
        r.typeClass = Archive;
        r.riskScore = risk;
        batch.add(r, "f.zip");
    }
    FoundFiles files;
    ASSERT_TRUE(files.append(batch));
    ExportInput in;
    in.files = &files;
    ASSERT_TRUE(
        WriteExport((dir / "map.svg").string(), ExportFormat::Svg, ExportEncoding::Utf8, in));
    std::string rootSize;
    std::map<std::string, Element> byPath;
    for (const Element& e : ReadSvgWithPython(dir / "map.svg", rootSize)) {
        byPath[e.path] = e;
    }
    // mapWidth and mapHeight are left unset here, so the root takes the size the writer chooses by
    // default.
    EXPECT_EQ(rootSize, "1200x800") << "the default size";
    // Each frame's bytes sum everything under it: /r holds 4 × 5000 = 20000, and /r/a holds its
    // own file plus deep's, 10000. The top frame's parent is "" because the walk starts with an
    // empty parent.
    const std::map<std::string, std::pair<std::string, std::string>> frames = {
        {"/r", {"", "20000"}},
        {"/r/a", {"/r", "10000"}},
        {"/r/a/deep", {"/r/a", "5000"}},
        {"/r/b", {"/r", "5000"}}};
    for (const auto& [path, parentAndBytes] : frames) {
        ASSERT_EQ(byPath.count(path), 1U) << path;
        EXPECT_EQ(byPath[path].tag, "g") << path;
        EXPECT_EQ(byPath[path].parentPath, parentAndBytes.first) << path;
        EXPECT_EQ(byPath[path].bytes, parentAndBytes.second) << path;
    }
    for (const auto& [folder, risk] : rows) {
        const std::string path = std::string(folder) + "/f.zip";
        ASSERT_EQ(byPath.count(path), 1U) << path;
        EXPECT_EQ(byPath[path].parentPath, folder);
        EXPECT_EQ(byPath[path].fill, MapColourOf(Archive, risk)) << path;
    }
    // These comparisons make the fill checks above meaningful: different risks must give different
    // colours, and unanalysed must differ from a score of 0.
    EXPECT_NE(MapColourOf(Archive, 0), MapColourOf(Archive, 10));
    EXPECT_NE(MapColourOf(Archive, NotAnalysed), MapColourOf(Archive, 0));
}
