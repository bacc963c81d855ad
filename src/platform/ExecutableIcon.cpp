#include "ExecutableIcon.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExecutableIconLimits;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t RtIcon = 3;
constexpr std::uint32_t RtGroupIcon = 14;
constexpr std::uint32_t HighBit = 0x80000000U;
constexpr std::size_t SectionHeaderBytes = 40;
constexpr std::size_t DirectoryBytes = 16;
constexpr std::size_t DirectoryEntryBytes = 8;
constexpr std::size_t GroupEntryBytes = 14;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

struct Section {
    std::uint32_t address; // RVA
    std::uint64_t offset;  // in the file
    std::uint64_t bytes;   // stored in the file, clipped to its end
};

struct DirectoryEntry {
    std::uint32_t name;   // an ID unless the high bit is set
    std::uint32_t target; // a subdirectory when the high bit is set, else a data entry
};

struct GroupEntry {
    unsigned width;
    unsigned height;
    unsigned colours;
    unsigned planes;
    unsigned bits;
    std::uint16_t id;
};

class PeFile {
public:
    PeFile(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}

    // The headers and the section table; false for anything but a PE file with resources.
    bool readHeaders();
    // The data of resource `type`: the first name (or the one of ID `id`), its first language.
    std::optional<Bytes> resource(std::uint32_t type, std::optional<std::uint32_t> id,
                                  std::size_t maxBytes) const;

private:
    std::optional<Bytes> read(std::uint64_t offset, std::size_t count) const;
    // The file offset of `count` bytes at `address`, all stored in one section.
    std::optional<std::uint64_t> fileOffset(std::uint32_t address, std::uint64_t count) const;
    // The entries of the resource directory at `offset` (from the start of the tree).
    std::optional<std::vector<DirectoryEntry>> directory(std::uint32_t offset) const;
    // The target of the first entry of the directory at `offset` (of ID `id` if given) that is
    // a subdirectory (`subdirectory`) or a data entry (otherwise).
    std::optional<std::uint32_t> child(std::uint32_t offset, std::optional<std::uint32_t> id,
                                       bool subdirectory) const;

    int m_fd;
    std::uint64_t m_size;
    std::vector<Section> m_sections;
    std::uint64_t m_treeOffset = 0; // where the resource tree starts in the file
    std::uint64_t m_treeBytes = 0;  // what its section holds from there
};

std::optional<Bytes> PeFile::read(std::uint64_t offset, std::size_t count) const {
    if (offset > m_size || count > m_size - offset) {
        return std::nullopt;
    }
    Bytes bytes(count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            pread(m_fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

bool PeFile::readHeaders() {
    const auto mz = read(0, 64);
    if (!mz || (*mz)[0] != 'M' || (*mz)[1] != 'Z') {
        return false;
    }
    const std::uint64_t peOffset = U32(mz->data() + 0x3C);
    const auto pe = read(peOffset, 24);
    if (!pe || U32(pe->data()) != 0x00004550) { // "PE\0\0"
        return false;
    }
    const std::size_t sectionCount = U16(pe->data() + 6);
    const std::size_t optionalBytes = U16(pe->data() + 20);
    if (sectionCount == 0 || sectionCount > MaxSections) {
        return false;
    }
    const auto optional = read(peOffset + 24, optionalBytes);
    if (!optional || optionalBytes < 2) {
        return false;
    }
    // The data directories follow the fields whose widths differ between PE32 and PE32+.
    const std::uint16_t magic = U16(optional->data());
    const std::size_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
    constexpr std::size_t ResourceDirectory = 2;
    if (directories == 0 || optionalBytes < directories + (ResourceDirectory + 1) * 8 ||
        U32(optional->data() + directories - 4) <= ResourceDirectory) {
        return false;
    }
    const std::uint32_t treeAddress = U32(optional->data() + directories + ResourceDirectory * 8);
    if (treeAddress == 0) {
        return false;
    }
    const auto table = read(peOffset + 24 + optionalBytes, sectionCount * SectionHeaderBytes);
    if (!table) {
        return false;
    }
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::uint8_t* h = table->data() + i * SectionHeaderBytes;
        const std::uint64_t offset = U32(h + 20);
        const std::uint64_t stored = U32(h + 16);
        if (offset >= m_size) {
            continue;
        }
        m_sections.push_back({U32(h + 12), offset, std::min(stored, m_size - offset)});
    }
    for (const Section& s : m_sections) {
        if (treeAddress >= s.address && treeAddress - s.address < s.bytes) {
            m_treeOffset = s.offset + (treeAddress - s.address);
            m_treeBytes = s.bytes - (treeAddress - s.address);
            return true;
        }
    }
    return false;
}

std::optional<std::uint64_t> PeFile::fileOffset(std::uint32_t address, std::uint64_t count) const {
    for (const Section& s : m_sections) {
        if (address >= s.address && address - s.address < s.bytes) {
            const std::uint64_t into = address - s.address;
            if (count > s.bytes - into) {
                return std::nullopt;
            }
            return s.offset + into;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<DirectoryEntry>> PeFile::directory(std::uint32_t offset) const {
    if (offset > m_treeBytes || DirectoryBytes > m_treeBytes - offset) {
        return std::nullopt;
    }
    const auto header = read(m_treeOffset + offset, DirectoryBytes);
    if (!header) {
        return std::nullopt;
    }
    // At most 2 x 65535 entries (512 KiB); the table must lie in the section.
    const std::size_t count = std::size_t{U16(header->data() + 12)} + U16(header->data() + 14);
    if (count * DirectoryEntryBytes > m_treeBytes - offset - DirectoryBytes) {
        return std::nullopt;
    }
    const auto table = read(m_treeOffset + offset + DirectoryBytes, count * DirectoryEntryBytes);
    if (!table) {
        return std::nullopt;
    }
    std::vector<DirectoryEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = table->data() + i * DirectoryEntryBytes;
        entries[i] = {U32(e), U32(e + 4)};
    }
    return entries;
}

std::optional<std::uint32_t> PeFile::child(std::uint32_t offset, std::optional<std::uint32_t> id,
                                           bool subdirectory) const {
    const auto entries = directory(offset);
    if (!entries) {
        return std::nullopt;
    }
    for (const DirectoryEntry& e : *entries) {
        if (id && e.name != *id) {
            continue;
        }
        // The first that matches decides: a tree of the wrong shape (a loop back to a
        // directory where data belongs) has no icon.
        if (((e.target & HighBit) != 0) != subdirectory) {
            return std::nullopt;
        }
        return e.target & ~HighBit;
    }
    return std::nullopt;
}

// The tree has three fixed levels (type, name, language), so a loop in it cannot run on.
std::optional<Bytes> PeFile::resource(std::uint32_t type, std::optional<std::uint32_t> id,
                                      std::size_t maxBytes) const {
    const auto names = child(0, type, true);
    const auto languages = names ? child(*names, id, true) : std::nullopt;
    const auto entry = languages ? child(*languages, std::nullopt, false) : std::nullopt;
    if (!entry || *entry > m_treeBytes || 16 > m_treeBytes - *entry) {
        return std::nullopt;
    }
    const auto data = read(m_treeOffset + *entry, 16);
    if (!data) {
        return std::nullopt;
    }
    const std::uint32_t bytes = U32(data->data() + 4);
    if (bytes == 0 || bytes > maxBytes) {
        return std::nullopt;
    }
    const auto offset = fileOffset(U32(data->data()), bytes);
    return offset ? read(*offset, bytes) : std::nullopt;
}

unsigned Width(const GroupEntry& e) {
    return e.width == 0 ? 256 : e.width;
}

// Bits per pixel; older files give only the number of colours.
unsigned Depth(const GroupEntry& e) {
    unsigned depth = e.bits;
    for (unsigned colours = e.colours; depth == 0 && colours > 1; colours >>= 1) {
        ++depth;
    }
    return depth;
}

// Nearest 16 x 16: the smallest at least 16 wide, else the largest; then more colours.
bool Better(const GroupEntry& a, const GroupEntry& b) {
    constexpr unsigned Small = 16;
    if (Width(a) == Width(b)) {
        return Depth(a) > Depth(b);
    }
    if (Width(b) >= Small) {
        return Width(a) >= Small && Width(a) < Width(b);
    }
    return Width(a) > Width(b);
}

std::optional<GroupEntry> Chosen(const Bytes& group) {
    if (group.size() < 6 || U16(group.data()) != 0 || U16(group.data() + 2) != 1) {
        return std::nullopt;
    }
    const std::size_t count = U16(group.data() + 4);
    if (count == 0 || 6 + count * GroupEntryBytes > group.size()) {
        return std::nullopt;
    }
    std::optional<GroupEntry> best;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = group.data() + 6 + i * GroupEntryBytes;
        const GroupEntry entry{e[0], e[1], e[2], U16(e + 4), U16(e + 6), U16(e + 12)};
        if (!best || Better(entry, *best)) {
            best = entry;
        }
    }
    return best;
}

// Whether the stored picture is a PNG or a DIB of at most 256 x 256, as icons are: a decoder
// must not be led into a huge image by a header that claims one.
bool PlausiblePicture(const Bytes& image) {
    constexpr std::uint32_t MaxSide = 256;
    static constexpr std::uint8_t Png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (image.size() >= sizeof Png && std::equal(std::begin(Png), std::end(Png), image.begin())) {
        // The IHDR chunk comes first: its width and height, big-endian.
        const auto big = [&image](std::size_t at) {
            return static_cast<std::uint32_t>(image[at]) << 24 | image[at + 1] << 16 |
                   image[at + 2] << 8 | image[at + 3];
        };
        return image.size() >= 24 && big(16) >= 1 && big(16) <= MaxSide && big(20) >= 1 &&
               big(20) <= MaxSide;
    }
    // BITMAPINFOHEADER; the height counts the mask too.
    if (image.size() < 40 || U32(image.data()) < 40) {
        return false;
    }
    const std::uint32_t width = U32(image.data() + 4);
    const std::uint32_t height = U32(image.data() + 8);
    return width >= 1 && width <= MaxSide && height >= 1 && height <= 2 * MaxSide;
}

Bytes IconFile(const GroupEntry& e, const Bytes& image) {
    constexpr std::uint32_t HeaderBytes = 6 + 16;
    Bytes out;
    out.reserve(HeaderBytes + image.size());
    Put16(out, 0); // reserved
    Put16(out, 1); // an icon
    Put16(out, 1); // one picture
    out.push_back(static_cast<std::uint8_t>(e.width));
    out.push_back(static_cast<std::uint8_t>(e.height));
    out.push_back(static_cast<std::uint8_t>(e.colours));
    out.push_back(0);
    Put16(out, e.planes);
    Put16(out, e.bits);
    Put32(out, static_cast<std::uint32_t>(image.size()));
    Put32(out, HeaderBytes);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

} // namespace

std::vector<std::uint8_t> ExecutableIconOfFd(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        return {};
    }
    try {
        PeFile file(fd, static_cast<std::uint64_t>(st.st_size));
        if (!file.readHeaders()) {
            return {};
        }
        const auto group = file.resource(RtGroupIcon, std::nullopt, MaxGroupBytes);
        const auto chosen = group ? Chosen(*group) : std::nullopt;
        const auto image = chosen ? file.resource(RtIcon, chosen->id, MaxImageBytes) : std::nullopt;
        return image && PlausiblePicture(*image) ? IconFile(*chosen, *image) : Bytes{};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::vector<std::uint8_t> ExecutableIconOf(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::vector<std::uint8_t> icon = ExecutableIconOfFd(fd);
    close(fd);
    return icon;
}
