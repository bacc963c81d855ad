#pragma once
// The result list: one column of rows of a fixed height, the size-column drag and the row
// actions of a double-click. Several rows can be selected (Shift, Ctrl); the current row is the
// one the details show. GUI thread only.
//
// Every row is RowHeight pixels high, so where a row lies is arithmetic: the view keeps no
// per-row layout, and appending rows costs the same at a million rows as at ten (QListView lays
// out every row again after each insertion, even with uniform sizes). It scrolls by whole rows;
// the scroll bar's value is the first row shown. It stays a QListView for what the desktop
// knows of lists (the accessible list and its rows), but none of QListView's own layout runs.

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
    // The Delete key (permanently: Shift+Delete), on whatever rows are selected.
    std::function<void(bool permanently)> onDeleteKey;

    // Whether x (viewport coordinates) lies on the boundary between size and name columns.
    [[nodiscard]] bool onSizeBoundary(int x) const;

    void setModel(QAbstractItemModel* model) override;
    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;

protected:
    [[nodiscard]] QModelIndex moveCursor(CursorAction cursorAction,
                                         Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override { return 0; }
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QItemSelectionModel::SelectionFlags
    selectionCommand(const QModelIndex& index, const QEvent* event = nullptr) const override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void paintEvent(QPaintEvent* event) override;

    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] int firstShownRow() const;
    // Rows that fit the viewport whole, at least one.
    [[nodiscard]] int wholeRowsShown() const;
    // The row at viewport height y, which may lie outside the list.
    [[nodiscard]] qint64 rowAtY(int y) const;

    TSettings* m_settings;
    ResultRowDelegate* m_delegate = nullptr;
    bool m_dragging = false;
};
