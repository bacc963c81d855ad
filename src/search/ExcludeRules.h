#pragma once
// The exclude rules of a search: which folders and files a walk leaves out. Plain data, no
// state of the walk; built once before the walk and then only read, so the walker threads
// share one set without locks.
//
// Matching contract: each entry is matched as its walk meets it, by its name and the path of
// its folder below the search root, never by a path on disk: no link is resolved and nothing
// is read from the file system. A folder that is left out is never opened, so nothing below
// it is met.

#include <string>
#include <string_view>
#include <vector>

// Folders and files left out of a walk, by glob patterns read as `fd --exclude` reads them
// (gitignore style): a pattern without "/" matches an entry's name at any depth; one with a
// "/" (other than at its end) matches the path below the search root, a leading "/" only
// anchoring it there. A trailing "/" matches folders only. `*` and `?` never match "/", `**`
// as a whole segment matches any number of folders ("a/**" is everything inside a), `[...]`
// is a class (`[!...]` or `[^...]` its complement), `{a,b}` alternatives, and `\` takes the
// next character literally. Case counts. An unclosed `[` or `{` is a literal character.
class ExcludeRules {
public:
    ExcludeRules() = default;
    explicit ExcludeRules(const std::vector<std::string>& patterns);

    [[nodiscard]] bool empty() const { return m_rules.empty(); }
    // Whether the entry `name` of the folder `folderBelowRoot` (its path below the root, ""
    // for the root itself) is left out. Allocates nothing.
    [[nodiscard]] bool excludes(std::string_view folderBelowRoot, std::string_view name,
                                bool isFolder) const;

private:
    struct Rule {
        std::vector<std::string> segments; // "**" stands for any number of folders
        bool pathRule = false;             // else matched against the name alone
        bool foldersOnly = false;
    };
    std::vector<Rule> m_rules;
};

// The window's list of folders to leave out as patterns for a walk from `root`: an entry that
// starts with "/" names a folder by its full path and becomes a pattern anchored at the root
// when it lies below it (else it is dropped: nothing of it can be met); other entries are
// patterns as they stand. Empty entries are dropped.
[[nodiscard]] std::vector<std::string> ExcludesForRoot(const std::vector<std::string>& entries,
                                                       const std::string& root);

// `text` with the glob characters escaped, so that it matches only itself.
[[nodiscard]] std::string GlobEscaped(std::string_view text);

// `root` as a walk names it: "/" for an empty root, else without trailing "/".
[[nodiscard]] std::string NormalizedRoot(std::string root);
