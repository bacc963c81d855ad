#pragma once
// The one record of the program's options. The window's quick-settings boxes mirror fields
// 1..8; the settings store loads and saves it. GUI thread only.

#include <cstdint>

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
};
