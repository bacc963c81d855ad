#pragma once
// The program's own pictures, from the compiled-in resources.

#include <QIcon>
#include <string_view>
#include <vector>

// The type-class icons in class order (kTypeClasses), then the properties and web-search row
// buttons: the order of ResultRowDelegate's image indexes.
[[nodiscard]] std::vector<QIcon> ListImages();
// The 8 tray frames; frame 0 is the resting icon.
[[nodiscard]] std::vector<QIcon> TrayFrames();
[[nodiscard]] QIcon
AppIcon(std::string_view name); // "brontelix", "start-search", "page-basic", ...
