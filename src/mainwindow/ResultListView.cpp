#include "ResultListView.h"

#include "Unithotsettings.h"

#include <QMouseEvent>

ResultListView::ResultListView(TSettings* settings, QWidget* parent)
    : QListView(parent), m_settings(settings) {
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
}

void ResultListView::setRowDelegate(ResultRowDelegate* delegate) {
    m_delegate = delegate;
    setItemDelegate(delegate);
}

bool ResultListView::onSizeBoundary(int x) const {
    const int boundary = m_settings->PaddingForSize + 20;
    return m_settings->ShowSize && model() != nullptr && model()->rowCount() > 0 &&
           x >= boundary - 1 && x <= boundary + 1;
}

void ResultListView::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    viewport()->setCursor(onSizeBoundary(x) || m_dragging ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (m_dragging) {
        // The size column never gets narrower than 81 pixels.
        if (x > 100) {
            m_settings->PaddingForSize = x - 20;
            viewport()->update();
        }
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ResultListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onSizeBoundary(static_cast<int>(event->position().x()))) {
        m_dragging = true;
        return;
    }
    QListView::mousePressEvent(event);
}

void ResultListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ResultListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex hit = indexAt(event->position().toPoint());
    const QModelIndex current = currentIndex();
    // Below the last row nothing happens; elsewhere the selected row decides.
    if (!hit.isValid() || !current.isValid() || !selectionModel()->isSelected(current) || !onRowAction) {
        return;
    }
    RowZone zone = RowZone::Reveal;
    if (m_delegate != nullptr && hit == current) {
        zone = ZoneAt(static_cast<int>(event->position().x()), m_delegate->lastRowButtons());
    }
    onRowAction(zone, current.row());
}
