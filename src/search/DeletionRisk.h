#pragma once
// How much harm deleting a file may do: 0 (safe) to 10 (must not be deleted).

#include "FileAttributes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The score of `fullPath` with the attributes it has now. Windows paths ("C:\..." or "\\...")
// are scored by the Windows folder rules, every other path by the Linux ones; activeSwapFiles
// lists the swap files in use (Linux). Case-sensitive throughout.
[[nodiscard]] std::uint8_t DeletionRiskScoreOf(std::string_view fullPath,
                                               const FileAttributes& attributes,
                                               const std::vector<std::string>& activeSwapFiles);

// The same with the file's attributes and the swap files read now.
[[nodiscard]] std::uint8_t DeletionRiskScore(const std::string& fullPath);
