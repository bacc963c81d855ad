#pragma once
// Which copies of a duplicate group are marked for removal. Plain C++, no Qt: the window's
// groups view keeps its marks here, so that no way of marking can leave a group without a copy.
//
// Marks are per file of the group (DuplicateGroup::file): the names of one file (hard links)
// are marked or left together, since removing only some of them frees nothing and removing a
// name of the kept file would take a name the user keeps.

#include "Duplicates.h"
#include "FoundFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class KeepRule : std::uint8_t { Oldest, Newest, InFolder };

// The index (into group.rows) of the copy `rule` keeps: the oldest or newest by modification
// time (ties: the first), or the first under `folder` (any depth). `group.rows.size()` when no
// copy is in `folder`.
[[nodiscard]] std::size_t KeptIndex(const FoundFiles& files, const DuplicateGroup& group,
                                    KeepRule rule, const std::string& folder = {});

class DuplicateMarks {
public:
    explicit DuplicateMarks(const DuplicateGroup& group)
        : m_file(group.file), m_marked(group.rows.size(), false) {}

    // Every file but the one of row index `kept` marked; `kept` out of range clears the marks.
    void keepOnly(std::size_t kept);
    // Marks or clears the file of row index `i` (all its names). Marking is refused (false)
    // when it would leave no file of the group unmarked.
    bool set(std::size_t i, bool marked);
    [[nodiscard]] bool marked(std::size_t i) const { return m_marked[i]; }
    [[nodiscard]] bool anyMarked() const;
    [[nodiscard]] std::size_t size() const { return m_marked.size(); }

private:
    [[nodiscard]] std::uint32_t unmarkedFiles() const;

    std::vector<std::uint32_t> m_file;
    std::vector<bool> m_marked;
};
