// Whether the result list shows any row, judged from its painted pixels; and one row painted
// alone. Shared by the window's tests and its bench.
#pragma once

#include "ResultListModel.h"
#include "ResultRowDelegate.h"
#include "UnitMain.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <optional>

// Row `row` of the list as the window paints it, `width` pixels wide on black: in the list's
// own palette unless another is given.
inline QImage PaintedRow(TMainForm& w, int row, int width,
                         const std::optional<QPalette>& palette = std::nullopt,
                         QStyle::State state = QStyle::State_None) {
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, RowHeight);
    option.palette = palette.value_or(w.ListBox->palette());
    option.font = w.ListBox->font();
    option.widget = w.ListBox;
    option.state = state;
    QImage image(width, RowHeight, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        w.RowDelegate->paint(&p, option, w.Model->index(row));
    }
    return image;
}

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
