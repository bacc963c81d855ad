#include "UnitFileInfo.h"

#include <utility>

std::string_view FileNameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtensionOf(std::string_view name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

FileInfo::FileInfo(std::string fullPath, std::string fileName, std::int64_t fileSize,
                   std::uint8_t typeClass, std::int32_t iconIndex, std::uint8_t riskScore,
                   TDateTime creationDate, TDateTime lastAccessDate, TDateTime lastWriteDate)
    : FullPath(std::move(fullPath)), FileName(std::move(fileName)), FileSize(fileSize),
      TypeClass(typeClass), IconIndex(iconIndex), RiskScore(riskScore), CreationDate(creationDate),
      LastAccessDate(lastAccessDate), LastWriteDate(lastWriteDate) {
    // Executables without an icon of their own get the generic program icon.
    if (IconIndex == NoIcon && LowerAscii(ExtensionOf(FullPath)) == ".exe") {
        IconIndex = NoIconExe;
    }
}
