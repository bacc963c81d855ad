/*
 * Reads a regular file into memory in 64 KiB chunks, stopping at end of file or once the text
 * passes the limit, and reports failure as an errno value.
 */
#include "WholeFile.h"

#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WholeFile ReadWholeFile(const std::string& path, std::size_t limit) {
    WholeFile file;
    // O_NONBLOCK: a FIFO in the file's place must not hang the program; no effect on a file.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        file.error = errno;
        return file;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        file.error = S_ISREG(st.st_mode) ? errno : EINVAL;
        return file;
    }
    char buffer[65536];
    // The text may overshoot the limit by up to one chunk: limit 100 and a 200-byte file end with
    // 200 bytes, which marks it too large.
    while (file.text.size() <= limit) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            file.error = errno;
            // On a read error no partial text is returned.
            file.text.clear();
            return file;
        }
        if (n == 0) {
            break;
        }
        file.text.append(buffer, static_cast<std::size_t>(n));
    }
    return file;
}
