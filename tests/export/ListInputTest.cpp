// Lists read back: the strict reader of --print json's lines, good and bad lines, and the line
// that a message names.

#include "ListInput.h"
#include "MachineRecords.h"
#include "TypeClasses.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Tests the list reader two ways: ParseListLine on single lines, and ReadList on whole text fed
// through a pipe. The good-line cases check the path, size and host taken from a line. A round
// trip through JsonRecord checks the dates. The bad-line cases check that the line is Bad and that
// the error contains a given phrase. The last tests check that errors carry the file name and line
// number, and how filters and hosts apply across records.
const std::string kDates = R"("created":"2026-12-01T09:30:00+01:00",)"
                           R"("modified":"2026-12-02T10:00:00-05:30",)"
                           R"("accessed":"2026-12-15T08:01:02+00:00")";

// Every record needs all three date fields (the "missing a date" case is Bad), so Line appends
// them. The given fields must not end in a comma, because Line adds one before the dates.
std::string Line(const std::string& fields) {
    return "{" + fields + "," + kDates + "}";
}

// One line that must parse, with the values expected from it. An empty host means the record
// carries none.
struct GoodLine {
    const char* what;
    std::string line;
    std::string path;
    std::int64_t size;
    std::string host;
};

TEST(ListInput, goodLinesGiveTheirRecords) {
    // The largest size is 2^63 - 1, the int64 maximum, and is still accepted. When path_bytes is
    // present, the path comes from its bytes instead of the escaped text.
    const GoodLine cases[] = {
        {"plain", Line(R"("path":"/srv/a.iso","size":4700000000,"type":"disc_image","risk":null)"),
         "/srv/a.iso", 4700000000, ""},
        {"largest size", Line(R"("path":"a","size":9223372036854775807,"type":"video","risk":3)"),
         "a", 9223372036854775807, ""},
        {"escapes and a surrogate pair",
         Line(R"("path":"/x/q\"b\\t\t\n\u0001\/\ud83d\ude00","size":0,"type":"video","risk":10)"),
         "/x/q\"b\\t\t\n\x01/\xF0\x9F\x98\x80", 0, ""},
        {"path_bytes gives the exact bytes",
         Line(R"("path":"/b/n\ufffd","path_bytes":"L2Ivbv8=","size":1,"type":"video","risk":null)"),
         "/b/n\xFF", 1, ""},
        {"unknown fields of every kind are ignored",
         Line(R"("group":7,"shared_extents":[1,{"a":[true,false,null]}],"x":-1.5e3,)"
              R"("path":"/a","size":2,"type":"audio","risk":null)"),
         "/a", 2, ""},
        {"host", Line(R"("path":"/a","size":2,"type":"audio","risk":null,"host":"web-1")"), "/a", 2,
         "web-1"},
        {"spaces and a CR",
         " { \"path\" : \"/a\" , \"size\" : 2 , \"type\":\"audio\",\"risk\":null," + kDates +
             " } \r",
         "/a", 2, ""},
    };
    // ASSERT ends the test at the first line that fails to parse, since the following checks would
    // only read an unfilled record.
    for (const GoodLine& c : cases) {
        ListRecord r;
        std::string error;
        ASSERT_EQ(ParseListLine(c.line, r, error), ListLine::Record) << c.what << ": " << error;
        EXPECT_EQ(r.path, c.path) << c.what;
        EXPECT_EQ(r.fields.size, c.size) << c.what;
        EXPECT_EQ(r.host, c.host) << c.what;
    }
}

// The dates are checked by value rather than as text. The line is parsed, written back with
// JsonRecord, and parsed again, so the two offsets may differ while the instants agree.
TEST(ListInput, datesAreTheSameInstantsInLocalTime) {
    ListRecord r;
    std::string error;
    ASSERT_EQ(ParseListLine(Line(R"("path":"/a","size":2,"type":"audio","risk":4)"), r, error),
              ListLine::Record)
        << error;
    EXPECT_EQ(r.fields.riskScore, 4);
    EXPECT_EQ(TypeClassRowOf(r.fields.typeClass).key, "audio");
    // Whatever this machine's zone, its local time with its offset names the same instant.
    const FoundRow& f = r.fields;
    ListRecord back;
    // The last character of JsonRecord's output is cut off before reparsing. The test relies on
    // the rest being a line that ParseListLine accepts.
    const std::string again = JsonRecord("/a", f);
    ASSERT_EQ(ParseListLine(again.substr(0, again.size() - 1), back, error), ListLine::Record)
        << error;
    EXPECT_EQ(back.fields.created, f.created);
    EXPECT_EQ(back.fields.modified, f.modified);
    EXPECT_EQ(back.fields.accessed, f.accessed);
}

// Blank lines, lines of only spaces, a lone CR and summary objects are all Skipped rather than
// Bad.
TEST(ListInput, skipsEmptyAndSummaryLines) {
    for (const std::string& line : std::vector<std::string>{
             "", "   ", "\r", R"({"summary":{"type":"video","count":2,"bytes":1}})"}) {
        ListRecord r;
        std::string error;
        EXPECT_EQ(ParseListLine(line, r, error), ListLine::Skipped) << line << ": " << error;
    }
}

struct BadLine {
    const char* what;
    std::string line;
    const char* message; // a part of the error
};

// rest holds neither path nor size, so each case supplies the fields it needs to break. Cases that
// must break the dates are written without Line. In "bad date", only created is named in the
// expected message, although modified and accessed are bad too.
TEST(ListInput, badLinesSayWhatIsWrong) {
    const std::string rest = R"("type":"video","risk":null)";
    // The size 9223372036854775808 is one past the int64 maximum. It gets the same "not a whole
    // number" message as a fraction, not the "is -1" style used for negatives.
    const BadLine cases[] = {
        {"not JSON", "hello", "\"{\" was expected"},
        {"an array", "[1]", "\"{\" was expected"},
        {"missing path", Line(R"("size":1,)" + rest), "\"path\" is missing"},
        {"missing size", Line(R"("path":"/a",)" + rest), "\"size\" is missing"},
        {"missing a date", R"({"path":"/a","size":1,)" + rest + "}", "\"created\" is missing"},
        {"negative size", Line(R"("path":"/a","size":-1,)" + rest), "\"size\" is -1"},
        {"size over 2^63 - 1", Line(R"("path":"/a","size":9223372036854775808,)" + rest),
         "not a whole number"},
        {"size over 2^64", Line(R"("path":"/a","size":18446744073709551616,)" + rest),
         "not a whole number"},
        {"fractional size", Line(R"("path":"/a","size":1.5,)" + rest), "not a whole number"},
        {"size as a string", Line(R"("path":"/a","size":"1",)" + rest), "must be a number"},
        {"risk over 10", Line(R"("path":"/a","size":1,"type":"video","risk":11)"),
         "\"risk\" is 11"},
        {"bad escape", Line(R"("path":"/a\x","size":1,)" + rest), "bad escape \\x"},
        {"short \\u", Line(R"("path":"/a\u12","size":1,)" + rest), "bad \\u escape"},
        {"lone high surrogate", Line(R"("path":"/a\ud800","size":1,)" + rest), "lone surrogate"},
        {"high surrogate and no low one", Line(R"("path":"/a\ud800\u0041","size":1,)" + rest),
         "lone surrogate"},
        {"lone low surrogate", Line(R"("path":"/a\udc00","size":1,)" + rest), "lone surrogate"},
        {"raw control character", Line("\"path\":\"/a\tb\",\"size\":1," + rest),
         "control character"},
        {"not UTF-8", Line("\"path\":\"/a\xFF\",\"size\":1," + rest), "not UTF-8"},
        {"bad base64", Line(R"("path":"/b/n\ufffd","path_bytes":"L2Iv*v8=","size":1,)" + rest),
         "\"path_bytes\" is not base64"},
        {"base64 not a whole group", Line(R"("path":"/b","path_bytes":"L2I","size":1,)" + rest),
         "\"path_bytes\" is not base64"},
        {"path_bytes of another path",
         Line(R"("path":"/c/n\ufffd","path_bytes":"L2Ivbv8=","size":1,)" + rest),
         "is not the path"},
        {"trailing garbage", Line(R"("path":"/a","size":1,)" + rest) + " x",
         "something follows the record"},
        {"two records on a line",
         Line(R"("path":"/a","size":1,)" + rest) + Line(R"("path":"/a","size":1,)" + rest),
         "something follows the record"},
        {"not closed", R"({"path":"/a","size":1)", "\"}\" was expected"},
        {"unknown type", Line(R"("path":"/a","size":1,"type":"movie","risk":null)"),
         "unknown \"type\" \"movie\""},
        {"field given twice", Line(R"("path":"/a","path":"/b","size":1,)" + rest),
         "\"path\" is given twice"},
        {"bad date",
         R"({"path":"/a","size":1,)" + rest +
             R"(,"created":"2026-13-01T09:30:00+01:00","modified":"x","accessed":"x"})",
         "\"created\" is \"2026-13-01T09:30:00+01:00\""},
        {"path naming a folder", Line(R"("path":"/a/","size":1,)" + rest), "names no file"},
        {"empty path", Line(R"("path":"","size":1,)" + rest), "\"path\" is empty"},
        {"NUL in a path", Line(R"("path":"/a\u0000b","size":1,)" + rest), "NUL"},
        {"name over 255 bytes",
         Line("\"path\":\"/" + std::string(256, 'n') + "\",\"size\":1," + rest),
         "longer than 255 bytes"},
    };
    // EXPECT rather than ASSERT lets every case run and report, even after one fails.
    for (const BadLine& c : cases) {
        ListRecord r;
        std::string error;
        EXPECT_EQ(ParseListLine(c.line, r, error), ListLine::Bad) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// A pipe holding `text`, read as a list named "hosts.json".
ListReadResult ReadText(const std::string& text, const ListFilters& filters, FoundFiles& into) {
    // A real pipe gives ReadList an actual file descriptor to read from.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // The writer runs on its own thread because a pipe buffer is finite. Writing large text before
    // ReadList starts could block forever, so the writer and reader must run at the same time.
    // Closing the write end is what gives ReadList end of file.
    std::thread writer([&] {
        (void)!write(fds[1], text.data(), text.size());
        close(fds[1]);
    });
    ListReadResult result = ReadList(fds[0], "hosts.json", filters, into);
    // Join the writer before closing the read end, so the writer never writes into a pipe whose
    // reader is gone.
    writer.join();
    close(fds[0]);
    return result;
}

TEST(ListInput, aBadLineIsNamedByFileAndLine) {
    const std::string good = Line(R"("path":"/a","size":1,"type":"video","risk":null)") + "\n";
    FoundFiles files;
    const ListReadResult r = ReadText(good + "\n" + good + "{\"path\":1}\n" + good, {}, files);
    EXPECT_EQ(r.state, ListReadResult::State::Bad);
    EXPECT_EQ(r.error.rfind("hosts.json:4: ", 0), 0U) << r.error;
}

// Traced: /srv/a (10) is kept, because the minimum of 10 is inclusive. Both /srv/b records (20 and
// 30) are kept, so a repeated path is not merged. /srv/cache/c is dropped by the "cache" exclude,
// and /srv/small (5) falls below the minimum. That leaves 3 records totalling 60.
TEST(ListInput, keepsEachRecordsHostAndFiltersAsAWalk) {
    const std::string text =
        Line(R"("path":"/srv/a","size":10,"type":"video","risk":null,"host":"one")") + "\n" +
        Line(R"("path":"/srv/b","size":20,"type":"video","risk":null)") + "\n" +
        Line(R"("path":"/srv/b","size":30,"type":"video","risk":null,"host":"two")") + "\n" +
        Line(R"("path":"/srv/cache/c","size":40,"type":"video","risk":null,"host":"two")") + "\n" +
        Line(R"("path":"/srv/small","size":5,"type":"video","risk":null)");
    ListFilters filters;
    filters.minSizeBytes = 10;
    filters.excludes = {"cache"};
    FoundFiles files;
    const ListReadResult r = ReadText(text, filters, files);
    ASSERT_EQ(r.state, ListReadResult::State::Done) << r.error;
    EXPECT_EQ(r.records, 3U);
    EXPECT_EQ(r.totalSize, 60);
    ASSERT_EQ(files.size(), 3U);
    EXPECT_EQ(files.fullPath(0), "/srv/a");
    EXPECT_EQ(files.host(0), "one");
    EXPECT_EQ(files.fullPath(1), "/srv/b");
    EXPECT_EQ(files.host(1), ""); // a record without one keeps none
    EXPECT_EQ(files.fullPath(2), "/srv/b");
    EXPECT_EQ(files.host(2), "two");
    EXPECT_TRUE(files.hasHosts());

    // A host given in the filters fills in only records that lack one. A record's own host, such
    // as "one", still wins.
    FoundFiles named;
    filters = {};
    filters.host = "given";
    ASSERT_EQ(ReadText(text, filters, named).state, ListReadResult::State::Done);
    EXPECT_EQ(named.host(0), "one");
    EXPECT_EQ(named.host(1), "given");
}

} // namespace
