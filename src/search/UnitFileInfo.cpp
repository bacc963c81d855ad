/*
 * Builds a FileInfo from its parts, moving the two strings in, and gives an iconless ".exe" its
 * own marker.
 */
#include "UnitFileInfo.h"

#include <utility>

FileInfo::FileInfo(std::string fullPath, std::string fileName, std::int64_t fileSize,
                   std::uint8_t typeClass, std::int32_t iconIndex, std::uint8_t riskScore,
                   TDateTime creationDate, TDateTime lastAccessDate, TDateTime lastWriteDate)
    : FullPath(std::move(fullPath)), FileName(std::move(fileName)), FileSize(fileSize),
      TypeClass(typeClass), IconIndex(iconIndex), RiskScore(riskScore), CreationDate(creationDate),
      LastAccessDate(lastAccessDate), LastWriteDate(lastWriteDate) {
    // Executables without an icon of their own get the generic program icon.
    if (IconIndex == NoIcon && LowerAscii(ExtensionOf(FullPath)) == ".exe") {
        // The extension is lower-cased first, so "SETUP.EXE" matches too; any index other than
        // NoIcon is kept as given.
        IconIndex = NoIconExe;
    }
}
