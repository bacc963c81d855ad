// What the command-line tests keep of one brontelix-cli run, and reading back what it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The whole file, byte for byte ("" when it cannot be read).
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
