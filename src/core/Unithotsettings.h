#pragma once
// The one record of the program's options. The window's quick-settings boxes mirror fields
// 1..8; the settings store loads and saves it. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

class TSettings {
public:
    bool SearchInSubfolders = true;
    bool AutoscrollList = true;
    bool ShowSize = true;
    bool ShowFullPath = true;
    bool Analyze = false;
    bool CompareCreated = false;
    bool CompareModified = false;
    bool CompareAccessed = false;
    bool UseSystemIcon = false;
    bool SystemIconsLoaded = false; // run-time state, never stored
    bool ShowIconInTray = true;
    bool AnimationIcon = true;
    bool MinimizeToTray = false;
    std::int32_t StyleHotSettings = 1; // 0 tabs, 1 buttons, 2 flat buttons
    std::int32_t Lang = 0;
    std::int32_t PaddingForSize = 80;
    bool OneFileSystem = false; // the search stays on the folder's file system
    // What the search leaves out: glob patterns, or folders by their full path.
    std::vector<std::string> ExcludedFolders;
    // The folders searched last, the newest first: the path box offers them, and the first is
    // in the box at the next start.
    std::vector<std::string> RecentFolders;
    static constexpr std::size_t RecentFolderCount = 10;
    // The map of where the space goes beside the list, and its width in pixels.
    bool ShowMap = false;
    std::int32_t MapWidth = 400;
};
