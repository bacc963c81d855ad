#pragma once
// Reading a whole (small) file: settings, /proc and /sys text. Plain C++, any thread.

#include <cstddef>
#include <string>

struct WholeFile {
    std::string text; // reading stops once it holds more than the limit: "too large"
    int error = 0;    // 0, else the errno value; ENOENT when there is no file, EINVAL when the
                      // path names something other than a regular file (a FIFO, a folder)
};

// The content of the regular file at `path`, links followed. Never waits on a FIFO or a
// device put in the file's place: those are refused unread.
[[nodiscard]] WholeFile ReadWholeFile(const std::string& path, std::size_t limit);
