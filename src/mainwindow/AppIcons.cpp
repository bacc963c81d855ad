#include "AppIcons.h"

#include <QString>

namespace {
const char* const kListImageFiles[] = {
    "class-00-video",         "class-01-audio",       "class-02-raster-image",
    "class-03-vector-image",  "class-04-disc-image",  "class-05-archive",
    "class-06-document",      "class-07-executable",  "class-08-web-page",
    "class-09-temporary",     "class-10-system-file", "class-11-data-file",
    "class-12-configuration", "class-13-model-3d",    "class-14-adi-adt",
    "class-15-source-code",   "class-16-eta",         "class-17-unclassified",
    "button-properties",      "button-web-search",
};
} // namespace

QIcon AppIcon(const char* name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

std::vector<QIcon> ListImages() {
    std::vector<QIcon> icons;
    for (const char* name : kListImageFiles) {
        icons.push_back(AppIcon(name));
    }
    return icons;
}

std::vector<QIcon> TrayFrames() {
    std::vector<QIcon> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back(QIcon(QStringLiteral(":/icons/tray-%1.svg").arg(i)));
    }
    return frames;
}
