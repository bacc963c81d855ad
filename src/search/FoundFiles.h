#pragma once
// The found files of a search, stored compactly: each folder's path once, each file a row of
// fixed width (its folder's number, its name in a text arena, sizes, dates, identity, class,
// risk, icon). Nothing is allocated per file: rows and text live in large blocks, so a list of
// ten million files costs about a hundred bytes a file, and freeing a list frees it all.
//
// FoundBatch is what a walker gathers and hands over; FoundFiles is the list a front end
// keeps. A FoundFiles never moves what it holds: rows and text stay where they are while
// more are appended, so another thread may read the rows below a count it was handed (with
// the hand-over ordering the memory, as a queued call or a thread start does) while the owner
// appends beyond it. Clearing or destroying needs every such reader to have finished.

#include "UnitFileInfo.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One found file. The name is `nameLength` bytes at `name` in its list's text.
struct FoundRow {
    std::int64_t size = 0;
    std::int64_t sizeOnDisk = 0;
    TDateTime created = 0;
    TDateTime accessed = 0;
    TDateTime modified = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint64_t name = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::uint32_t folder = 0;
    std::int32_t iconIndex = NoIcon;
    std::uint8_t nameLength = 0; // a name is at most 255 bytes (NAME_MAX)
    std::uint8_t typeClass = 0;
    std::uint8_t riskScore = NotAnalysed;
};
static_assert(sizeof(FoundRow) == 88, "a row's width is what a listed file costs");

// The fields of `f` other than its path, as a row (name and folder left for the caller).
[[nodiscard]] FoundRow RowFields(const FileInfo& f);

// Files found by one walker and not yet handed to the owner: plain vectors, as a batch is
// small and lives briefly.
class FoundBatch {
public:
    FoundBatch() = default;
    // A batch of records made elsewhere (a list read back, a test).
    explicit FoundBatch(const std::vector<FileInfo>& files);
    FoundBatch(std::initializer_list<FileInfo> files);

    [[nodiscard]] std::size_t size() const { return m_rows.size(); }
    [[nodiscard]] bool empty() const { return m_rows.empty(); }
    void clear();

    // Starts the files of `folder`; the same folder as the last one started is kept once.
    void beginFolder(std::string_view folder);
    // The same for a folder of the machine named `host` (a list read from other machines);
    // empty: none named.
    void beginFolder(std::string_view folder, std::string_view host);
    // Adds a file of the folder begun last. `name` must not be empty or longer than 255 bytes.
    void add(const FoundRow& fields, std::string_view name);
    // Adds `f` (its FullPath split into folder and name).
    void add(const FileInfo& f);
    // Moves the rows of `other` to the end of this batch.
    void append(FoundBatch&& other);

    [[nodiscard]] const FoundRow& row(std::size_t i) const { return m_rows[i]; }
    [[nodiscard]] std::string_view folder(std::size_t i) const;
    [[nodiscard]] std::string_view name(std::size_t i) const;
    [[nodiscard]] std::string fullPath(std::size_t i) const;
    // The machine the file was found on; empty when not named.
    [[nodiscard]] std::string_view host(std::size_t i) const;
    // The file as a record of its own (allocates: for the places a value is wanted).
    [[nodiscard]] FileInfo file(std::size_t i) const;
    // Every file as a record of its own.
    [[nodiscard]] std::vector<FileInfo> files() const;

private:
    friend class FoundFiles;
    struct Folder {
        std::size_t at;
        std::size_t length;
        std::uint32_t host; // 1 + its place in m_hosts; 0: none
    };
    std::string m_text;
    std::vector<Folder> m_folders;
    std::vector<FoundRow> m_rows;
    std::vector<std::string> m_hosts;
};

class FoundFiles {
public:
    FoundFiles();
    ~FoundFiles();
    FoundFiles(const FoundFiles&) = delete;
    FoundFiles& operator=(const FoundFiles&) = delete;

    [[nodiscard]] std::size_t size() const { return m_count; }
    [[nodiscard]] bool empty() const { return m_count == 0; }
    // Appends the rows of `batch` in its order; false when the list is full (4,294,967,295
    // rows, or 128 GiB of names): the rows that fitted stay. The folders of `batch` that name
    // no machine are given `host` (empty: none).
    bool append(const FoundBatch& batch, std::string_view host = {});
    // The bytes its files fill, for the measures.
    [[nodiscard]] std::size_t bytesHeld() const;

    [[nodiscard]] const FoundRow& row(std::size_t i) const {
        return m_rowChunks[i >> kRowChunkBits][i & (kRowChunk - 1)];
    }
    // Row `i` to change its fields other than name and folder; only while no other thread
    // reads this list.
    [[nodiscard]] FoundRow& rowToUpdate(std::size_t i) {
        return m_rowChunks[i >> kRowChunkBits][i & (kRowChunk - 1)];
    }
    [[nodiscard]] std::string_view folder(std::size_t i) const;
    [[nodiscard]] std::string_view name(std::size_t i) const {
        const FoundRow& r = row(i);
        return text(r.name, r.nameLength);
    }
    [[nodiscard]] std::string fullPath(std::size_t i) const;
    void appendFullPath(std::size_t i, std::string& out) const;
    // The machine the file was found on (kept per folder); empty when not named.
    [[nodiscard]] std::string_view host(std::size_t i) const;
    // Whether any file names its machine.
    [[nodiscard]] bool hasHosts() const { return m_hostCount > 0; }
    [[nodiscard]] FileInfo file(std::size_t i) const;

private:
    // A directory of blocks that never moves; the directory's pages are taken from the system
    // only as blocks are added.
    template <typename T> class Blocks {
    public:
        explicit Blocks(std::size_t maxBlocks);
        ~Blocks();
        Blocks(const Blocks&) = delete;
        Blocks& operator=(const Blocks&) = delete;
        [[nodiscard]] T* operator[](std::size_t block) const { return m_blocks[block]; }
        [[nodiscard]] std::size_t count() const { return m_count; }
        [[nodiscard]] std::size_t max() const { return m_max; }
        // Adds a block of `length` elements (the same length every time); null when the
        // directory is full.
        T* add(std::size_t length);

    private:
        T** m_blocks;
        std::size_t m_length = 0;
        std::size_t m_max;
        std::size_t m_count = 0;
    };

    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // 2^18 rows of 88 bytes fill exactly 11 huge pages: no page is left part-used.
    static constexpr unsigned kRowChunkBits = 18;
    static constexpr std::size_t kRowChunk = std::size_t{1} << kRowChunkBits;
    static constexpr unsigned kTextBlockBits = 21;
    static constexpr std::size_t kTextBlock = std::size_t{1} << kTextBlockBits;
    static constexpr unsigned kFolderChunkBits = 17;
    static constexpr std::size_t kFolderChunk = std::size_t{1} << kFolderChunkBits;
    // A folder path is at most a text block long, so its length leaves room for its machine.
    struct Folder {
        std::uint64_t at;
        std::uint32_t length;
        std::uint32_t host; // 1 + its place in m_hosts; 0: none
    };
    static_assert(sizeof(Folder) == 16);
    static constexpr unsigned kHostChunkBits = 12;
    static constexpr std::size_t kHostChunk = std::size_t{1} << kHostChunkBits;

    [[nodiscard]] std::string_view text(std::uint64_t at, std::size_t length) const {
        if (length == 0) {
            return {};
        }
        return {m_text[at >> kTextBlockBits] + (at & (kTextBlock - 1)), length};
    }
    // Copies `bytes` (at most a block) into the arena; false when it is full.
    bool storeText(std::string_view bytes, std::uint64_t& at);
    // The number of `host` in the host table, added when new; 0 for none or when it is full.
    std::uint32_t hostNumber(std::string_view host);
    [[nodiscard]] const Folder& folderEntry(std::size_t i) const {
        const std::uint32_t n = row(i).folder;
        return m_folders[n >> kFolderChunkBits][n & (kFolderChunk - 1)];
    }

    Blocks<FoundRow> m_rowChunks;
    Blocks<char> m_text;
    Blocks<Folder> m_folders;
    // Host names in the text arena, where readers may look while the owner adds more; the
    // index by name is the owner's alone.
    Blocks<Folder> m_hosts;
    std::unordered_map<std::string, std::uint32_t> m_hostNumbers;
    std::size_t m_hostCount = 0;
    std::size_t m_count = 0;
    std::size_t m_folderCount = 0;
    std::size_t m_textUsed = kTextBlock; // in the last block; full means none yet
};
