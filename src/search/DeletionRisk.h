#pragma once
// How much harm deleting a file may do: 0 (safe) to 10 (must not be deleted).

#include "FileAttributes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The score of `fullPath` with the attributes it has now. Windows paths ("C:\..." or "\\...")
// are scored by the Windows folder rules, every other path by the Linux ones, whose folder
// tests expect the folder as the system resolves it (see ResolvedFolderPath); activeSwapFiles
// lists the swap files in use (Linux), resolved. Case-sensitive throughout.
[[nodiscard]] std::uint8_t DeletionRiskScoreOf(std::string_view fullPath,
                                               const FileAttributes& attributes,
                                               const std::vector<std::string>& activeSwapFiles);

// `fullPath` with its folder resolved (links, ".", "..", a relative start), its name kept;
// `fullPath` itself when the folder cannot be resolved.
[[nodiscard]] std::string ResolvedFolderPath(const std::string& fullPath);

// The same with the folder resolved, and the file's attributes and the swap files read now.
[[nodiscard]] std::uint8_t DeletionRiskScore(const std::string& fullPath);
