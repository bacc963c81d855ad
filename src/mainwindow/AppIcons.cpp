/*
 * Loads the program's SVG icons from the compiled-in resources under :/icons, by name or, for the
 * tray, by frame number.
 */
#include "AppIcons.h"

#include "TypeClasses.h"

#include <QString>

QIcon AppIcon(std::string_view name) {
    // The size is passed explicitly because a string_view need not end in a zero byte.
    return QIcon(QStringLiteral(":/icons/%1.svg")
                     .arg(QLatin1String(name.data(), static_cast<qsizetype>(name.size()))));
}

std::vector<QIcon> ListImages() {
    std::vector<QIcon> icons;
    for (const TypeClassRow& row : kTypeClasses) {
        icons.push_back(AppIcon(row.icon));
    }
    // These two come after every type class, so their indexes follow the class count.
    icons.push_back(AppIcon("button-properties"));
    icons.push_back(AppIcon("button-web-search"));
    return icons;
}

std::vector<QIcon> TrayFrames() {
    std::vector<QIcon> frames;
    for (int i = 0; i < 8; ++i) {
        frames.push_back(QIcon(QStringLiteral(":/icons/tray-%1.svg").arg(i)));
    }
    return frames;
}
