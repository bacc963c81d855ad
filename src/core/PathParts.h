#pragma once
// The parts of a path as the file system names it, bytes kept. Plain C++, any thread.

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// The name part of a path: everything after its last "/".
[[nodiscard]] constexpr std::string_view FileNameOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The extension of a name: from its last "." to the end, dot included; empty without a dot.
[[nodiscard]] constexpr std::string_view ExtensionOf(std::string_view name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// The folder part of a path: before its last "/"; "/" for a name in the root, "." for a path
// without a "/".
[[nodiscard]] constexpr std::string_view FolderOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string_view(".")
           : slash == 0                    ? path.substr(0, 1)
                                           : path.substr(0, slash);
}

// `path` with its links, "." and ".." resolved (realpath), nullopt when that fails (errno set).
[[nodiscard]] inline std::optional<std::string> RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return std::nullopt;
    }
    std::string resolved = real;
    std::free(real);
    return resolved;
}
