/*
 * Picks the copy each duplicate group keeps and holds the removal marks of one group. KeptIndex
 * turns a rule into a row index, which DuplicateMarks::keepOnly turns into marks. Marks are
 * indexed like group.rows, and m_file gives each row's file, so set changes every name of a file
 * at once and undoes a mark that would leave the whole group marked.
 */
#include "DuplicateChoice.h"

#include <algorithm>
#include <set>

namespace {
// Seconds decide first and nanoseconds only on equal seconds; equal times are not newer, so ties
// keep the earlier row.
bool Newer(const FoundRow& a, const FoundRow& b) {
    return a.modifiedSeconds != b.modifiedSeconds ? a.modifiedSeconds > b.modifiedSeconds
                                                  : a.modifiedNanoseconds > b.modifiedNanoseconds;
}
} // namespace

std::size_t KeptIndex(const FoundFiles& files, const DuplicateGroup& group, KeepRule rule,
                      const std::string& folder) {
    const std::size_t n = group.rows.size();
    if (rule == KeepRule::InFolder) {
        std::string prefix = folder;
        // The slash stops "/home/a" from matching "/home/ab/x": the prefix becomes "/home/a/". An
        // empty folder gives "/", which every absolute path starts with.
        if (prefix.empty() || prefix.back() != '/') {
            prefix += '/';
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (files.fullPath(group.rows[i]).starts_with(prefix)) {
                return i;
            }
        }
        return n;
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const FoundRow& candidate = files.row(group.rows[i]);
        const FoundRow& kept = files.row(group.rows[best]);
        // For Oldest, a candidate wins only when the current best is newer than it; the strict
        // test keeps the first of equal times.
        if (rule == KeepRule::Newest ? Newer(candidate, kept) : Newer(kept, candidate)) {
            best = i;
        }
    }
    return best;
}

void DuplicateMarks::keepOnly(std::size_t kept) {
    for (std::size_t i = 0; i < m_marked.size(); ++i) {
        // Rows sharing the kept row's file value (its hard links) stay unmarked with it.
        m_marked[i] = kept < m_marked.size() && m_file[i] != m_file[kept];
    }
}

bool DuplicateMarks::set(std::size_t i, bool marked) {
    if (i >= m_marked.size()) {
        return false;
    }
    const bool was = m_marked[i];
    for (std::size_t j = 0; j < m_marked.size(); ++j) {
        if (m_file[j] == m_file[i]) {
            m_marked[j] = marked;
        }
    }
    // Restore the file's previous mark on all its names; they always share one mark, so `was`
    // stands for all of them.
    if (marked && unmarkedFiles() == 0) {
        for (std::size_t j = 0; j < m_marked.size(); ++j) {
            if (m_file[j] == m_file[i]) {
                m_marked[j] = was;
            }
        }
        return false;
    }
    return true;
}

bool DuplicateMarks::anyMarked() const {
    return std::find(m_marked.begin(), m_marked.end(), true) != m_marked.end();
}

std::uint32_t DuplicateMarks::unmarkedFiles() const {
    // A set counts distinct files, so several unmarked names of one file count once.
    std::set<std::uint32_t> unmarked;
    for (std::size_t i = 0; i < m_marked.size(); ++i) {
        if (!m_marked[i]) {
            unmarked.insert(m_file[i]);
        }
    }
    return static_cast<std::uint32_t>(unmarked.size());
}
