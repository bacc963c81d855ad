#pragma once
// The export target: the extension rule, and a file that replaces the target only once it has
// been written completely, so a failed export never leaves a broken file in place of an old one.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// The extension of the name in `path`: from its last "." after the last "/", or empty.
[[nodiscard]] std::string_view PathExtension(std::string_view path);

// `path` with `wantedExtension` (".txt" or ".htm") appended unless its extension (from the last
// "." after the last "/") already equals it, ignoring case: "list.TXT" stays, "list.csv" becomes
// "list.csv.txt", "x.html" becomes "x.html.htm".
[[nodiscard]] std::string ExportTargetPath(std::string_view path, std::string_view wantedExtension);

// Not thread-safe; one writer owns it.
class ExportFile {
public:
    ~ExportFile(); // removes the temporary file unless commit() succeeded
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    void write(std::string_view bytes);
    // Flushes, syncs and renames over the target. False when anything failed since opening;
    // the target is then as it was.
    [[nodiscard]] bool commit();
    [[nodiscard]] const std::string& target() const { return m_target; }

private:
    friend std::unique_ptr<ExportFile> OpenExportFile(std::string_view, std::string_view);
    ExportFile(std::string target, std::string temporary, std::FILE* stream);

    std::string m_target;
    std::string m_temporary;
    std::FILE* m_stream;
    bool m_failed = false;
    bool m_committed = false;
};

// Opens a temporary file beside the target of `path` (after the extension rule); null when it
// cannot be created (no such folder, no right to write, an invalid name).
[[nodiscard]] std::unique_ptr<ExportFile> OpenExportFile(std::string_view path,
                                                         std::string_view wantedExtension);
