#include "OpenExportFile.h"

#include "AsciiCase.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
mode_t DefaultFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
} // namespace

std::string_view PathExtension(std::string_view path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        return path.substr(dot);
    }
    return {};
}

std::string ExportTargetPath(std::string_view path, std::string_view wantedExtension) {
    const std::string_view extension = PathExtension(path);
    std::string target(path);
    if (LowerAscii(extension) != LowerAscii(wantedExtension)) {
        target += wantedExtension;
    }
    return target;
}

ExportFile::ExportFile(std::string target, std::string temporary, std::FILE* stream)
    : m_target(std::move(target)), m_temporary(std::move(temporary)), m_stream(stream) {}

ExportFile::~ExportFile() {
    if (m_stream != nullptr) {
        std::fclose(m_stream);
    }
    if (!m_committed) {
        ::unlink(m_temporary.c_str());
    }
}

void ExportFile::write(std::string_view bytes) {
    if (!m_failed && !bytes.empty() &&
        std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size()) {
        m_failed = true;
    }
}

bool ExportFile::commit() {
    if (m_stream == nullptr) {
        return false;
    }
    bool ok = !m_failed && std::fflush(m_stream) == 0 && ::fsync(fileno(m_stream)) == 0;
    ok = std::fclose(m_stream) == 0 && ok;
    m_stream = nullptr;
    if (ok && std::rename(m_temporary.c_str(), m_target.c_str()) == 0) {
        m_committed = true;
    }
    return m_committed;
}

std::unique_ptr<ExportFile> OpenExportFile(std::string_view path, std::string_view wantedExtension) {
    if (path.empty()) {
        return nullptr;
    }
    std::string target = ExportTargetPath(path, wantedExtension);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return nullptr;
    }
    std::string temporary = target + ".brontelix-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return nullptr;
    }
    ::fchmod(fd, DefaultFileMode());
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<ExportFile>(new ExportFile(std::move(target), std::move(temporary), stream));
}
