#pragma once
// The result list: a list view with the size-column drag and the row actions of a double-click.
// GUI thread only.

#include "ResultRowDelegate.h"

#include <QListView>
#include <functional>

class TSettings;

class ResultListView : public QListView {
public:
    ResultListView(TSettings* settings, QWidget* parent = nullptr);

    void setRowDelegate(ResultRowDelegate* delegate);
    [[nodiscard]] bool draggingSizeColumn() const { return m_dragging; }

    // A double-click on the selected row: the zone it hit, and the row.
    std::function<void(RowZone, int row)> onRowAction;

    // Whether x (viewport coordinates) lies on the boundary between size and name columns.
    [[nodiscard]] bool onSizeBoundary(int x) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TSettings* m_settings;
    ResultRowDelegate* m_delegate = nullptr;
    bool m_dragging = false;
};
