#include "TreemapLayout.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace {

constexpr std::uint32_t kUnknown = 0;
constexpr std::uint32_t kOutside = std::numeric_limits<std::uint32_t>::max();

// What follows `root` in `path` ("" for the root itself), or nullopt when `path` is not in it.
// An empty root holds every path (the rows share no folder).
std::optional<std::string_view> Below(std::string_view path, std::string_view root) {
    if (path == root) {
        return std::string_view{};
    }
    if (root.empty()) {
        return path;
    }
    if (!path.starts_with(root)) {
        return std::nullopt;
    }
    if (root.ends_with('/')) {
        return path.substr(root.size());
    }
    if (path[root.size()] != '/') {
        return std::nullopt;
    }
    return path.substr(root.size() + 1);
}

// The folder that holds `path`: "/" above "/a", "" above a relative "a" and above "/".
std::string_view Parent(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos || path == "/") {
        return {};
    }
    return path.substr(0, slash == 0 ? 1 : slash);
}

// The folders of the shown rows as a tree: parents are made before their children, so a
// parent's number is below its children's.
struct FolderTree {
    struct Node {
        std::string_view path;
        std::uint32_t parent;
        std::uint16_t depth;
    };
    std::vector<Node> nodes;
    std::unordered_map<std::string_view, std::uint32_t> byPath;

    explicit FolderTree(std::string_view root) {
        nodes.push_back({root, 0, 0});
        byPath.emplace(root, 0);
    }

    // The node of `path`, a folder inside the root, made with any missing folders above it.
    std::uint32_t nodeOf(std::string_view path) {
        std::vector<std::string_view> missing;
        std::uint32_t above = 0;
        for (std::string_view p = path;; p = Parent(p)) {
            const auto found = byPath.find(p);
            if (found != byPath.end()) {
                above = found->second;
                break;
            }
            missing.push_back(p);
        }
        for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
            const auto depth = static_cast<std::uint16_t>(
                std::min<int>(nodes[above].depth + 1, std::numeric_limits<std::uint16_t>::max()));
            nodes.push_back({*p, above, depth});
            above = static_cast<std::uint32_t>(nodes.size() - 1);
            byPath.emplace(*p, above);
        }
        return above;
    }
};

// One piece of a frame to place: a file, a subfolder, or the frame's undrawn rest.
struct Item {
    double area;
    std::uint32_t ref;
    enum : std::uint8_t { File, Folder, Rest } kind;
};

// The worst aspect ratio of a row of pieces with the given largest and smallest area and sum,
// laid along a side of length `side`.
double Worst(double largest, double smallest, double sum, double side) {
    const double side2 = side * side;
    const double sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

// Places `items` (largest first, their areas adding up to the rectangle's) in rows along the
// shorter side of what is left, each row grown while that improves its worst aspect ratio.
template <typename Place>
void Squarify(const std::vector<Item>& items, TreemapRect r, Place place) {
    std::size_t i = 0;
    while (i < items.size()) {
        const bool wide = r.width >= r.height;
        const double side = wide ? r.height : r.width;
        if (side <= 0) {
            return;
        }
        std::size_t j = i;
        double sum = 0;
        double worst = std::numeric_limits<double>::infinity();
        while (j < items.size()) {
            const double grown = sum + items[j].area;
            const double w = Worst(items[i].area, items[j].area, grown, side);
            if (j > i && w > worst) {
                break;
            }
            worst = w;
            sum = grown;
            ++j;
        }
        // The last row takes what is left, so that rounding never leaves a gap or an overlap.
        const double thickness = j == items.size()
                                     ? (wide ? r.width : r.height)
                                     : std::min(sum / side, wide ? r.width : r.height);
        double along = wide ? r.y : r.x;
        const double end = wide ? r.y + r.height : r.x + r.width;
        for (std::size_t k = i; k < j; ++k) {
            const double length = k + 1 == j ? end - along : items[k].area / thickness;
            place(items[k], wide ? TreemapRect{r.x, along, thickness, length}
                                 : TreemapRect{along, r.y, length, thickness});
            along += length;
        }
        if (wide) {
            r.x += thickness;
            r.width -= thickness;
        } else {
            r.y += thickness;
            r.height -= thickness;
        }
        i = j;
    }
}

TreemapTile Tile(const TreemapRect& r, std::uint32_t ref, std::uint16_t depth, TreemapKind kind) {
    return {static_cast<float>(r.x),
            static_cast<float>(r.y),
            static_cast<float>(r.width),
            static_cast<float>(r.height),
            ref,
            depth,
            kind};
}

class Layout {
public:
    Layout(const TreemapInput& in) : m_in(in) {}

    TreemapLayout run(const TreemapRect& area) {
        const std::size_t count = m_in.rows != nullptr ? m_in.rows->size() : m_in.files->size();
        if (count == 0 || !findRoot(count)) {
            return {};
        }
        FolderTree tree(m_root);
        assignFolders(tree, count);
        sumUp(tree);
        TreemapLayout out;
        if (m_bytes[0] > 0 && area.width > 0 && area.height > 0) {
            place(tree, area, out);
        }
        return out;
    }

private:
    std::uint32_t rowAt(std::size_t i) const {
        return m_in.rows != nullptr ? (*m_in.rows)[i] : static_cast<std::uint32_t>(i);
    }

    // The zoomed folder, or the deepest folder that holds every row's folder.
    bool findRoot(std::size_t count) {
        bool any = false;
        const std::string_view zoom = m_in.zoom.size() > 1 && m_in.zoom.ends_with('/')
                                          ? m_in.zoom.substr(0, m_in.zoom.size() - 1)
                                          : m_in.zoom;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t folder = m_in.files->row(rowAt(i)).folder;
            if (folder < m_seen.size() && m_seen[folder]) {
                continue;
            }
            if (folder >= m_seen.size()) {
                m_seen.resize(std::max<std::size_t>(folder + 1, m_seen.size() * 2), false);
            }
            m_seen[folder] = true;
            const std::string_view path = m_in.files->folder(rowAt(i));
            if (!zoom.empty()) {
                if (!any && Below(path, zoom)) {
                    m_root = path.substr(0, zoom.size()); // the list's own bytes
                    any = true;
                }
                continue;
            }
            if (!any) {
                m_root = path;
                any = true;
            }
            while (!Below(path, m_root)) {
                m_root = Parent(m_root);
            }
        }
        return any;
    }

    // Each row's node, counted per node, and the shown rows grouped by node.
    void assignFolders(FolderTree& tree, std::size_t count) {
        m_nodeOfFolder.assign(m_seen.size(), kUnknown);
        std::vector<std::uint32_t> nodeOfRow(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t row = rowAt(i);
            std::uint32_t& node = m_nodeOfFolder[m_in.files->row(row).folder];
            if (node == kUnknown) {
                const auto rel = Below(m_in.files->folder(row), m_root);
                node = rel ? tree.nodeOf(m_in.files->folder(row)) + 1 : kOutside;
            }
            nodeOfRow[i] = node;
        }
        const std::size_t nodes = tree.nodes.size();
        m_fileStart.assign(nodes + 1, 0);
        for (const std::uint32_t node : nodeOfRow) {
            if (node != kOutside) {
                ++m_fileStart[node]; // node + 1 - 1, counted one place up for the sums below
            }
        }
        for (std::size_t n = 0; n < nodes; ++n) {
            m_fileStart[n + 1] += m_fileStart[n];
        }
        m_fileRows.resize(m_fileStart[nodes]);
        std::vector<std::uint32_t> next(m_fileStart.begin(), m_fileStart.end() - 1);
        for (std::size_t i = 0; i < count; ++i) {
            if (nodeOfRow[i] != kOutside) {
                m_fileRows[next[nodeOfRow[i] - 1]++] = rowAt(i);
            }
        }
    }

    // Every node's bytes and file count with those of its subfolders, and its subfolders.
    void sumUp(const FolderTree& tree) {
        const std::size_t nodes = tree.nodes.size();
        m_bytes.assign(nodes, 0);
        m_files.assign(nodes, 0);
        for (std::size_t n = 0; n < nodes; ++n) {
            for (std::size_t k = m_fileStart[n]; k < m_fileStart[n + 1]; ++k) {
                m_bytes[n] += std::max<std::int64_t>(m_in.files->row(m_fileRows[k]).size, 0);
            }
            m_files[n] = static_cast<std::uint32_t>(m_fileStart[n + 1] - m_fileStart[n]);
        }
        m_childStart.assign(nodes + 1, 0);
        for (std::size_t n = nodes; n-- > 1;) {
            const std::uint32_t parent = tree.nodes[n].parent;
            m_bytes[parent] += m_bytes[n];
            m_files[parent] += m_files[n];
            ++m_childStart[parent + 1];
        }
        for (std::size_t n = 0; n < nodes; ++n) {
            m_childStart[n + 1] += m_childStart[n];
        }
        m_children.resize(nodes > 0 ? nodes - 1 : 0);
        std::vector<std::uint32_t> next(m_childStart.begin(), m_childStart.end() - 1);
        for (std::size_t n = 1; n < nodes; ++n) {
            m_children[next[tree.nodes[n].parent]++] = static_cast<std::uint32_t>(n);
        }
    }

    // Frames in depth-first order, each followed by its files, then its subfolders.
    void place(const FolderTree& tree, const TreemapRect& area, TreemapLayout& out) {
        const double scale = area.width * area.height / static_cast<double>(m_bytes[0]);
        struct Pending {
            std::uint32_t node;
            TreemapRect rect;
        };
        std::vector<Pending> stack{{0, area}};
        std::vector<Item> items;
        std::vector<Pending> subfolders;
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            const std::uint16_t depth = tree.nodes[p.node].depth;
            const auto folderRef = static_cast<std::uint32_t>(out.folders.size());
            out.tiles.push_back(Tile(p.rect, folderRef, depth, TreemapKind::Folder));
            TreemapFolder folder;
            folder.path = tree.nodes[p.node].path;
            folder.bytes = m_bytes[p.node];
            folder.files = m_files[p.node];
            items.clear();
            for (std::size_t k = m_fileStart[p.node]; k < m_fileStart[p.node + 1]; ++k) {
                const std::int64_t size = m_in.files->row(m_fileRows[k]).size;
                const double a = static_cast<double>(size) * scale;
                if (a < 1) {
                    ++folder.restCount;
                    folder.restBytes += std::max<std::int64_t>(size, 0);
                } else {
                    items.push_back({a, m_fileRows[k], Item::File});
                }
            }
            for (std::size_t k = m_childStart[p.node]; k < m_childStart[p.node + 1]; ++k) {
                const std::uint32_t child = m_children[k];
                const double a = static_cast<double>(m_bytes[child]) * scale;
                if (a < 1) {
                    folder.restCount += m_files[child];
                    folder.restBytes += m_bytes[child];
                } else {
                    items.push_back({a, child, Item::Folder});
                }
            }
            if (folder.restBytes > 0) {
                items.push_back({static_cast<double>(folder.restBytes) * scale, 0, Item::Rest});
            }
            out.folders.push_back(folder);
            std::sort(items.begin(), items.end(),
                      [](const Item& a, const Item& b) { return a.area > b.area; });
            const auto inner = static_cast<std::uint16_t>(
                std::min<int>(depth + 1, std::numeric_limits<std::uint16_t>::max()));
            subfolders.clear();
            Squarify(items, p.rect, [&](const Item& item, const TreemapRect& r) {
                if (item.kind == Item::File) {
                    out.tiles.push_back(Tile(r, item.ref, inner, TreemapKind::File));
                } else if (item.kind == Item::Folder) {
                    subfolders.push_back({item.ref, r});
                }
            });
            // The largest subfolder is taken first.
            stack.insert(stack.end(), subfolders.rbegin(), subfolders.rend());
        }
    }

    const TreemapInput& m_in;
    std::string_view m_root;
    std::vector<bool> m_seen;                  // by the list's folder number
    std::vector<std::uint32_t> m_nodeOfFolder; // node + 1, kUnknown or kOutside
    std::vector<std::size_t> m_fileStart;      // a node's rows in m_fileRows
    std::vector<std::uint32_t> m_fileRows;
    std::vector<std::size_t> m_childStart; // a node's subfolders in m_children
    std::vector<std::uint32_t> m_children;
    std::vector<std::int64_t> m_bytes;
    std::vector<std::uint32_t> m_files;
};

} // namespace

TreemapLayout LayOutTreemap(const TreemapInput& in, const TreemapRect& area) {
    if (in.files == nullptr) {
        return {};
    }
    return Layout(in).run(area);
}
