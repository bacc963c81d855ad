/*
 * Stores found files as fixed-width FoundRow records whose folder paths, names and machine names
 * live in shared text rather than in strings per file. A FoundBatch gathers rows in vectors: one
 * string holds folders and names, and a folder table points into it; each added row takes the
 * folder begun last. FoundFiles::append copies a batch into blocks mapped straight from the
 * system, rebasing folder numbers and text offsets, and frees nothing until destruction. A text
 * position holds its block number above the low 21 bits and its offset below them. Machine numbers
 * count from 1, with 0 meaning none.
 */
#include "FoundFiles.h"

#include "PathParts.h"
#include "ScanFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

FoundRow RowFields(const FileInfo& f) {
    FoundRow r;
    r.size = f.FileSize;
    r.sizeOnDisk = f.SizeOnDisk;
    r.created = f.CreationDate;
    r.accessed = f.LastAccessDate;
    r.modified = f.LastWriteDate;
    r.device = f.Device;
    r.inode = f.Inode;
    r.modifiedSeconds = f.ModifiedSeconds;
    r.modifiedNanoseconds = f.ModifiedNanoseconds;
    r.iconIndex = f.IconIndex;
    r.typeClass = f.TypeClass;
    r.riskScore = f.RiskScore;
    return r;
}

namespace {

// A folder of "" stands for a file named without one.
std::string PathOf(std::string_view folder, std::string_view name) {
    return folder.empty() ? std::string(name) : JoinPath(folder, name);
}

FileInfo FileOfRow(const FoundRow& r, std::string fullPath, std::string_view name) {
    FileInfo f(std::move(fullPath), std::string(name), r.size, r.typeClass, r.iconIndex,
               r.riskScore, r.created, r.accessed, r.modified);
    f.IconIndex = r.iconIndex; // as found, even where the record would pick another
    f.Device = r.device;
    f.Inode = r.inode;
    f.ModifiedSeconds = r.modifiedSeconds;
    f.ModifiedNanoseconds = r.modifiedNanoseconds;
    f.SizeOnDisk = r.sizeOnDisk;
    return f;
}

} // namespace

FoundBatch::FoundBatch(const std::vector<FileInfo>& files) {
    for (const FileInfo& f : files) {
        add(f);
    }
}

FoundBatch::FoundBatch(std::initializer_list<FileInfo> files) {
    for (const FileInfo& f : files) {
        add(f);
    }
}

void FoundBatch::clear() {
    m_text.clear();
    m_folders.clear();
    m_rows.clear();
    m_hosts.clear();
}

void FoundBatch::beginFolder(std::string_view folder) {
    if (!m_folders.empty()) {
        const Folder& last = m_folders.back();
        // Only the last folder is compared, so returning to an earlier folder stores its path
        // again; a folder without a host never merges with one that names a machine.
        if (last.host == 0 && std::string_view(m_text).substr(last.at, last.length) == folder) {
            return;
        }
    }
    m_folders.push_back({m_text.size(), folder.size(), 0});
    m_text.append(folder);
}

void FoundBatch::beginFolder(std::string_view folder, std::string_view host) {
    if (host.empty()) {
        beginFolder(folder);
        return;
    }
    if (!m_folders.empty()) {
        const Folder& last = m_folders.back();
        if (last.host != 0 && m_hosts[last.host - 1] == host &&
            std::string_view(m_text).substr(last.at, last.length) == folder) {
            return;
        }
    }
    // Few machines in a batch: a search beats an index.
    auto known = std::find(m_hosts.begin(), m_hosts.end(), host);
    if (known == m_hosts.end()) {
        m_hosts.emplace_back(host);
        known = m_hosts.end() - 1;
    }
    m_folders.push_back(
        {m_text.size(), folder.size(), static_cast<std::uint32_t>(known - m_hosts.begin() + 1)});
    m_text.append(folder);
}

void FoundBatch::add(const FoundRow& fields, std::string_view name) {
    FoundRow r = fields;
    // The row takes the folder begun last, so beginFolder must come first; the name offset is an
    // absolute position in m_text.
    r.folder = static_cast<std::uint32_t>(m_folders.size() - 1);
    r.name = m_text.size();
    r.nameLength = static_cast<std::uint8_t>(name.size());
    m_text.append(name);
    m_rows.push_back(r);
}

void FoundBatch::add(const FileInfo& f) {
    const std::string_view path = f.FullPath;
    const auto slash = path.find_last_of('/');
    // Examples: "/a/b.txt" gives folder "/a", "/b" gives folder "/", and "b" gives the empty
    // folder.
    beginFolder(slash == std::string_view::npos ? std::string_view()
                : slash == 0                    ? path.substr(0, 1)
                                                : path.substr(0, slash));
    add(RowFields(f), FileNameOf(path));
}

void FoundBatch::append(FoundBatch&& other) {
    // With no rows of its own, this batch takes `other` whole, and clearing `other` leaves it
    // empty rather than moved-from.
    if (m_rows.empty()) {
        *this = std::move(other);
        other.clear();
        return;
    }
    const std::size_t textBase = m_text.size();
    const auto folderBase = static_cast<std::uint32_t>(m_folders.size());
    // Offsets from `other` shift by the text already here, so a name at 5 lands at textBase + 5;
    // hosts are matched by name so that one machine keeps one number.
    m_text += other.m_text;
    for (const Folder& f : other.m_folders) {
        std::uint32_t host = 0;
        if (f.host != 0) {
            const std::string& name = other.m_hosts[f.host - 1];
            auto known = std::find(m_hosts.begin(), m_hosts.end(), name);
            if (known == m_hosts.end()) {
                m_hosts.push_back(name);
                known = m_hosts.end() - 1;
            }
            host = static_cast<std::uint32_t>(known - m_hosts.begin() + 1);
        }
        m_folders.push_back({f.at + textBase, f.length, host});
    }
    for (FoundRow r : other.m_rows) {
        r.folder += folderBase;
        r.name += textBase;
        m_rows.push_back(r);
    }
    other.clear();
}

std::string_view FoundBatch::folder(std::size_t i) const {
    const Folder& f = m_folders[m_rows[i].folder];
    return std::string_view(m_text).substr(f.at, f.length);
}

std::string_view FoundBatch::name(std::size_t i) const {
    return std::string_view(m_text).substr(m_rows[i].name, m_rows[i].nameLength);
}

std::string_view FoundBatch::host(std::size_t i) const {
    const std::uint32_t host = m_folders[m_rows[i].folder].host;
    return host == 0 ? std::string_view() : std::string_view(m_hosts[host - 1]);
}

std::string FoundBatch::fullPath(std::size_t i) const {
    return PathOf(folder(i), name(i));
}

FileInfo FoundBatch::file(std::size_t i) const {
    return FileOfRow(m_rows[i], fullPath(i), name(i));
}

std::vector<FileInfo> FoundBatch::files() const {
    std::vector<FileInfo> all;
    all.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        all.push_back(file(i));
    }
    return all;
}

template <typename T>
FoundFiles::Blocks<T>::Blocks(std::size_t maxBlocks)
    // calloc: the system hands zeroed pages only as they are touched.
    : m_blocks(static_cast<T**>(std::calloc(maxBlocks, sizeof(T*)))), m_max(maxBlocks) {
    if (m_blocks == nullptr) {
        throw std::bad_alloc();
    }
}

namespace {

// Rounds up to whole pages: 3 MiB with 2 MiB pages becomes 4 MiB.
std::size_t MappedBytes(std::size_t bytes, std::size_t page) {
    return (bytes + page - 1) / page * page;
}

} // namespace

template <typename T> FoundFiles::Blocks<T>::~Blocks() {
    // Every block has the same length, so m_length gives each block's mapped size.
    for (std::size_t i = 0; i < m_count; ++i) {
        (void)munmap(m_blocks[i], MappedBytes(m_length * sizeof(T), kHugePage));
    }
    std::free(m_blocks);
}

template <typename T> T* FoundFiles::Blocks<T>::add(std::size_t length) {
    if (m_count == m_max) {
        return nullptr;
    }
    // Mapped from the system and unmapped when the list goes, so that every byte returns at
    // once (the allocator would keep blocks of this size after the first list is freed).
    // Whole huge pages: a million rows would otherwise take tens of thousands of page faults
    // on the window's thread. Pages are taken as they are first written, so a block costs
    // memory only as far as it is filled.
    m_length = length;
    // A chunk of 2^18 rows of 88 bytes fills 11 huge pages, a text block or folder chunk fills
    // one, and a host chunk of 64 KiB rounds up to one.
    const std::size_t bytes = MappedBytes(length * sizeof(T), kHugePage);
    // Over by a huge page, then trimmed to a huge page's boundary on both sides.
    void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* start = static_cast<char*>(mapped);
    // head is the distance to the next 2 MiB boundary. A mapping 1 MiB past one has head 1 MiB:
    // that much is unmapped in front and 1 MiB behind, leaving an aligned run of exactly `bytes`.
    const std::size_t head =
        (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
    if (head > 0) {
        (void)munmap(start, head);
    }
    if (kHugePage - head > 0) {
        (void)munmap(start + head + bytes, kHugePage - head);
    }
    (void)madvise(start + head, bytes, MADV_HUGEPAGE); // a hint; without it, ordinary pages
    auto* block = reinterpret_cast<T*>(start + head);
    m_blocks[m_count++] = block;
    return block;
}

// These directory sizes set the limits: 2^14 row chunks of 2^18 rows give 2^32 rows, 2^16 text
// blocks of 2 MiB give 128 GiB, and 2^12 host chunks of 2^12 give 2^24 machines.
FoundFiles::FoundFiles()
    : m_rowChunks(std::size_t{1} << 14), m_text(std::size_t{1} << 16),
      m_folders(std::size_t{1} << 16), m_hosts(std::size_t{1} << 12) {}

FoundFiles::~FoundFiles() = default;

bool FoundFiles::storeText(std::string_view bytes, std::uint64_t& at) {
    // Empty text takes no space, and its position is never read because text() returns empty for
    // length 0.
    if (bytes.empty()) {
        at = 0;
        return true;
    }
    // Text never spans blocks: when it does not fit, the rest of the block stays unused and a new
    // block starts. Starting m_textUsed at kTextBlock makes the first call add the first block.
    if (kTextBlock - m_textUsed < bytes.size()) {
        if (m_text.add(kTextBlock) == nullptr) {
            return false;
        }
        m_textUsed = 0;
    }
    // Example: offset 10 in block 3 is stored as 3 << 21 | 10 = 6,291,466.
    at = (static_cast<std::uint64_t>(m_text.count() - 1) << kTextBlockBits) | m_textUsed;
    std::memcpy(m_text[m_text.count() - 1] + m_textUsed, bytes.data(), bytes.size());
    m_textUsed += bytes.size();
    return true;
}

std::uint32_t FoundFiles::hostNumber(std::string_view host) {
    if (host.empty()) {
        return 0;
    }
    // The index is keyed by the full name, while the stored copy is cut to one block.
    const auto known = m_hostNumbers.find(std::string(host));
    if (known != m_hostNumbers.end()) {
        return known->second;
    }
    const std::size_t chunk = m_hostCount >> kHostChunkBits;
    Folder stored{0, static_cast<std::uint32_t>(std::min(host.size(), kTextBlock)), 0};
    // A chunk is added when the count enters a new one; a full table or arena yields 0, so that
    // machine's folders stay unnamed.
    if ((chunk == m_hosts.count() && m_hosts.add(kHostChunk) == nullptr) ||
        !storeText(host.substr(0, stored.length), stored.at)) {
        return 0;
    }
    m_hosts[chunk][m_hostCount & (kHostChunk - 1)] = stored;
    const auto number = static_cast<std::uint32_t>(++m_hostCount);
    m_hostNumbers.emplace(std::string(host), number);
    return number;
}

bool FoundFiles::append(const FoundBatch& batch, std::string_view host) {
    if (batch.empty()) {
        return true;
    }
    // Checked before anything is written, so the row count stays within 32 bits.
    if (batch.size() > std::numeric_limits<std::uint32_t>::max() - m_count) {
        return false;
    }
    // Folders first: a batch's folders are few beside its files.
    const std::size_t folderBase = m_folderCount;
    std::vector<std::uint32_t> hosts; // the batch's machines by their numbers here
    for (const std::string& name : batch.m_hosts) {
        hosts.push_back(hostNumber(name));
    }
    const std::uint32_t givenHost = hostNumber(host);
    for (const FoundBatch::Folder& f : batch.m_folders) {
        // A folder path longer than a block is cut; paths on Linux end at 4,096 bytes.
        const std::string_view path =
            std::string_view(batch.m_text).substr(f.at, std::min(f.length, kTextBlock));
        Folder stored{0, static_cast<std::uint32_t>(path.size()),
                      f.host == 0 ? givenHost : hosts[f.host - 1]};
        if (!storeText(path, stored.at)) {
            // Resetting m_folderCount drops this batch's folders written so far, while the arena
            // text they used stays taken.
            m_folderCount = folderBase;
            return false;
        }
        const std::size_t chunk = m_folderCount >> kFolderChunkBits;
        if (chunk == m_folders.count() && m_folders.add(kFolderChunk) == nullptr) {
            m_folderCount = folderBase;
            return false;
        }
        m_folders[chunk][m_folderCount & (kFolderChunk - 1)] = stored;
        ++m_folderCount;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        FoundRow r = batch.m_rows[i];
        // Batch folder numbers start at 0, so each one shifts by the folders stored before this
        // batch.
        r.folder += static_cast<std::uint32_t>(folderBase);
        if (!storeText(batch.name(i), r.name)) {
            return false; // the rows before stay; an arena of a terabyte is not reached
        }
        const std::size_t chunk = m_count >> kRowChunkBits;
        if (chunk == m_rowChunks.count() && m_rowChunks.add(kRowChunk) == nullptr) {
            return false;
        }
        m_rowChunks[chunk][m_count & (kRowChunk - 1)] = r;
        ++m_count;
    }
    return true;
}

std::size_t FoundFiles::bytesHeld() const {
    // What is filled, not what is reserved: untouched pages cost nothing.
    const std::size_t textBlocks = m_text.count();
    // Earlier blocks count as full, skipped tails included: two blocks with 100 bytes used in the
    // last give 2,097,252.
    const std::size_t text = textBlocks == 0 ? 0 : (textBlocks - 1) * kTextBlock + m_textUsed;
    return m_count * sizeof(FoundRow) + text + (m_folderCount + m_hostCount) * sizeof(Folder);
}

std::string_view FoundFiles::folder(std::size_t i) const {
    const Folder& f = folderEntry(i);
    return text(f.at, f.length);
}

std::string_view FoundFiles::host(std::size_t i) const {
    const std::uint32_t n = folderEntry(i).host;
    if (n == 0) {
        return {};
    }
    // Numbers are 1-based, so n - 1 picks the chunk and slot: n = 4097 is chunk 1, slot 0.
    const Folder& h = m_hosts[(n - 1) >> kHostChunkBits][(n - 1) & (kHostChunk - 1)];
    return text(h.at, h.length);
}

void FoundFiles::appendFullPath(std::size_t i, std::string& out) const {
    const std::string_view f = folder(i);
    out.append(f);
    // No separator follows an empty folder or one ending in "/", so "/" and "a.txt" give "/a.txt".
    if (!f.empty() && f.back() != '/') {
        out += '/';
    }
    out.append(name(i));
}

std::string FoundFiles::fullPath(std::size_t i) const {
    return PathOf(folder(i), name(i));
}

FileInfo FoundFiles::file(std::size_t i) const {
    return FileOfRow(row(i), fullPath(i), name(i));
}
