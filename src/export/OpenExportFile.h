#pragma once
// The export target: the extension rule, and a file written the way a careful editor saves.
//
// Normally the export goes to a temporary file beside the target, which replaces the target
// only once it has been written and synced completely, so a failed export never leaves a broken
// file in place of an old one. The replacement keeps the old file's mode and, where the system
// permits, its owner and group; a new file gets the mode the folder and the umask give it.
// A symbolic link is followed to the file it names (a dangling one: that file is created), and
// the link stays; but never a link, nor into a file, that another user put in a sticky,
// world-writable folder such as /tmp (see WriteTarget.h). The file is written in place instead
// when replacing it would change what it is: it has other hard links, it is a character device or
// a fifo, or it is writable while its folder is not, or its owner or group could not be kept. A
// regular file written in place gets the export from a staging file of its own (unnamed) once the
// export is whole, so a failed or cancelled export leaves it as it was too; a device or a fifo is
// written as the export goes. A block device, a socket or a folder is refused.

#include "UniqueFd.h"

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
    ~ExportFile(); // removes the temporary file unless commit() succeeded; keeps errno
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    void write(std::string_view bytes);
    // Flushes, syncs and puts the file in place. False when anything failed since opening, with
    // errno telling why; the file is then as it was, unless the failure came while the staged
    // export was copied into a file written in place, or while a device or fifo was written.
    [[nodiscard]] bool commit();
    // The file that receives the export: the target after its symbolic links.
    [[nodiscard]] const std::string& target() const { return m_target; }

    struct Temporary {
        int dirfd = -1; // the target's folder (O_PATH); -1 when the target is written in place
        std::string name;
        std::string targetName; // the target's name in that folder
        int ticket = -1;        // in the signal cleanup table
    };
    // Made by OpenExportFile; takes `stream` and the temporary's folder. With `inPlace` (a
    // regular file written in place), `stream` writes the staging file copied into it at the end.
    ExportFile(std::string target, std::FILE* stream, Temporary temporary, bool pipe,
               UniqueFd inPlace = UniqueFd());

private:
    void fail(int error);
    [[nodiscard]] bool replaceTarget();
    // The staging file `staged` copied over the file written in place, and synced.
    [[nodiscard]] bool copyInPlace(int staged);

    std::string m_target;
    std::FILE* m_stream;
    Temporary m_temporary;
    bool m_pipe;     // a fifo: a reader that goes away must not end the program
    int m_error = 0; // the first failure
    bool m_committed = false;
    UniqueFd m_inPlace; // a regular file written in place: the staging file goes into it
};

// Opens the file that receives an export to `path` (after the extension rule); null when it
// cannot be created or opened (no such folder, no right to write, an invalid name, a folder or
// a block device at the target), with errno telling why. A link or file refused as another
// user's gives EACCES and its path in `refused`.
[[nodiscard]] std::unique_ptr<ExportFile> OpenExportFile(std::string_view path,
                                                         std::string_view wantedExtension,
                                                         std::string* refused = nullptr);
