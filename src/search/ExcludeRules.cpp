/*
 * Compiles exclude patterns into rules once, then answers for each walked entry whether any rule
 * matches it, without allocating. The constructor strips a trailing "/" (folders only) and a
 * leading "/", spells out brace alternatives with ExpandBraces, and splits path patterns into
 * segments. excludes sends name rules to MatchSegment and path rules to MatchPath, which steps a
 * PathCursor over the entry's folder and name and calls MatchSegment on each segment. MatchClass
 * handles "[...]", and TakeChar steps over whole UTF-8 characters. ExcludesForRoot turns absolute
 * folders and plain patterns into patterns anchored at one search root.
 */
#include "ExcludeRules.h"

#include "PathParts.h"
#include "Utf8.h"

#include <cstdint>
#include <cstdlib>

namespace {
// One character from `s` at `at` (a UTF-8 sequence, or a lone byte where the text is not
// UTF-8), and `at` moved past it.
std::uint32_t TakeChar(std::string_view s, std::size_t& at) {
    // `at` must be below `s.size()`, because `rest.front()` needs a byte; callers check this
    // before each call.
    const std::string_view rest = s.substr(at);
    const std::size_t length = Utf8SequenceLength(rest);
    // A length of 0 takes a single byte, so malformed text still advances and is compared byte by
    // byte.
    if (length == 0) {
        ++at;
        return static_cast<unsigned char>(rest.front());
    }
    at += length;
    return DecodeUtf8Sequence(rest, length);
}

// The class `[...]` that starts at `p` in `pattern`: false when it is not closed (the "[" is
// then a literal); else `end` is past its "]" and `matched` tells whether `c` is in it.
bool MatchClass(std::string_view pattern, std::size_t p, std::uint32_t c, std::size_t& end,
                bool& matched) {
    std::size_t at = p + 1;
    const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
    if (negated) {
        ++at;
    }
    bool in = false;
    bool first = true;
    // The first member may be "]" because the closing test is skipped on the first pass: "[]a]" is
    // the class of "]" and "a".
    while (at < pattern.size() && (first || pattern[at] != ']')) {
        first = false;
        if (pattern[at] == '\\' && at + 1 < pattern.size()) {
            ++at;
        }
        const std::uint32_t low = TakeChar(pattern, at);
        std::uint32_t high = low;
        // A range needs a character after "-" that is not "]". With c = 'b', "[a-c]" takes low 'a'
        // and high 'c' and matches, while "[a-]" reads "-" as a member on the next pass.
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            ++at;
            if (pattern[at] == '\\' && at + 1 < pattern.size()) {
                ++at;
            }
            high = TakeChar(pattern, at);
        }
        in = in || (low <= c && c <= high);
    }
    // Running off the end means no closing "]", and the caller then compares the "[" as a literal
    // character.
    if (at >= pattern.size()) {
        return false;
    }
    end = at + 1;
    // Example: "[^0-9]" with c = '5' gives in true and negated true, so matched is false.
    matched = in != negated;
    return true;
}

// One path segment (no "/") against one glob segment. Backtracks only to the last "*", which
// is enough where "*" cannot cross a separator: linear in practice, and allocates nothing.
bool MatchSegment(std::string_view pattern, std::string_view text) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t p = 0;
    std::size_t t = 0;
    // starP is the pattern position after the last run of "*", and starT is where that "*" is
    // assumed to end in the text; kNone means a mismatch is final.
    std::size_t starP = kNone;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            if (pattern[p] == '*') {
                // Consecutive stars act as one, so "**" inside a name pattern is the same as "*".
                while (p < pattern.size() && pattern[p] == '*') {
                    ++p;
                }
                starP = p;
                starT = t;
                continue;
            }
            std::size_t nextT = t;
            const std::uint32_t c = TakeChar(text, nextT);
            std::size_t nextP = p;
            bool ok = false;
            if (pattern[p] == '?') {
                ok = true;
                nextP = p + 1;
            } else if (pattern[p] != '[' || !MatchClass(pattern, p, c, nextP, ok)) {
                if (pattern[p] == '\\' && p + 1 < pattern.size()) {
                    ++nextP;
                }
                ok = TakeChar(pattern, nextP) == c;
            }
            if (ok) {
                p = nextP;
                t = nextT;
                continue;
            }
        }
        // Trace "*.c" against "a.c": "*" sets starP 1 and starT 0, "." fails on "a", starT moves
        // to 1, and the retry matches ".c" with p ending at 3.
        if (starP == kNone) {
            return false;
        }
        (void)TakeChar(text, starT); // the last "*" takes one character more
        p = starP;
        t = starT;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The path `folder` + "/" + `name` a segment at a time, without joining them.
struct PathCursor {
    std::string_view folder;
    std::string_view name;
    bool nameLeft = true;

    // Example: folder "src/lib" and name "x.c" yield "src", "lib", "x.c", then false; an empty
    // folder (the root) yields only the name.
    bool next(std::string_view& segment) {
        if (!folder.empty()) {
            const std::size_t slash = folder.find('/');
            segment = folder.substr(0, slash);
            folder =
                slash == std::string_view::npos ? std::string_view() : folder.substr(slash + 1);
            return true;
        }
        if (nameLeft) {
            nameLeft = false;
            segment = name;
            return true;
        }
        return false;
    }
};

// `path` is taken by value, so each "**" attempt resumes from its own copy; once every segment is
// used, the match holds only if no path segment is left.
bool MatchPath(const std::vector<std::string>& segments, std::size_t at, PathCursor path) {
    if (at == segments.size()) {
        std::string_view rest;
        return !path.next(rest);
    }
    if (segments[at] == "**") {
        if (at + 1 == segments.size()) {
            return true;
        }
        // Any number of folders, tried from none up; a loop, not a recursion, for deep paths.
        std::string_view skipped;
        do {
            if (MatchPath(segments, at + 1, path)) {
                return true;
            }
        } while (path.next(skipped));
        return false;
    }
    std::string_view segment;
    return path.next(segment) && MatchSegment(segments[at], segment) &&
           MatchPath(segments, at + 1, path);
}

// `{a,b}` alternatives spelt out ("x{a,b}y" gives "xay" and "xby"), nested ones too; a "{"
// without its "}" stays as it is. At most kMaxAlternatives results, against patterns that
// would multiply without end.
constexpr std::size_t kMaxAlternatives = 1024;

void ExpandBraces(const std::string& pattern, std::vector<std::string>& out) {
    std::size_t open = std::string::npos;
    std::size_t close = std::string::npos;
    std::vector<std::size_t> commas;
    int depth = 0;
    // Only the first top-level group is split, with commas recorded at depth 1, and recursion
    // expands the rest: "a{b,{c,d}}e" gives "abe" and "a{c,d}e", then "ace" and "ade".
    for (std::size_t i = 0; i < pattern.size() && close == std::string::npos; ++i) {
        const char c = pattern[i];
        // A "\" skips the next character, so an escaped brace or comma never opens, closes or
        // splits a group.
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            if (depth++ == 0) {
                open = i;
                commas.clear();
            }
        } else if (c == '}' && depth > 0) {
            if (--depth == 0) {
                close = i;
            }
        } else if (c == ',' && depth == 1) {
            commas.push_back(i);
        }
    }
    if (close == std::string::npos) {
        // A pattern without a complete group is a finished result; past kMaxAlternatives, results
        // are dropped.
        if (out.size() < kMaxAlternatives) {
            out.push_back(pattern);
        }
        return;
    }
    const std::string head = pattern.substr(0, open);
    const std::string tail = pattern.substr(close + 1);
    std::size_t from = open + 1;
    // The closing "}" serves as the last separator, so each alternative is the text between
    // consecutive separators.
    commas.push_back(close);
    for (std::size_t comma : commas) {
        ExpandBraces(head + pattern.substr(from, comma - from) + tail, out);
        from = comma + 1;
    }
}
} // namespace

ExcludeRules::ExcludeRules(const std::vector<std::string>& patterns) {
    for (const std::string& text : patterns) {
        std::string_view pattern = text;
        Rule rule;
        // A lone "/" is not folders-only; it becomes empty below and is skipped.
        if (pattern.size() > 1 && pattern.back() == '/') {
            rule.foldersOnly = true;
            pattern.remove_suffix(1);
        }
        // A "/" anywhere but at the end ties the pattern to the root; a leading one does
        // nothing else.
        rule.pathRule = pattern.find('/') != std::string_view::npos;
        if (!pattern.empty() && pattern.front() == '/') {
            pattern.remove_prefix(1);
        }
        if (pattern.empty()) {
            continue;
        }
        std::vector<std::string> alternatives;
        ExpandBraces(std::string(pattern), alternatives);
        for (const std::string& alternative : alternatives) {
            Rule r = rule;
            if (!r.pathRule) {
                r.segments.push_back(alternative);
            } else {
                std::string_view rest = alternative;
                while (!rest.empty()) {
                    const std::size_t slash = rest.find('/');
                    // Empty pieces from "//" are skipped, so "a//b" gives the segments "a" and
                    // "b".
                    if (slash != 0) {
                        r.segments.emplace_back(rest.substr(0, slash));
                    }
                    rest = slash == std::string_view::npos ? std::string_view()
                                                           : rest.substr(slash + 1);
                }
                // "a/**" is what is inside a, not a itself.
                if (r.segments.size() > 1 && r.segments.back() == "**") {
                    r.segments.emplace_back("*");
                }
            }
            if (!r.segments.empty()) {
                m_rules.push_back(std::move(r));
            }
        }
    }
}

bool ExcludeRules::excludes(std::string_view folderBelowRoot, std::string_view name,
                            bool isFolder) const {
    // Any matching rule excludes the entry, so rule order does not change the answer.
    for (const Rule& rule : m_rules) {
        if (rule.foldersOnly && !isFolder) {
            continue;
        }
        if (rule.pathRule ? MatchPath(rule.segments, 0, PathCursor{folderBelowRoot, name})
                          : MatchSegment(rule.segments.front(), name)) {
            return true;
        }
    }
    return false;
}

std::string NormalizedRoot(std::string root) {
    if (root.empty()) {
        return "/";
    }
    // Example: "/home/u//" becomes "/home/u" and "///" becomes "/"; stopping at one byte keeps the
    // filesystem root.
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    return root;
}

std::string GlobEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Example: "a[1]" becomes "a\[1\]"; "/" and "," are left unchanged.
        if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ']' || c == '{' || c == '}') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

std::vector<std::string> ExcludesForRoot(const std::vector<std::string>& entries,
                                         const std::string& root) {
    // The bases are the root as given, its resolved form when RealPath yields one, and the escaped
    // form of each, so an entry spelt in any of these ways is recognised.
    std::vector<std::string> bases{NormalizedRoot(root)};
    if (auto real = RealPath(bases.front())) {
        bases.push_back(std::move(*real));
    }
    // `n` is fixed first so that the escaped copies appended here are not escaped again.
    for (std::size_t i = 0, n = bases.size(); i < n; ++i) {
        bases.push_back(GlobEscaped(bases[i])); // a picked folder's path is stored escaped
    }
    std::vector<std::string> patterns;
    for (const std::string& entry : entries) {
        if (entry.empty() || entry.front() != '/') {
            if (!entry.empty()) {
                patterns.push_back(entry);
            }
            continue;
        }
        const bool foldersOnly = entry.size() > 1 && entry.back() == '/';
        const std::string folder = NormalizedRoot(entry);
        for (const std::string& base : bases) {
            std::string below;
            if (base == "/") {
                below = folder.substr(1);
            } else if (folder.size() > base.size() && folder.starts_with(base) &&
                       folder[base.size()] == '/') {
                below = folder.substr(base.size() + 1);
            }
            // The "/" boundary test keeps "/home/user2" from counting as below "/home/u". An entry
            // equal to the root, or outside every base, stays empty and is dropped. Example: root
            // "/home/u" with "/home/u/build/" gives "/build/".
            if (!below.empty()) {
                patterns.push_back("/" + below + (foldersOnly ? "/" : ""));
                break;
            }
        }
    }
    return patterns;
}
