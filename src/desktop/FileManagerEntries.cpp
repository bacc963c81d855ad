/*
 * Finds the per-user entry locations from the XDG variables, then writes or removes every
 * folder-menu entry through the per-format writers. Writing goes in a fixed order (service menu,
 * the two script folders, the action file, then the shared uca.xml) and stops at the first
 * problem. Removal visits the same entries and counts what it found in one FileManagerRemoval. For
 * each entry that was present, it prunes the now-empty folders above it.
 */
#include "FileManagerEntries.h"

#include "DolphinServiceMenu.h"
#include "FileManagerFiles.h"
#include "FileManagerScripts.h"
#include "NemoAction.h"
#include "ThunarAction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <unistd.h>

namespace {

using Problem = std::optional<FileManagerProblem>;

// An unset, empty or relative value falls back, so XDG_DATA_HOME="data" gives home +
// "/.local/share".
QString XdgFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

// Drops each single '&' and turns "&&" into one '&', so "&Search && go" gives "Search & go". A
// lone '&' at the end is dropped.
QString WithoutAccelerator(const QString& text) {
    QString plain;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k] != '&') {
            plain += text[k];
        } else if (k + 1 < text.size() && text[k + 1] == '&') {
            plain += '&';
            ++k;
        }
    }
    return plain;
}

// Takes away `folder` and the folders above it, `levels` in all, while they are empty: the
// first that holds anything (or that cannot go) ends it.
void RemoveEmptyFolders(QString folder, int levels) {
    for (; levels > 0; --levels) {
        // rmdir fails on a folder that still holds anything, and that failure ends the climb. With
        // levels 2 on .../kio/servicemenus, it removes servicemenus and then kio.
        if (::rmdir(QFile::encodeName(folder).constData()) != 0) {
            return;
        }
        folder = QFileInfo(folder).path();
    }
}

} // namespace

FileManagerFolders FileManagerFolders::FromEnvironment() {
    // HOME is used whenever it is set; QDir::homePath only fills in when it is not.
    const QString home = qEnvironmentVariable("HOME", QDir::homePath());
    return {XdgFolder("XDG_DATA_HOME", home + "/.local/share"),
            XdgFolder("XDG_CONFIG_HOME", home + "/.config")};
}

QString FileManagerFolders::dolphinServiceMenu() const {
    return dataHome + "/kio/servicemenus/brontelix-search.desktop";
}

QString FileManagerFolders::nautilusScripts() const {
    return dataHome + "/nautilus/scripts";
}

QString FileManagerFolders::cajaScripts() const {
    return configHome + "/caja/scripts";
}

QString FileManagerFolders::nemoAction() const {
    return dataHome + "/nemo/actions/brontelix-search.nemo_action";
}

QString FileManagerFolders::thunarActions() const {
    return configHome + "/Thunar/uca.xml";
}

std::optional<FileManagerProblem> WriteFileManagerEntries(const FileManagerFolders& folders,
                                                          const QString& program,
                                                          const QString& menuText) {
    // The menu text without its accelerator marks is the name every entry shows, and through
    // ScriptName it is also the scripts' file name.
    const QString name = WithoutAccelerator(menuText);
    if (Problem problem =
            WriteWhole(folders.dolphinServiceMenu(), DolphinServiceMenu(program, name), true)) {
        return problem;
    }
    if (Problem problem =
            WriteScript(folders.nautilusScripts(), ScriptName(name), NautilusScript(program))) {
        return problem;
    }
    if (Problem problem =
            WriteScript(folders.cajaScripts(), ScriptName(name), CajaScript(program))) {
        return problem;
    }
    if (Problem problem = WriteWhole(folders.nemoAction(), NemoAction(program, name), false)) {
        return problem;
    }
    // The uca.xml edit comes last, and its outcome, a problem or none, is the result.
    return WriteThunarAction(folders.thunarActions(), program, name);
}

FileManagerRemoval RemoveFileManagerEntries(const FileManagerFolders& folders) {
    FileManagerRemoval removal;
    // Each entry with the folders that activating may have made for it, below the XDG folders
    // (kio/servicemenus, nautilus/scripts, ...): where ours was, they go too once empty. What
    // made them is not recorded; a folder with anything else in it stays.
    const auto removeIn = [&removal](const QString& folder, int levels, const auto& remove) {
        // Only an entry that was found can have left its folders behind, so comparing the count
        // before and after decides whether to prune.
        const int before = removal.found;
        remove();
        if (removal.found > before) {
            RemoveEmptyFolders(folder, levels);
        }
    };
    const auto entryFolder = [](const QString& path) { return QFileInfo(path).path(); };
    // Two levels for the single files and script folders (servicemenus, then kio); one for the
    // uca.xml folder, which sits directly under the config home.
    removeIn(entryFolder(folders.dolphinServiceMenu()), 2,
             [&] { RemoveFile(folders.dolphinServiceMenu(), removal); });
    removeIn(folders.nautilusScripts(), 2,
             [&] { RemoveOurScripts(folders.nautilusScripts(), QString(), removal); });
    removeIn(folders.cajaScripts(), 2,
             [&] { RemoveOurScripts(folders.cajaScripts(), QString(), removal); });
    removeIn(entryFolder(folders.nemoAction()), 2,
             [&] { RemoveFile(folders.nemoAction(), removal); });
    removeIn(entryFolder(folders.thunarActions()), 1,
             [&] { RemoveThunarAction(folders.thunarActions(), removal); });
    return removal;
}
