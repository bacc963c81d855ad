// Whether the result list shows any row, judged from its painted pixels. Shared by the window's
// tests and its bench.
#pragma once

#include "ResultListView.h"

#include <QColor>
#include <QImage>
#include <algorithm>

// Every row paints its picture at the left end, odd rows their stripe: anything there that is
// not the list's background is a row shown.
inline bool ShowsARow(ResultListView* list) {
    const QImage image = list->viewport()->grab().toImage();
    const QColor base = list->palette().color(QPalette::Base);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < std::min(40, image.width()); ++x) {
            if (image.pixelColor(x, y) != base) {
                return true;
            }
        }
    }
    return false;
}
