#include "Duplicates.h"

#include "DirectoryReader.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <span>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::int64_t kEdge = 16 * 1024; // the first and last bytes read by the second stage
constexpr std::size_t kAhead = 4;         // pieces asked of the disk ahead of the one hashed

using Digest = std::array<std::uint8_t, 32>;

// One file (inode) that may have duplicates, with the rows that are links to it.
struct Candidate {
    std::int64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t firstLink = 0; // into the link rows
    std::uint32_t linkCount = 0;
    std::uint32_t disk = 0;
    Digest digest{};
    bool failed = false;
    bool shared = false;
    // The files of its size and edges, itself first, when they are few: they are compared with
    // one another byte for byte instead of hashed (set on the first of them only).
    std::span<Candidate* const> together;
    // Compared, and found equal to some but not all of the others that are equal among
    // themselves too: two groups, with one edge digest; hashed whole to tell them apart.
    bool rehash = false;
};

// At most this many files of one size and edges are compared with one another in step (a piece
// of each in memory at once); more are hashed.
constexpr std::size_t kMostCompared = 8;

// The disk that holds a device (major << 32 | minor): partitions of one disk are one disk.
std::string DiskKeyOf(std::uint64_t device) {
    const std::string sys = "/sys/dev/block/" + std::to_string(device >> 32) + ":" +
                            std::to_string(device & 0xffffffffU);
    char resolved[PATH_MAX];
    if (realpath(sys.c_str(), resolved) == nullptr) {
        return "dev " + std::to_string(device); // not a block device (network, tmpfs, Btrfs)
    }
    std::string path(resolved);
    struct stat st {};
    if (::stat((path + "/partition").c_str(), &st) == 0) {
        path.erase(path.rfind('/'));
    }
    return path;
}

// A disk's turn: held by the thread that reads from the disk itself, for the rest of that file,
// so that a disk serves one file at a time; reads from the page cache need no turn.
struct DiskTurn {
    std::mutex* disk = nullptr;
    std::unique_lock<std::mutex> held;
};

class Reader {
public:
    Reader(const FoundFiles& files, const std::vector<std::uint32_t>& linkRows,
           const DuplicateOptions& options, std::uint64_t toRead)
        : m_files(files), m_linkRows(linkRows), m_options(options), m_toRead(toRead) {}

    // Hashes each candidate, disks in parallel; `whole` the entire file, else its edges.
    void run(std::vector<Candidate*>& items, bool whole);
    // A stage has ruled files out: what is left to read, told to the progress at once.
    void setToRead(std::uint64_t bytes) {
        m_toRead = bytes;
        counted(0);
    }
    [[nodiscard]] std::uint64_t bytesRead() const { return m_read; }
    [[nodiscard]] bool cancelled() const {
        return m_options.cancel != nullptr && m_options.cancel->load(std::memory_order_relaxed);
    }
    std::vector<DuplicateProblem> problems;

private:
    void hashFile(Candidate& c, bool whole, std::vector<char>& buffer, std::mutex& disk);
    // Opens the file of `c` when it is still the one found; else `c` fails, and is reported.
    UniqueFd openFound(Candidate& c);
    // After its reads: a read error, or a file changed meanwhile, fails `c` and is reported.
    void checkAfterRead(Candidate& c, int fd, bool ok, int error, bool whole);
    // The whole of a few files compared piece by piece: a file that no other matches leaves
    // quietly at its first difference, and is read no further.
    void compareFiles(std::span<Candidate* const> files, std::vector<std::vector<char>>& buffers,
                      std::mutex& disk);
    bool readHash(int fd, std::uint32_t row, std::int64_t from, std::int64_t length,
                  std::vector<char>& buffer, const std::function<void(const char*, size_t)>& use,
                  DiskTurn& turn, int& error);
    void counted(std::uint64_t bytes);
    void fail(const Candidate& c, DuplicateProblemKind kind, int error);

    const FoundFiles& m_files;
    const std::vector<std::uint32_t>& m_linkRows;
    const DuplicateOptions& m_options;
    std::mutex m_mutex; // progress calls and problems
    std::atomic<std::uint64_t> m_read{0};
    std::atomic<std::uint64_t> m_toRead;
};

void Reader::counted(std::uint64_t bytes) {
    const std::uint64_t read = m_read.fetch_add(bytes) + bytes;
    if (m_options.progress) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_options.progress({read, m_toRead.load()});
    }
}

void Reader::fail(const Candidate& c, DuplicateProblemKind kind, int error) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::uint32_t i = 0; i < c.linkCount; ++i) {
        problems.push_back({m_linkRows[c.firstLink + i], kind, error});
    }
}

// Reads `length` bytes from `from` in pieces and hands each to `use`. Pages that were not in
// the cache before are dropped again once used. False on a read error (`error` set, or 0 when
// the file ended early: it shrank).
bool Reader::readHash(int fd, std::uint32_t row, std::int64_t from, std::int64_t length,
                      std::vector<char>& buffer,
                      const std::function<void(const char*, size_t)>& use, DiskTurn& turn,
                      int& error) {
    while (length > 0) {
        if (cancelled()) {
            error = ECANCELED;
            return false;
        }
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(length, static_cast<std::int64_t>(buffer.size())));
        iovec iov{buffer.data(), want};
        // A read that need not wait tells whether the pages were cached already.
        ssize_t got = preadv2(fd, &iov, 1, from, RWF_NOWAIT);
        const bool cached = got == static_cast<ssize_t>(want);
        if (got < 0) {
            if (errno != EAGAIN && errno != EOPNOTSUPP && errno != EINTR) {
                error = errno;
                return false;
            }
            got = 0;
        }
        auto have = static_cast<std::size_t>(got);
        if (!cached) {
            if (!turn.held.owns_lock()) {
                turn.held = std::unique_lock<std::mutex>(*turn.disk);
            }
            // The next pieces are asked for now, so the disk works while this one is hashed.
            (void)posix_fadvise(fd, from + static_cast<off_t>(want),
                                static_cast<off_t>(kAhead * buffer.size()), POSIX_FADV_WILLNEED);
        }
        while (have < want) {
            const ssize_t r =
                pread(fd, buffer.data() + have, want - have, from + static_cast<off_t>(have));
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r <= 0) {
                error = r < 0 ? errno : 0;
                return false;
            }
            have += static_cast<std::size_t>(r);
        }
        use(buffer.data(), want);
        // Only what this read brought in: a piece that was cached stays so.
        if (!cached) {
            (void)posix_fadvise(fd, from, static_cast<off_t>(want), POSIX_FADV_DONTNEED);
        }
        from += static_cast<std::int64_t>(want);
        length -= static_cast<std::int64_t>(want);
        counted(want);
        if (m_options.afterRead) {
            m_options.afterRead(row, from);
        }
    }
    return true;
}

// A row's device as the walk stores it (statx's major and minor).
std::uint64_t DeviceOf(const struct stat& st) {
    return (static_cast<std::uint64_t>(major(st.st_dev)) << 32) | minor(st.st_dev);
}

bool SameAsFound(const struct stat& st, const FoundRow& r) {
    return S_ISREG(st.st_mode) && DeviceOf(st) == r.device && st.st_ino == r.inode &&
           st.st_size == r.size && st.st_mtim.tv_sec == r.modifiedSeconds &&
           static_cast<std::uint32_t>(st.st_mtim.tv_nsec) == r.modifiedNanoseconds;
}

UniqueFd Reader::openFound(Candidate& c) {
    const std::uint32_t row = m_linkRows[c.firstLink];
    const FoundRow& found = m_files.row(row);
    const std::string path = m_files.fullPath(row);
    // O_NONBLOCK: a FIFO put in the file's place must not hang the read.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    UniqueFd fd(OpenAtAnyLength(AT_FDCWD, path, kFlags | O_NOATIME));
    if (!fd && errno == EPERM) { // O_NOATIME only for the file's owner
        fd = UniqueFd(OpenAtAnyLength(AT_FDCWD, path, kFlags));
    }
    if (!fd) {
        const int error = errno;
        c.failed = true;
        if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
            fail(c, DuplicateProblemKind::Changed, 0);
        } else {
            fail(c, DuplicateProblemKind::Unreadable, error);
        }
        return fd;
    }
    struct stat before {};
    if (fstat(fd.get(), &before) != 0 || !SameAsFound(before, found)) {
        c.failed = true;
        fail(c, DuplicateProblemKind::Changed, 0);
        return UniqueFd();
    }
    (void)posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

void Reader::checkAfterRead(Candidate& c, int fd, bool ok, int error, bool whole) {
    if (error == ECANCELED) {
        c.failed = true;
        return;
    }
    struct stat after {};
    if (!ok && error != 0) {
        c.failed = true;
        fail(c, DuplicateProblemKind::Unreadable, error);
    } else if (!ok || fstat(fd, &after) != 0 ||
               !SameAsFound(after, m_files.row(m_linkRows[c.firstLink]))) {
        c.failed = true;
        fail(c, DuplicateProblemKind::Changed, 0);
    }
    if (!c.failed && whole) {
        c.shared = HasSharedExtents(fd);
    }
}

void Reader::compareFiles(std::span<Candidate* const> files,
                          std::vector<std::vector<char>>& buffers, std::mutex& disk) {
    struct Member {
        Candidate* c;
        UniqueFd fd;
        std::uint32_t row;
        int error = 0;
        bool ok = true;
    };
    std::vector<Member> members;
    for (Candidate* c : files) {
        if (UniqueFd fd = openFound(*c)) {
            members.push_back({c, std::move(fd), m_linkRows[c->firstLink]});
        }
    }
    if (members.size() < 2) {
        return; // no other left to compare with
    }
    buffers.resize(members.size());
    for (std::vector<char>& b : buffers) {
        b.resize(m_options.readSize);
    }
    DiskTurn turn;
    turn.disk = &disk;
    const auto nothing = [](const char*, size_t) {};
    const std::int64_t size = members[0].c->size;
    // Sets of members equal so far (indexes into `members`); a set of one is done with.
    std::vector<std::vector<std::size_t>> equal(1);
    for (std::size_t i = 0; i < members.size(); ++i) {
        equal[0].push_back(i);
    }
    for (std::int64_t from = 0; from < size && !equal.empty() && !cancelled();) {
        const std::int64_t piece =
            std::min<std::int64_t>(size - from, static_cast<std::int64_t>(m_options.readSize));
        std::vector<std::vector<std::size_t>> next;
        for (const std::vector<std::size_t>& set : equal) {
            std::vector<std::size_t> read;
            for (const std::size_t i : set) {
                Member& m = members[i];
                m.ok = readHash(m.fd.get(), m.row, from, piece, buffers[i], nothing, turn, m.error);
                if (m.ok) {
                    read.push_back(i);
                } else {
                    checkAfterRead(*m.c, m.fd.get(), false, m.error, false);
                }
            }
            // Split by this piece's bytes: each file joins the first set whose bytes it has.
            std::vector<std::vector<std::size_t>> split;
            for (const std::size_t i : read) {
                auto same = std::find_if(split.begin(), split.end(), [&](const auto& s) {
                    return std::memcmp(buffers[s[0]].data(), buffers[i].data(),
                                       static_cast<std::size_t>(piece)) == 0;
                });
                if (same == split.end()) {
                    split.push_back({i});
                } else {
                    same->push_back(i);
                }
            }
            for (std::vector<std::size_t>& s : split) {
                if (s.size() >= 2) {
                    next.push_back(std::move(s));
                } else {
                    // Equal to none: no duplicate, and no problem unless it changed meanwhile.
                    Member& m = members[s[0]];
                    checkAfterRead(*m.c, m.fd.get(), true, 0, false);
                    m.c->failed = true;
                }
            }
        }
        equal.swap(next);
        from += piece;
    }
    if (cancelled()) {
        for (Member& m : members) {
            m.c->failed = true;
        }
        return;
    }
    for (const std::vector<std::size_t>& set : equal) {
        for (const std::size_t i : set) {
            Member& m = members[i];
            checkAfterRead(*m.c, m.fd.get(), true, 0, true);
            m.c->rehash = equal.size() > 1;
        }
    }
}

void Reader::hashFile(Candidate& c, bool whole, std::vector<char>& buffer, std::mutex& disk) {
    const std::uint32_t row = m_linkRows[c.firstLink];
    UniqueFd fd = openFound(c);
    if (!fd) {
        return;
    }
    int error = 0;
    bool ok = true;
    DiskTurn turn;
    turn.disk = &disk;
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> s(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!s || EVP_DigestInit_ex(s.get(), EVP_sha256(), nullptr) != 1) {
        c.failed = true;
        fail(c, DuplicateProblemKind::Unreadable, ENOMEM);
        return;
    }
    const auto use = [&s](const char* p, size_t n) { (void)EVP_DigestUpdate(s.get(), p, n); };
    if (whole || c.size <= 2 * kEdge) {
        ok = readHash(fd.get(), row, 0, c.size, buffer, use, turn, error);
    } else {
        ok = readHash(fd.get(), row, 0, kEdge, buffer, use, turn, error) &&
             readHash(fd.get(), row, c.size - kEdge, kEdge, buffer, use, turn, error);
    }
    static_assert(sizeof(c.digest) == 32, "a SHA-256 digest");
    (void)EVP_DigestFinal_ex(s.get(), c.digest.data(), nullptr);
    checkAfterRead(c, fd.get(), ok, error, whole);
}

void Reader::run(std::vector<Candidate*>& items, bool whole) {
    // By disk, and on a disk by inode: a rough stand-in for where the data lies.
    std::sort(items.begin(), items.end(), [](const Candidate* a, const Candidate* b) {
        return a->disk != b->disk ? a->disk < b->disk : a->inode < b->inode;
    });
    // Threads enough to hash what the page cache holds on every core; reads from the disk take
    // the disk's turn.
    const unsigned perDisk = m_options.threadsPerDisk != 0
                                 ? m_options.threadsPerDisk
                                 : std::max(1U, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<std::mutex>> disks;
    std::vector<std::unique_ptr<std::atomic<std::size_t>>> nexts;
    std::size_t begin = 0;
    while (begin < items.size()) {
        std::size_t end = begin;
        while (end < items.size() && items[end]->disk == items[begin]->disk) {
            ++end;
        }
        disks.push_back(std::make_unique<std::mutex>());
        nexts.push_back(std::make_unique<std::atomic<std::size_t>>(begin));
        std::mutex& disk = *disks.back();
        std::atomic<std::size_t>& next = *nexts.back();
        const auto readDisk = [this, &items, &disk, &next, end, whole] {
            std::vector<char> buffer(whole ? m_options.readSize : kEdge);
            std::vector<std::vector<char>> comparing;
            for (std::size_t i = next++; i < end && !cancelled(); i = next++) {
                Candidate& c = *items[i];
                if (whole && !c.together.empty()) {
                    compareFiles(c.together, comparing, disk);
                } else {
                    hashFile(c, whole, buffer, disk);
                }
            }
        };
        const std::size_t count =
            std::min<std::size_t>(perDisk, whole ? end - begin : (end - begin + 63) / 64);
        for (std::size_t t = 0; t < count; ++t) {
            threads.emplace_back(readDisk);
        }
        begin = end;
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

// Keeps the candidates that have a partner of equal size and digest (failed ones out), sorted
// so that partners are next to each other.
void KeepEqual(std::vector<Candidate*>& items, bool byDigest) {
    std::erase_if(items, [](const Candidate* c) { return c->failed; });
    std::sort(items.begin(), items.end(), [byDigest](const Candidate* a, const Candidate* b) {
        if (a->size != b->size) {
            return a->size > b->size;
        }
        if (byDigest && a->digest != b->digest) {
            return a->digest < b->digest;
        }
        return a->firstLink < b->firstLink;
    });
    const auto same = [byDigest](const Candidate* a, const Candidate* b) {
        return a->size == b->size && (!byDigest || a->digest == b->digest);
    };
    std::vector<Candidate*> kept;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if ((i > 0 && same(items[i - 1], items[i])) ||
            (i + 1 < items.size() && same(items[i], items[i + 1]))) {
            kept.push_back(items[i]);
        }
    }
    items.swap(kept);
}

std::uint64_t EdgeBytes(std::int64_t size) {
    return static_cast<std::uint64_t>(std::min(size, 2 * kEdge));
}

} // namespace

bool DuplicateGroup::hasLinks(std::size_t i) const {
    return (i > 0 && file[i - 1] == file[i]) || (i + 1 < file.size() && file[i + 1] == file[i]);
}

bool HasSharedExtents(int fd) {
    constexpr std::uint32_t kExtents = 64;
    // The head and its extents in one block of 8-byte words, as the ioctl wants them.
    std::vector<std::uint64_t> words((sizeof(fiemap) + kExtents * sizeof(fiemap_extent)) / 8);
    auto* map = reinterpret_cast<fiemap*>(words.data());
    std::uint64_t start = 0;
    for (;;) {
        std::fill(words.begin(), words.end(), 0);
        map->fm_start = start;
        map->fm_length = ~std::uint64_t{0} - start;
        map->fm_extent_count = kExtents;
        if (ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) {
            return false;
        }
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& e = map->fm_extents[i];
            if ((e.fe_flags & FIEMAP_EXTENT_SHARED) != 0) {
                return true;
            }
            if ((e.fe_flags & FIEMAP_EXTENT_LAST) != 0) {
                return false;
            }
            start = e.fe_logical + e.fe_length;
        }
    }
}

DuplicateResult FindDuplicates(const FoundFiles& files, const DuplicateOptions& options) {
    std::vector<std::uint32_t> rows(files.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<std::uint32_t>(i);
    }
    return FindDuplicates(files, std::move(rows), options);
}

DuplicateResult FindDuplicates(const FoundFiles& files, std::vector<std::uint32_t> rows,
                               const DuplicateOptions& options) {
    std::erase_if(rows,
                  [&](std::uint32_t r) { return r >= files.size() || files.row(r).size <= 0; });
    std::sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        const FoundRow& x = files.row(a);
        const FoundRow& y = files.row(b);
        if (x.size != y.size) {
            return x.size < y.size;
        }
        if (x.device != y.device) {
            return x.device < y.device;
        }
        return x.inode != y.inode ? x.inode < y.inode : a < b;
    });
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    // Stage 1: one candidate per inode, kept where another inode has its size.
    std::vector<Candidate> candidates;
    std::vector<std::uint32_t> linkRows;
    std::map<std::string, std::uint32_t> disks;
    std::map<std::uint64_t, std::uint32_t> diskOfDevice;
    for (std::size_t i = 0; i < rows.size();) {
        const FoundRow& first = files.row(rows[i]);
        std::size_t end = i;
        std::size_t inodes = 0;
        while (end < rows.size() && files.row(rows[end]).size == first.size) {
            const FoundRow& r = files.row(rows[end]);
            if (end == i || r.device != files.row(rows[end - 1]).device ||
                r.inode != files.row(rows[end - 1]).inode) {
                ++inodes;
            }
            ++end;
        }
        for (; inodes >= 2 && i < end; ++i) {
            const FoundRow& r = files.row(rows[i]);
            if (candidates.empty() || candidates.back().size != r.size ||
                candidates.back().device != r.device || candidates.back().inode != r.inode) {
                Candidate c;
                c.size = r.size;
                c.device = r.device;
                c.inode = r.inode;
                c.firstLink = static_cast<std::uint32_t>(linkRows.size());
                auto [at, added] = diskOfDevice.try_emplace(r.device, 0);
                if (added) {
                    at->second = disks.try_emplace(DiskKeyOf(r.device), disks.size()).first->second;
                }
                c.disk = at->second;
                candidates.push_back(c);
            }
            linkRows.push_back(rows[i]);
            ++candidates.back().linkCount;
        }
        i = end;
    }

    std::uint64_t toRead = 0;
    for (const Candidate& c : candidates) {
        toRead += EdgeBytes(c.size) + (c.size > 2 * kEdge ? static_cast<std::uint64_t>(c.size) : 0);
    }
    Reader reader(files, linkRows, options, toRead);
    std::vector<Candidate*> items;
    for (Candidate& c : candidates) {
        items.push_back(&c);
    }

    // Stage 2: the edges (the whole of a small file).
    reader.run(items, false);
    KeepEqual(items, true);
    // Stage 3: the whole of the larger files that are still equal.
    std::vector<Candidate*> whole;
    std::vector<Candidate*> done;
    std::uint64_t wholeBytes = 0;
    for (Candidate* c : items) {
        if (c->size > 2 * kEdge) {
            whole.push_back(c);
            wholeBytes += static_cast<std::uint64_t>(c->size);
        } else {
            done.push_back(c);
        }
    }
    // A size and edges that a few files share: those are compared with one another, which is
    // exact and costs no hashing; more are hashed.
    std::vector<Candidate*> jobs;
    for (std::size_t i = 0; i < whole.size();) {
        std::size_t end = i + 1;
        while (end < whole.size() && whole[end]->size == whole[i]->size &&
               whole[end]->digest == whole[i]->digest) {
            ++end;
        }
        if (end - i <= kMostCompared) {
            whole[i]->together = std::span<Candidate* const>(whole.data() + i, end - i);
            jobs.push_back(whole[i]);
        } else {
            jobs.insert(jobs.end(), whole.begin() + static_cast<std::ptrdiff_t>(i),
                        whole.begin() + static_cast<std::ptrdiff_t>(end));
        }
        i = end;
    }
    reader.setToRead(reader.bytesRead() + wholeBytes);
    reader.run(jobs, true);
    // Files compared that split into two or more groups share one edge digest: each is hashed
    // whole, which tells the groups apart (rare: it takes four files of one size and edges).
    std::vector<Candidate*> rehash;
    std::uint64_t rehashBytes = 0;
    for (Candidate* c : whole) {
        if (c->rehash && !c->failed) {
            c->together = {};
            rehash.push_back(c);
            rehashBytes += static_cast<std::uint64_t>(c->size);
        }
    }
    // Files that differed were not read to their end.
    reader.setToRead(reader.bytesRead() + rehashBytes);
    reader.run(rehash, true);
    reader.setToRead(reader.bytesRead());
    done.insert(done.end(), whole.begin(), whole.end());
    KeepEqual(done, true);

    DuplicateResult result;
    result.bytesRead = reader.bytesRead();
    result.problems = std::move(reader.problems);
    std::sort(result.problems.begin(), result.problems.end(),
              [](const DuplicateProblem& a, const DuplicateProblem& b) { return a.row < b.row; });
    if (reader.cancelled()) {
        result.cancelled = true;
        return result;
    }
    for (std::size_t i = 0; i < done.size();) {
        DuplicateGroup g;
        g.size = done[i]->size;
        g.digest = done[i]->digest;
        for (; i < done.size() && done[i]->size == g.size && done[i]->digest == g.digest; ++i) {
            const Candidate& c = *done[i];
            for (std::uint32_t k = 0; k < c.linkCount; ++k) {
                g.rows.push_back(linkRows[c.firstLink + k]);
                g.file.push_back(g.fileCount);
                g.sharedExtents.push_back(c.shared ? 1 : 0);
            }
            ++g.fileCount;
        }
        result.groups.push_back(std::move(g));
    }
    // Files in the order of their first row, links beside one another.
    for (DuplicateGroup& g : result.groups) {
        std::vector<std::size_t> order(g.rows.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            order[k] = k;
        }
        std::vector<std::uint32_t> firstOf(g.fileCount, ~0U);
        for (std::size_t k = 0; k < g.rows.size(); ++k) {
            firstOf[g.file[k]] = std::min(firstOf[g.file[k]], g.rows[k]);
        }
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const std::uint32_t fa = firstOf[g.file[a]];
            const std::uint32_t fb = firstOf[g.file[b]];
            return fa != fb ? fa < fb : g.rows[a] < g.rows[b];
        });
        DuplicateGroup sorted = g;
        std::vector<std::uint32_t> renumber(g.fileCount, ~0U);
        std::uint32_t next = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t from = order[k];
            sorted.rows[k] = g.rows[from];
            if (renumber[g.file[from]] == ~0U) {
                renumber[g.file[from]] = next++;
            }
            sorted.file[k] = renumber[g.file[from]];
            sorted.sharedExtents[k] = g.sharedExtents[from];
        }
        g = std::move(sorted);
    }
    std::sort(result.groups.begin(), result.groups.end(),
              [](const DuplicateGroup& a, const DuplicateGroup& b) {
                  if (a.copiesBytes() != b.copiesBytes()) {
                      return a.copiesBytes() > b.copiesBytes();
                  }
                  return a.size != b.size ? a.size > b.size : a.rows.front() < b.rows.front();
              });
    return result;
}

IdentityResult CheckKeptCopy(const FoundFiles& files, std::uint32_t row) {
    const FoundRow& r = files.row(row);
    FileIdentity expected;
    expected.device = r.device;
    expected.inode = r.inode;
    expected.size = r.size;
    expected.modification = {r.modifiedSeconds, r.modifiedNanoseconds};
    return CheckSameFile(files.fullPath(row), expected);
}
