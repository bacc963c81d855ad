#pragma once
// The program's own pictures, from the compiled-in resources.

#include <QIcon>
#include <vector>

// The 18 type-class icons, then the properties and web-search row buttons.
[[nodiscard]] std::vector<QIcon> ListImages();
// The 8 tray frames; frame 0 is the resting icon.
[[nodiscard]] std::vector<QIcon> TrayFrames();
[[nodiscard]] QIcon AppIcon(const char* name); // "brontelix", "start-search", "page-basic", ...
