#pragma once
// One listed file as a record of its own: what an action, the details or a test is given.
// The list itself keeps its files compactly (FoundFiles) and makes these on demand.
// Paths are UTF-8 as the file system returned them (bytes kept even when not valid UTF-8).

#include "AsciiCase.h"
#include "PathParts.h"
#include "TDateTime.h"
#include "TypeClasses.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// No registered icon; no registered icon and the file is an ".exe".
inline constexpr std::int32_t NoIcon = -1;
inline constexpr std::int32_t NoIconExe = -2;
// RiskScore of a file listed without the deletion analysis.
inline constexpr std::uint8_t NotAnalysed = 255;

class FileInfo {
public:
    FileInfo(std::string fullPath, std::string fileName, std::int64_t fileSize,
             std::uint8_t typeClass, std::int32_t iconIndex, std::uint8_t riskScore,
             TDateTime creationDate, TDateTime lastAccessDate, TDateTime lastWriteDate);

    std::string FullPath;
    std::string FileName;
    std::int64_t FileSize;
    std::uint8_t TypeClass;
    std::int32_t IconIndex;
    std::uint8_t RiskScore;
    // Which file this is, as the scan saw it: an action on the file first checks that its path
    // still names the same one. Placed to fill gaps rather than grow the record.
    std::uint32_t ModifiedNanoseconds = 0;
    TDateTime CreationDate;
    TDateTime LastAccessDate;
    TDateTime LastWriteDate;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t ModifiedSeconds = 0; // since the Unix epoch
    // The space the file takes on its disk: what deleting it frees.
    std::int64_t SizeOnDisk = 0;
};

// Whether the file takes far less space on its disk than its size (sparse, compressed or
// deduplicated): deleting it frees little.
[[nodiscard]] inline bool TakesLittleSpace(const FileInfo& f) {
    return f.SizeOnDisk < f.FileSize / 2;
}
