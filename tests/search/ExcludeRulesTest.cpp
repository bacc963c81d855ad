#include "ExcludeRules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// What fd's --exclude leaves out, rule by rule: a name at any depth, a path tied to the root,
// wildcards that stop at "/", "**" across folders, classes, alternatives, folders-only rules.
TEST(ExcludeRules, matchNamesAndPathsAsFdDoes) {
    struct Case {
        const char* pattern;
        const char* folder; // below the root
        const char* name;
        bool isFolder;
        bool excluded;
    };
    const Case cases[] = {
        {"cache", "", "cache", true, true},
        {"cache", "a/b", "cache", true, true},
        {"cache", "a/b", "cache", false, true}, // files too, as fd
        {"cache", "cache", "x", true, false},   // the folder's entries are never met: not needed
        {"cache", "a", "Cache", true, false},   // case counts
        {"cache/", "a", "cache", true, true},
        {"cache/", "a", "cache", false, false}, // a trailing "/": folders only
        {"a/b", "a", "b", true, true},
        {"a/b", "x/a", "b", true, false}, // a "/" ties the pattern to the root
        {"/b", "", "b", true, true},
        {"/b", "a", "b", true, false},
        {"*.iso", "a", "x.iso", false, true},
        {"*.iso", "a", "x.iso.part", false, false},
        {"a/*", "a", "anything", true, true},
        {"a/*", "a/b", "c", true, false}, // "*" does not cross "/"
        {"*/b", "a", "b", true, true},
        {"*/b", "x/a", "b", true, false},
        {"a/**", "a/b", "c", false, true},
        {"a/**", "", "a", true, false}, // what is inside a, not a itself
        {"**/b", "x/y", "b", true, true},
        {"**/b", "", "b", true, true},
        {"a/**/c", "a", "c", true, true},
        {"a/**/c", "a/x/y", "c", true, true},
        {"a/**/c", "b/x", "c", true, false},
        {"**", "q", "anything", false, true},
        {"a**", "x", "abc", true, true}, // "**" inside a name is "*"
        {"b?", "", "bb", true, true},
        {"b?", "", "b", true, false},
        {"?", "", "é", true, true},         // one character, not one byte
        {"?", "", "\xE9", true, true},      // a byte that is no UTF-8 is a character of its own
        {"??", "", "\xC0\xAF", true, true}, // so is each byte of an overlong form
        {"[ab]", "", "b", true, true},
        {"[!a]", "", "a", true, false},
        {"[^a]", "", "c", true, true},
        {"[a-c]x", "", "bx", true, true},
        {"[a-c]x", "", "dx", true, false},
        {"[]]", "", "]", true, true},
        {"[ab", "", "[ab", true, true}, // an unclosed class is literal
        {"{node_modules,.git}", "p", ".git", true, true},
        {"{node_modules,.git}", "p", "node_modules", true, true},
        {"{node_modules,.git}", "p", "git", true, false},
        {"x{a,b{c,d}}", "", "xbd", true, true},
        {"c\\*", "", "c*", true, true},
        {"c\\*", "", "cx", true, false},
        {"Видео", "a", "Видео", true, true},
        {"", "", "a", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExcludeRules({c.pattern}).excludes(c.folder, c.name, c.isFolder), c.excluded)
            << c.pattern << " on " << c.folder << "/" << c.name;
    }
    EXPECT_TRUE(ExcludeRules(std::vector<std::string>{}).empty());
    EXPECT_TRUE(ExcludeRules({"nothing", "cache"}).excludes("a", "cache", true));
}

// The window's list: a full path becomes a pattern tied to the root when it lies below it;
// a picked path is stored escaped and still found below a root with glob characters.
TEST(ExcludeRules, fullPathsOfTheWindowsListBecomeRootPatterns) {
    EXPECT_EQ(ExcludesForRoot(
                  {"/home/u/cache", "/elsewhere/x", "node_modules", "", "/home/u", "/home/u/tmp/"},
                  "/home/u/"),
              (std::vector<std::string>{"/cache", "node_modules", "/tmp/"}));
    EXPECT_EQ(ExcludesForRoot({"/srv/data"}, "/"), (std::vector<std::string>{"/srv/data"}));
    EXPECT_EQ(GlobEscaped("/m/[x]*{y}?\\"), "/m/\\[x\\]\\*\\{y\\}\\?\\\\");
    EXPECT_EQ(ExcludesForRoot({GlobEscaped("/m/[x]/sub")}, "/m/[x]"),
              (std::vector<std::string>{"/sub"}));
    EXPECT_TRUE(ExcludeRules(ExcludesForRoot({GlobEscaped("/m/[x]/s*b")}, "/m/[x]"))
                    .excludes("", "s*b", true));
}
