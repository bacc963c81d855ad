#pragma once
// Moving a listed file to the desktop's trash, so that the trash is the undo: the home trash
// (`$XDG_DATA_HOME/Trash`) for files on its volume, else the volume's own trash at its top
// folder (`.Trash/$uid` in an administrator's sticky `.Trash`, or `.Trash-$uid`), never a
// folder that another user owns or can write, and never a copy to another disk. Each trashed
// file gets an `info/<entry>.trashinfo` record (where it came from, when) that the desktop's
// trash tools read to list and restore it. Plain C++, any thread; one call per file.

#include "FileIdentity.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

enum class TrashOutcome : std::uint8_t {
    Trashed,
    Changed, // not the file that was listed (see CheckSameFile): left alone
    Failed,  // left alone; TrashFailure tells why
};

struct TrashFailure {
    enum class Kind : std::uint8_t {
        System,       // `error` (an errno value), at `folder` when it names one
        UnsafeFolder, // `folder` is a link, another user's, or open to others
        NoTrash,      // the file's volume has no trash of the user's and none can be made at
                      // its top folder `folder`; `error` tells why
    };
    Kind kind = Kind::System;
    int error = 0;
    std::string folder;
};

// Moves the file at `path` (bytes as the file system names it) to the trash, only when it is
// still the file `expected` describes. The parent folder is opened once; the check, the trash's
// volume and the move all act on that descriptor, so that a folder swapped on the way cannot
// make another file of the same name go. The record is written and flushed before the move and
// removed again when the move fails. `failure` is filled for Failed.
[[nodiscard]] TrashOutcome
MoveToTrashIfSameFile(const std::string& path, const FileIdentity& expected, TrashFailure* failure);

// The text of a `.trashinfo` record: `path` (absolute for the home trash, relative to the
// volume's top folder otherwise) percent-encoded byte by byte, '/' and the unreserved URI
// characters kept; `when` as local time YYYY-MM-DDThh:mm:ss.
[[nodiscard]] std::string TrashInfoText(std::string_view path, std::time_t when);
