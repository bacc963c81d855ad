#include "OpenExportFile.h"

#include "AsciiCase.h"
#include "ExportCleanup.h"
#include "PathParts.h"
#include "WriteTarget.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Holds back the cleanup signals in this thread, so that a temporary file is never created or
// renamed without its entry in the cleanup table being in step.
class BlockedCleanupSignals {
public:
    BlockedCleanupSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kExportCleanupSignals) {
            sigaddset(&set, sig);
        }
        ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~BlockedCleanupSignals() { ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    BlockedCleanupSignals(const BlockedCleanupSignals&) = delete;
    BlockedCleanupSignals& operator=(const BlockedCleanupSignals&) = delete;

private:
    sigset_t m_old{};
};

// Writing to a fifo whose reader has gone raises SIGPIPE, which would end the program; the
// export should fail instead. Holds SIGPIPE back in this thread and discards one it raised.
class HeldSigpipe {
public:
    explicit HeldSigpipe(bool hold) : m_hold(hold) {
        if (!m_hold) {
            return;
        }
        sigset_t set = PipeSet();
        ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
        m_wasPending = IsPending();
    }
    ~HeldSigpipe() {
        if (!m_hold) {
            return;
        }
        if (!m_wasPending && IsPending()) {
            const sigset_t set = PipeSet();
            const timespec now{};
            (void)::sigtimedwait(&set, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    HeldSigpipe(const HeldSigpipe&) = delete;
    HeldSigpipe& operator=(const HeldSigpipe&) = delete;

private:
    static sigset_t PipeSet() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        return set;
    }
    static bool IsPending() {
        sigset_t pending;
        return ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    }

    bool m_hold;
    bool m_wasPending = false;
    sigset_t m_old{};
};

// A new temporary file in `dirfd`, registered for the signal cleanup. `mode` goes through the
// umask and the folder's default ACL as for any new file.
std::optional<ExportFile::Temporary> CreateTemporary(int dirfd, mode_t mode, int& fd) {
    BlockedCleanupSignals blocked;
    std::string name;
    fd = CreateTemporaryFile(dirfd, ".bx-", mode, name);
    if (fd < 0) {
        return std::nullopt;
    }
    ExportFile::Temporary t;
    t.ticket = RememberExportTemporary(dirfd, name);
    t.name = std::move(name);
    return t;
}

void DiscardTemporary(int dirfd, const ExportFile::Temporary& t) {
    BlockedCleanupSignals blocked;
    (void)::unlinkat(dirfd, t.name.c_str(), 0);
    ForgetExportTemporary(t.ticket);
}

// Gives the new file the owner, group and mode of the one it replaces. The mode comes last,
// as a change of owner clears the set-user-ID and set-group-ID bits. False when the owner or
// the group could not be kept (only root may give a file away).
bool KeepOwnerAndMode(int fd, const struct stat& old) {
    struct stat now {};
    bool kept = ::fstat(fd, &now) == 0;
    if (kept && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        kept = false;
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid); // the group alone, if permitted
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0 && kept;
}

// An unnamed file to stage an export in: beside the target where the folder allows it (same
// disk, no extra room in memory), else in the temporary folder, else in memory. Being unnamed,
// nobody can reach it, and it goes when closed.
int CreateStaging(int dirfd) {
    int fd = ::openat(dirfd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        const char* tmp = std::getenv("TMPDIR");
        fd = ::open(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC,
                    0600);
    }
    if (fd < 0) {
        fd = ::memfd_create("brontelix-export", MFD_CLOEXEC);
    }
    return fd;
}

// Writes the file itself: a regular file through a staging file copied into it at the end, a
// character device or a fifo directly (a fifo without a reader fails at once rather than waiting
// for one).
std::unique_ptr<ExportFile> OpenInPlace(const std::string& target, int dirfd,
                                        const std::string& name, const struct stat& folder) {
    // The links were followed by the rule already: a link that appeared since is not followed.
    UniqueFd fd(
        ::openat(dirfd, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) {
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return nullptr;
    }
    if (!MayUseInFolder(folder, st)) {
        errno = EACCES; // put there by another user since it was looked at
        return nullptr;
    }
    if (S_ISBLK(st.st_mode)) {
        errno = ENOTSUP;
        return nullptr;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return nullptr;
    }
    if (S_ISREG(st.st_mode)) {
        UniqueFd staging(CreateStaging(dirfd));
        std::FILE* stream = staging ? ::fdopen(staging.get(), "w+b") : nullptr;
        if (stream == nullptr) {
            return nullptr;
        }
        (void)staging.release();
        return std::make_unique<ExportFile>(target, stream, ExportFile::Temporary{}, false,
                                            std::move(fd));
    }
    std::FILE* stream = ::fdopen(fd.get(), "wb");
    if (stream == nullptr) {
        return nullptr;
    }
    (void)fd.release();
    return std::make_unique<ExportFile>(target, stream, ExportFile::Temporary{},
                                        S_ISFIFO(st.st_mode));
}

// Writes to a temporary file that replaces the target at the end; `old` is the target's
// status, null when there is none yet.
std::unique_ptr<ExportFile> OpenReplacing(const std::string& target, UniqueFd& dir,
                                          const struct stat& folder, const std::string& name,
                                          const struct stat* old) {
    // While it is written, the replacement of an existing file is readable only by us.
    int fd = -1;
    std::optional<ExportFile::Temporary> temporary =
        CreateTemporary(dir.get(), old != nullptr ? 0600 : 0666, fd);
    if (!temporary) {
        // A file we may write in a folder we may not: as an editor does, write the file itself.
        if (old != nullptr && (errno == EACCES || errno == EPERM)) {
            return OpenInPlace(target, dir.get(), name, folder);
        }
        return nullptr;
    }
    if (old != nullptr && !KeepOwnerAndMode(fd, *old)) {
        // Replacing would hand the file to us; writing it in place keeps its owner. When it may
        // not be written, replacing it is still what the user may do in this folder.
        if (auto inPlace = OpenInPlace(target, dir.get(), name, folder)) {
            ::close(fd);
            DiscardTemporary(dir.get(), *temporary);
            return inPlace;
        }
    }
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        const int error = errno;
        ::close(fd);
        DiscardTemporary(dir.get(), *temporary);
        errno = error;
        return nullptr;
    }
    temporary->dirfd = dir.release();
    temporary->targetName = name;
    return std::make_unique<ExportFile>(target, stream, std::move(*temporary), false);
}

} // namespace

std::string_view PathExtension(std::string_view path) {
    return ExtensionOf(FileNameOf(path));
}

std::string ExportTargetPath(std::string_view path, std::string_view wantedExtension) {
    const std::string_view extension = PathExtension(path);
    std::string target(path);
    if (LowerAscii(extension) != LowerAscii(wantedExtension)) {
        target += wantedExtension;
    }
    return target;
}

ExportFile::ExportFile(std::string target, std::FILE* stream, Temporary temporary, bool pipe,
                       UniqueFd inPlace)
    : m_target(std::move(target)), m_stream(stream), m_temporary(std::move(temporary)),
      m_pipe(pipe), m_inPlace(std::move(inPlace)) {}

ExportFile::~ExportFile() {
    const int saved = errno;
    if (m_stream != nullptr) {
        HeldSigpipe held(m_pipe);
        std::fclose(m_stream);
    }
    if (m_temporary.dirfd >= 0) {
        if (!m_committed) {
            DiscardTemporary(m_temporary.dirfd, m_temporary);
        }
        ::close(m_temporary.dirfd);
    }
    errno = saved;
}

void ExportFile::fail(int error) {
    if (m_error == 0) {
        m_error = error != 0 ? error : EIO;
    }
}

void ExportFile::write(std::string_view bytes) {
    if (m_error != 0 || bytes.empty() || m_stream == nullptr) {
        return;
    }
    HeldSigpipe held(m_pipe);
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size()) {
        fail(errno);
    }
}

bool ExportFile::commit() {
    if (m_stream == nullptr) {
        errno = m_committed ? 0 : EBADF;
        return m_committed;
    }
    {
        HeldSigpipe held(m_pipe);
        if (m_error == 0 && std::fflush(m_stream) != 0) {
            fail(errno);
        }
        // Devices and fifos have nothing to sync; a staging file is not kept.
        struct stat st {};
        const int fd = fileno(m_stream);
        if (m_inPlace) {
            if (m_error == 0) {
                (void)copyInPlace(fd);
            }
        } else if (m_error == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   ::fsync(fd) != 0) {
            fail(errno);
        }
        if (std::fclose(m_stream) != 0) {
            fail(errno);
        }
        m_stream = nullptr;
    }
    m_committed = m_error == 0 && (m_temporary.dirfd < 0 || replaceTarget());
    if (!m_committed) {
        errno = m_error;
    }
    return m_committed;
}

bool ExportFile::copyInPlace(int staged) {
    const int target = m_inPlace.get();
    if (::ftruncate(target, 0) != 0) {
        fail(errno);
        return false;
    }
    off_t in = 0;
    off_t out = 0;
    for (;;) { // within one file system the kernel copies, or shares, the blocks itself
        const ssize_t n = ::copy_file_range(staged, &in, target, &out, std::size_t{1} << 30, 0);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                fail(errno);
                return false;
            }
            std::vector<char> buffer(std::size_t{1} << 20);
            for (;;) {
                const ssize_t got = ::pread(staged, buffer.data(), buffer.size(), in);
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got < 0) {
                    fail(errno);
                    return false;
                }
                if (got == 0) {
                    break;
                }
                for (ssize_t done = 0; done < got;) {
                    const ssize_t put = ::pwrite(target, buffer.data() + done,
                                                 static_cast<std::size_t>(got - done), out);
                    if (put < 0 && errno == EINTR) {
                        continue;
                    }
                    if (put <= 0) {
                        fail(put < 0 ? errno : EIO);
                        return false;
                    }
                    done += put;
                    out += put;
                }
                in += got;
            }
            break;
        }
    }
    if (::fsync(target) != 0) {
        fail(errno);
        return false;
    }
    return true;
}

bool ExportFile::replaceTarget() {
    BlockedCleanupSignals blocked;
    if (::renameat(m_temporary.dirfd, m_temporary.name.c_str(), m_temporary.dirfd,
                   m_temporary.targetName.c_str()) != 0) {
        fail(errno);
        return false;
    }
    ForgetExportTemporary(std::exchange(m_temporary.ticket, -1));
    return true;
}

std::unique_ptr<ExportFile> OpenExportFile(std::string_view path, std::string_view wantedExtension,
                                           std::string* refused) {
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    std::optional<WriteTarget> target =
        ResolveWriteTarget(ExportTargetPath(path, wantedExtension), refused);
    if (!target) {
        return nullptr;
    }
    if (!target->exists) {
        return OpenReplacing(target->path, target->folder, target->folderStat, target->name,
                             nullptr);
    }
    const struct stat& st = target->fileStat;
    if (S_ISBLK(st.st_mode)) {
        errno = ENOTSUP; // an export is no disk image
        return nullptr;
    }
    // Replacing a device or a fifo would put a plain file in its place; replacing one of several
    // hard links would cut it off from the others.
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
        return OpenInPlace(target->path, target->folder.get(), target->name, target->folderStat);
    }
    return OpenReplacing(target->path, target->folder, target->folderStat, target->name, &st);
}
