#pragma once
// The own icon of a Windows program (a PE file: ".exe"), as the bytes of an icon file that holds
// that one picture, for an image reader to decode. Plain C++, any thread.
//
// Only the headers, the section table, the resource tree and the one picture chosen are read
// (programs can be gigabytes). The file may be hostile: every offset and count is checked
// against the file and against the limits below, and anything out of place gives "no icon".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ExecutableIconLimits {
inline constexpr std::size_t MaxSections = 1024;
inline constexpr std::size_t MaxGroupBytes = 6 + 14 * 1024; // a group of up to 1024 pictures
inline constexpr std::size_t MaxImageBytes = 2 * 1024 * 1024;
} // namespace ExecutableIconLimits

// Of the program's first group icon (RT_GROUP_ICON), the picture nearest 16 x 16: the smallest
// at least 16 pixels wide, else the largest; of equal widths the one of more colours. The
// result is an ".ico" file (ICONDIR, one ICONDIRENTRY, the picture: a DIB or a PNG as stored,
// of at most 256 x 256 by its header); empty when the program has no icon or is not a readable
// PE file. `fd` is read with pread only, so its file position does not matter.
[[nodiscard]] std::vector<std::uint8_t> ExecutableIconOfFd(int fd);

// The same for the file at `path`: opened without following a symbolic link in its last
// component and without blocking (a FIFO is no program), read only when it is a regular file.
[[nodiscard]] std::vector<std::uint8_t> ExecutableIconOf(const std::string& path);
