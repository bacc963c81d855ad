#pragma once
// "Search with Brontelix" in the folder menus of the common Linux file managers, for the user
// alone: a Dolphin service menu, Nautilus and Caja scripts, a Nemo action and a Thunar custom
// action in its uca.xml. Each starts the program with "/path" and the folder (the folder that
// was clicked, or the open folder when the click was on its empty area). Plain file work on
// any thread; nothing here asks or shows anything.
//
// This header is the whole interface; each file manager's writer sits in files of its own
// (DolphinServiceMenu, FileManagerScripts for Nautilus and Caja, NemoAction, ThunarAction with
// the uca.xml editor ThunarUca), over the shared file work of FileManagerFiles.

#include <QString>
#include <optional>
#include <vector>

// Where the user's entries live.
struct FileManagerFolders {
    QString dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    QString configHome; // $XDG_CONFIG_HOME, else ~/.config

    // From HOME, XDG_DATA_HOME and XDG_CONFIG_HOME; an XDG value that is empty or relative is
    // ignored, as the XDG base directory rules say.
    [[nodiscard]] static FileManagerFolders FromEnvironment();

    [[nodiscard]] QString dolphinServiceMenu() const;
    [[nodiscard]] QString nautilusScripts() const; // a folder: the script's name is the menu text
    [[nodiscard]] QString cajaScripts() const;     // the same
    [[nodiscard]] QString nemoAction() const;
    [[nodiscard]] QString thunarActions() const; // uca.xml, shared with the user's own actions
};

// A file that could not be written, read or removed, and why (the system's words).
struct FileManagerProblem {
    QString path;
    QString reason;
};

// The Thunar action's unique-id: how ours is told from the user's own.
inline constexpr char kThunarActionId[] = "brontelix-search-folder";

// Writes every entry: each starts `program` (an absolute path) with "/path" and the folder, under
// `menuText` (a language table text; its "&" accelerator mark is dropped, "&&" gives "&").
// Rewriting gives the same files, so activating twice is harmless; our Nautilus and Caja scripts
// under another name (the menu text of another language) are removed. Stops at the first entry
// that cannot be written and names it; the entries written before it stay. A uca.xml that does
// not parse is left untouched and named.
[[nodiscard]] std::optional<FileManagerProblem>
WriteFileManagerEntries(const FileManagerFolders& folders, const QString& program,
                        const QString& menuText);

struct FileManagerRemoval {
    int found = 0;                            // our entries that were there
    std::vector<FileManagerProblem> problems; // ours that stay, or files that could not be read

    // The entries are one function, so it counts as removed when some of it was there and none
    // of it is left; with nothing there, the function was not active, which is the "already
    // deactivated" outcome.
    [[nodiscard]] bool succeeded() const { return found > 0 && problems.empty(); }
};

// Removes exactly our entries: the two files of our own name, the Nautilus and Caja scripts that
// carry our marker line (whatever their name), and the Thunar action with our unique-id; the
// user's other actions and scripts are not touched. A uca.xml left as activating made it, with no
// action in it, goes as well; so do the folders that held an entry of ours (kio/servicemenus and
// kio, nautilus/scripts and nautilus, ..., Thunar) when nothing else is in them.
[[nodiscard]] FileManagerRemoval RemoveFileManagerEntries(const FileManagerFolders& folders);
