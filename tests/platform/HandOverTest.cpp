// The hand-over message of a second start: its bytes, and what the running window makes of them.

#include "HandOver.h"

#include <gtest/gtest.h>

namespace {

// Checks the hand-over message that a second start sends to the running window. EncodeHandOver
// frames a working folder and an argument list as a four-byte length header followed by NUL-ended
// fields. DecodeHandOver turns wire bytes back into a message, or into nothing when the bytes are
// refused. HandOverFolder and HandOverListFile then decide what a decoded message does. The first
// test drives one table of wire strings through decoding and HandOverFolder, and Framed builds
// malformed frames the encoder would not produce. The last two tests cover the --open list switch
// and what the encoder refuses to carry.
enum class Outcome { Dropped, Unchanged, Sets };

// One row of the table; pathBox is read only when outcome is Sets, so Dropped and Unchanged rows
// leave it at its empty default.
struct Case {
    const char* name;
    std::string wire;
    Outcome outcome;
    std::string pathBox = {};
};

// Builds the wire bytes through the real encoder, so rows made this way differ only in their
// fields; an input the encoder refuses comes back as an empty string, which decodes as Dropped.
std::string Wire(const std::string& folder, std::vector<std::string> arguments) {
    return EncodeHandOver({folder, std::move(arguments)});
}

// A header announcing `length`, then `body` as it is.
std::string Framed(std::size_t length, const std::string& body) {
    // The header is built by hand so that a row can announce a length that differs from its body
    // or passes the limit.
    std::string wire;
    // Four bytes, most significant first: a length of 300 gives 00 00 01 2C, and any bits above
    // the lowest 32 are not written.
    for (int shift = 24; shift >= 0; shift -= 8) {
        wire.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    return wire + body;
}

// The header announces exactly the body's size, so only the body's content decides the outcome.
std::string Framed(const std::string& body) {
    return Framed(body.size(), body);
}

// Sender's working folder for most rows; relative folders in the arguments resolve against it.
const std::string Home = "/home/u";

// The folder that makes a message from Home with "/path" exactly `size` bytes long.
std::string FolderForBodySize(std::size_t size) {
    // Counts every body byte except the folder text: the 21-byte tag, Home's 7 bytes, the 5 bytes
    // of "/path", an end byte after each of them, and the folder's own end byte, 37 in all.
    const std::size_t fixed = std::string("brontelix-hand-over-1").size() + 1 + Home.size() + 1 +
                              std::string("/path").size() + 1 + 1;
    // The leading "/" keeps the folder absolute and takes one byte, hence the extra minus one:
    // size 100 gives "/" plus 62 letters, a 63-byte folder, and 37 + 63 = 100.
    return "/" + std::string(size - fixed - 1, 'a');
}

} // namespace

// The folder after "/path" comes through as given when absolute: blanks, "." segments and a
// trailing slash stay, and several arguments after the switch are joined with one blank. Relative
// folders are resolved by name against the working folder and stop at "/".
TEST(HandOver, whatAMessageDoesToThePathBox) {
    using namespace std::string_literals;
    // The size rows pin the limit exactly: a body of HandOverMaxBody bytes is accepted, one byte
    // more is dropped even though its header tells the truth, and a header announcing 0xFFFFFFFF
    // with no body is dropped. A working folder that does not start with "/" drops the whole
    // message, while an empty one only blocks relative folders.
    const std::vector<Case> cases = {
        // The switch and one folder.
        {"quoted folder with blanks", Wire(Home, {"/path", "/srv/My Data"}), Outcome::Sets,
         "/srv/My Data"},
        {"unquoted folder split by the shell", Wire(Home, {"/path", "/srv/My", "Data"}),
         Outcome::Sets, "/srv/My Data"},
        {"folder kept as given", Wire(Home, {"/path", "/srv/./data/"}), Outcome::Sets,
         "/srv/./data/"},
        {"root", Wire(Home, {"/path", "/"}), Outcome::Sets, "/"},
        {"switch alone", Wire(Home, {"/path"}), Outcome::Sets, ""},
        {"empty folder", Wire(Home, {"/path", ""}), Outcome::Sets, ""},
        {"non-ASCII", Wire(Home, {"/path", "/home/u/Видео и фото"}), Outcome::Sets,
         "/home/u/Видео и фото"},
        {"beyond the BMP", Wire(Home, {"/path", "/data/😀 \xF4\x8F\xBF\xBF"}), Outcome::Sets,
         "/data/😀 \xF4\x8F\xBF\xBF"},
        // A backslash is part of the name, whatever the length.
        {"three characters", Wire(Home, {"/path", "/a\\"}), Outcome::Sets, "/a\\"},
        {"three non-ASCII characters", Wire(Home, {"/path", "/я\\"}), Outcome::Sets, "/я\\"},
        // Relative folders from the sender's working folder.
        {"relative", Wire(Home, {"/path", "Videos"}), Outcome::Sets, "/home/u/Videos"},
        {"relative with blanks, unquoted", Wire(Home, {"/path", "My", "Videos"}), Outcome::Sets,
         "/home/u/My Videos"},
        {"dot", Wire(Home, {"/path", "."}), Outcome::Sets, "/home/u"},
        {"dots resolved by name", Wire(Home, {"/path", "./a/../b/./"}), Outcome::Sets, "/home/u/b"},
        {"up past the root", Wire(Home, {"/path", "../../../x"}), Outcome::Sets, "/x"},
        {"up to the root", Wire(Home, {"/path", "../.."}), Outcome::Sets, "/"},
        {"from the root", Wire("/", {"/path", "srv"}), Outcome::Sets, "/srv"},
        {"relative, working folder unknown", Wire("", {"/path", "Videos"}), Outcome::Unchanged},
        {"absolute, working folder unknown", Wire("", {"/path", "/srv"}), Outcome::Sets, "/srv"},
        // Anything but the switch first leaves the box alone (the window still comes forward).
        {"no arguments", Wire(Home, {}), Outcome::Unchanged},
        {"switch in capitals", Wire(Home, {"/PATH", "/srv"}), Outcome::Unchanged},
        {"longer switch", Wire(Home, {"/pathx", "/srv"}), Outcome::Unchanged},
        {"switch glued to the folder", Wire(Home, {"/path/srv"}), Outcome::Unchanged},
        {"dash switch", Wire(Home, {"-path", "/srv"}), Outcome::Unchanged},
        {"reset", Wire(Home, {"/reset"}), Outcome::Unchanged},
        {"folder alone", Wire(Home, {"/srv"}), Outcome::Unchanged},
        {"switch second", Wire(Home, {"x", "/path", "/srv"}), Outcome::Unchanged},
        // Names that are not UTF-8 are names all the same: their bytes go through unchanged, and
        // a byte that would spell "/" in an overlong form is no slash.
        {"invalid byte", Wire(Home, {"/path", "/srv/\xFF"}), Outcome::Sets, "/srv/\xFF"},
        {"overlong slash",
         Wire(Home, {"/path", "\xC0\xAF"
                              "srv"}),
         Outcome::Sets,
         "/home/u/\xC0\xAF"
         "srv"},
        {"surrogate", Wire(Home, {"/path", "/srv/\xED\xA0\x80"}), Outcome::Sets,
         "/srv/\xED\xA0\x80"},
        {"cut sequence", Wire(Home, {"/path", "/srv/\xE2\x82"}), Outcome::Sets, "/srv/\xE2\x82"},
        {"working folder", Wire("/home/\xFF", {"/path", "x"}), Outcome::Sets, "/home/\xFF/x"},
        // Size.
        {"largest body", Wire(Home, {"/path", FolderForBodySize(HandOverMaxBody)}), Outcome::Sets,
         FolderForBodySize(HandOverMaxBody)},
        {"body one byte over",
         Framed("brontelix-hand-over-1\0"s + Home + "\0/path\0"s +
                FolderForBodySize(HandOverMaxBody + 1) + '\0'),
         Outcome::Dropped},
        {"header over the limit, nothing after it", Framed(0xFFFFFFFF, ""), Outcome::Dropped},
        // Framing.
        {"nothing", "", Outcome::Dropped},
        {"header cut", "\0\0\0"s, Outcome::Dropped},
        {"body shorter than announced", Wire(Home, {"/path", "/srv"}).substr(0, 20),
         Outcome::Dropped},
        {"bytes after the body", Wire(Home, {"/path", "/srv"}) + "x", Outcome::Dropped},
        {"empty body", Framed(""), Outcome::Dropped},
        {"the form itself", Framed("brontelix-hand-over-1\0/\0/path\0/\0"s), Outcome::Sets, "/"},
        {"last field unended", Framed("brontelix-hand-over-1\0/\0/path\0/"s), Outcome::Dropped},
        {"no working folder", Framed("brontelix-hand-over-1\0"s), Outcome::Dropped},
        {"other format version", Framed("brontelix-hand-over-2\0/\0/path\0/\0"s), Outcome::Dropped},
        {"no tag", Framed("/\0/path\0/\0"s), Outcome::Dropped},
        {"relative working folder", Wire("home/u", {"/path", "x"}), Outcome::Dropped},
    };
    // Every row runs the same two steps, decoding and then HandOverFolder, so a Dropped row checks
    // nothing beyond the decoding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = DecodeHandOver(c.wire);
        // Dropped means the framing or the fields were refused before any argument was looked at.
        if (c.outcome == Outcome::Dropped) {
            EXPECT_FALSE(message.has_value());
            continue;
        }
        // A failed ASSERT ends the whole test, not just this row, because the dereference below
        // needs a value.
        ASSERT_TRUE(message.has_value());
        const auto folder = HandOverFolder(*message);
        // Unchanged: the message decoded, but its arguments name no folder, so the box keeps its
        // text.
        if (c.outcome == Outcome::Unchanged) {
            EXPECT_FALSE(folder.has_value());
        } else {
            // Comparing the optional with a string also fails when the optional is empty.
            EXPECT_EQ(folder, c.pathBox);
        }
    }
}

// --open takes exactly one nonempty file name as the first argument and resolves it like a folder:
// absolute names as given, relative ones by name against the working folder, and nothing when a
// relative name meets an unknown working folder.
TEST(HandOver, whichListAMessageOpens) {
    struct ListCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string workingFolder;
        std::optional<std::string> list;
    };
    // Two names, an empty name, another switch, or --open in second place all yield no list.
    const std::vector<ListCase> cases = {
        {"absolute", {"--open", "/srv/list.json"}, Home, "/srv/list.json"},
        {"relative", {"--open", "lists/a.json"}, Home, "/home/u/lists/a.json"},
        {"dots resolved by name", {"--open", "./x/../a.json"}, Home, "/home/u/a.json"},
        {"blanks kept", {"--open", "/srv/my list.json"}, Home, "/srv/my list.json"},
        {"relative, working folder unknown", {"--open", "a.json"}, "", std::nullopt},
        {"absolute, working folder unknown", {"--open", "/a.json"}, "", "/a.json"},
        {"switch alone", {"--open"}, Home, std::nullopt},
        {"empty name", {"--open", ""}, Home, std::nullopt},
        {"two files", {"--open", "/a.json", "/b.json"}, Home, std::nullopt},
        {"other switch", {"/path", "/srv"}, Home, std::nullopt},
        {"switch second", {"/srv", "--open", "/a.json"}, Home, std::nullopt},
        {"no arguments", {}, Home, std::nullopt},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row encodes a message the decoder accepts, so a failure here points at
        // HandOverListFile rather than at the framing.
        const auto message = DecodeHandOver(Wire(c.workingFolder, c.arguments));
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(HandOverListFile(*message), c.list);
        // A list never also sets the path box, nor a folder a list.
        if (c.list) {
            // The check runs only when a list was found; rows without a list are not asked about
            // the folder here.
            EXPECT_FALSE(HandOverFolder(*message).has_value());
        }
    }
}

TEST(HandOver, encodingKeepsEveryArgumentAndRefusesWhatItCannotCarry) {
    using namespace std::string_literals;
    // The arguments include an empty one, one with a blank and one with non-ASCII text, to show
    // that none is lost, split or merged.
    const HandOverMessage message{"/home/u", {"/path", "", "a b", "Видео"}};
    const std::string wire = EncodeHandOver(message);
    // Decoding the encoder's output gives back an equal message.
    EXPECT_EQ(DecodeHandOver(wire), message);
    // The header announces exactly the bytes that follow it.
    EXPECT_EQ(HandOverBodyLength(wire.substr(0, HandOverHeaderSize)),
              wire.size() - HandOverHeaderSize);

    // A NUL inside an argument or the working folder would read as a field end, so the encoder
    // returns an empty string instead.
    EXPECT_TRUE(EncodeHandOver({"/home/u", {"/path", "a\0b"s}}).empty());
    EXPECT_TRUE(EncodeHandOver({"/ho\0me"s, {}}).empty());
    // One argument of HandOverMaxBody bytes already passes the limit once the tag, the folder and
    // the end bytes are added.
    EXPECT_TRUE(EncodeHandOver({"/home/u", {"/path", std::string(HandOverMaxBody, 'a')}}).empty());
    // Many empty arguments count too: each takes its end byte.
    EXPECT_TRUE(EncodeHandOver({"/home/u", std::vector<std::string>(HandOverMaxBody, "")}).empty());
}
