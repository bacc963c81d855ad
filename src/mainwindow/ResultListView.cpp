/*
 * Places every row by arithmetic from the fixed RowHeight and the scroll bar's value, which counts
 * rows rather than pixels. updateGeometries sets the scroll range from the row count, and
 * visualRect, indexAt, setSelection and paintEvent convert between rows and viewport pixels
 * through firstShownRow and rowAtY. scrollContentsBy moves the drawn pixels by whole rows. The
 * mouse handlers add a drag that writes PaddingForSize straight into the shared settings.
 * Double-click and Delete reach the window only through onRowAction and onDeleteKey, and
 * accessibility events name a row by its row number.
 */
#include "ResultListView.h"

#include "ResultListModel.h"
#include "Unithotsettings.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

namespace {
// Far rows get a rectangle far outside the viewport instead of an overflowing one.
int ClampedY(qint64 y) {
    // An int reaches about 2^31, so clamping to ±2^29 leaves room to add a row or viewport height
    // to the result without overflow.
    return static_cast<int>(std::clamp<qint64>(y, -(1 << 29), 1 << 29));
}
} // namespace

ResultListView::ResultListView(TSettings* settings, QWidget* parent)
    : QListView(parent), m_settings(settings) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Mouse tracking delivers moves with no button held, so mouseMoveEvent can turn the cursor
    // into the split cursor over the size boundary before any press.
    setMouseTracking(true);
}

void ResultListView::setRowDelegate(ResultRowDelegate* delegate) {
    m_delegate = delegate;
    // The delegate is also kept in m_delegate: a double-click falls back to the buttons it last
    // painted.
    setItemDelegate(delegate);
}

void ResultListView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    if (model != nullptr) {
        // After a removal every row below it shows another file, so the range shrinks to the new
        // count and the whole viewport is repainted.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            updateGeometries();
            viewport()->update();
        });
    }
}

int ResultListView::rowCount() const {
    return model() != nullptr ? model()->rowCount(rootIndex()) : 0;
}

int ResultListView::firstShownRow() const {
    // The scroll bar's value is the index of the top row, not a pixel offset.
    return verticalScrollBar()->value();
}

int ResultListView::wholeRowsShown() const {
    // For a row height of 20, a 95-pixel viewport fits 4 whole rows; a viewport shorter than one
    // row still counts as 1, so paging always moves.
    return std::max(1, viewport()->height() / RowHeight);
}

qint64 ResultListView::rowAtY(int y) const {
    // C++ division truncates toward zero, so negative y is floored by hand: with a row height of
    // 20, y = -1 gives -1 and y = -21 gives -2, never 0 for a pixel above the viewport.
    const qint64 offset = y >= 0 ? y / RowHeight : -((RowHeight - 1 - qint64{y}) / RowHeight);
    return firstShownRow() + offset;
}

int ResultListView::verticalOffset() const {
    // Computed in 64 bits: the first row times the row height can exceed an int on a long list.
    return ClampedY(qint64{firstShownRow()} * RowHeight);
}

QRect ResultListView::visualRect(const QModelIndex& index) const {
    // Only the first column of this model's root rows has a rectangle; any other index gets an
    // empty QRect.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != 0) {
        return {};
    }
    // Rows above the first shown one get negative y; 64 bits keep a row a million away from
    // overflowing before the clamp.
    const qint64 y = (qint64{index.row()} - firstShownRow()) * RowHeight;
    return {0, ClampedY(y), viewport()->width(), RowHeight};
}

QModelIndex ResultListView::indexAt(const QPoint& point) const {
    if (model() == nullptr || point.x() < 0 || point.x() >= viewport()->width()) {
        return {};
    }
    const qint64 row = rowAtY(point.y());
    // A point below the last row maps to a row past the end and hits nothing, which makes a
    // double-click there do nothing.
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return model()->index(static_cast<int>(row), 0, rootIndex());
}

void ResultListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model()) {
        return;
    }
    const int row = index.row();
    const int shown = wholeRowsShown();
    int first = firstShownRow();
    switch (hint) {
    case PositionAtTop:
        first = row;
        break;
    case PositionAtBottom:
        // With 10 whole rows shown, row 50 at the bottom makes row 41 the first. A value below 0
        // or past the range is clamped by QScrollBar::setValue.
        first = row - shown + 1;
        break;
    case PositionAtCenter:
        first = row - shown / 2;
        break;
    case EnsureVisible:
        // EnsureVisible leaves the scroll position alone when the row is already among the whole
        // rows shown.
        if (row < first) {
            first = row;
        } else if (row >= first + shown) {
            first = row - shown + 1;
        }
        break;
    }
    // The range is current: every insertion updates it at once.
    verticalScrollBar()->setValue(first);
}

QModelIndex ResultListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0) {
        return {};
    }
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    int target = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        target = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        target = row + 1;
        break;
    case MovePageUp:
        target = row - wholeRowsShown();
        break;
    case MovePageDown:
        target = row + wholeRowsShown();
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // With no current row, row is -1: Down gives 0, and Up gives -2, which the clamp turns into 0.
    // Page Down from row 5 with 10 rows shown reaches 15, or the last row if there are fewer. Left
    // and Right keep the row.
    return model()->index(std::clamp(target, 0, rows - 1), 0, rootIndex());
}

void ResultListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QRect r = rect.normalized();
    const qint64 first = std::max<qint64>(0, rowAtY(r.top()));
    const qint64 last = std::min<qint64>(rowCount() - 1, rowAtY(r.bottom()));
    QItemSelection selection;
    // A rectangle wholly outside the list gives an empty selection. It is still passed to
    // select(), so a command that clears still clears.
    if (first <= last) {
        selection.select(model()->index(static_cast<int>(first), 0, rootIndex()),
                         model()->index(static_cast<int>(last), 0, rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QItemSelectionModel::SelectionFlags ResultListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // Ctrl with a movement key would move the current row away from the selection, and the
    // details would show a file that Delete does not act on: it moves as without Ctrl.
    if (event != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The keypad flag is masked off so keypad keys behave like their main-keyboard twins.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // Ctrl+Space and Ctrl+Select keep QListView's meaning of toggling the current row.
        if (modifiers == Qt::ControlModifier && key->key() != Qt::Key_Space &&
            key->key() != Qt::Key_Select) {
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        }
    }
    return QListView::selectionCommand(index, event);
}

QRegion ResultListView::visualRegionForSelection(const QItemSelection& selection) const {
    // Only the rows on screen: a selection far away adds nothing to repaint.
    const int first = firstShownRow();
    // One row is added beyond the whole rows to cover a partly shown row at the bottom.
    const int last = first + viewport()->height() / RowHeight + 1;
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        // Only column 0 is drawn, so ranges in other columns or under other parents add no area.
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > 0) {
            continue;
        }
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top <= bottom) {
            region += QRect(0, (top - first) * RowHeight, viewport()->width(),
                            (bottom - top + 1) * RowHeight);
        }
    }
    return region;
}

void ResultListView::doItemsLayout() {
    // Nothing to lay out: only the scroll range follows the row count.
    QAbstractItemView::doItemsLayout();
}

void ResultListView::updateGeometries() {
    // Scrolled as far as it goes, the last row sits whole at the bottom.
    const int rows = rowCount();
    const int shown = viewport()->height() / RowHeight;
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, shown));
    // With 100 rows and 10 shown, the range is 0..90, so rows 90..99 fill the viewport. With fewer
    // rows than fit, the range is 0..0.
    bar->setRange(0, std::max(0, rows - shown));
    QAbstractItemView::updateGeometries();
}

void ResultListView::scrollContentsBy(int dx, int dy) {
    // The scroll bar counts rows. QListView would move the pixels by its own layout, which this
    // view does not keep, and leave the rows that moved showing other files.
    const qint64 pixels = qint64{dy} * RowHeight;
    // A horizontal move, or a jump of a viewport or more, leaves no old pixels worth keeping, so
    // everything is repainted. Otherwise scroll() shifts the pixels and repaints only the
    // uncovered strip.
    if (dx != 0 || pixels == 0 || std::abs(pixels) >= viewport()->height()) {
        viewport()->update();
        return;
    }
    viewport()->scroll(0, static_cast<int>(pixels));
}

void ResultListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // The range is updated at once, so that scrolling to a row just added reaches it.
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex()) {
        return;
    }
    updateGeometries();
    // Rows appended below the last row that can be on screen only change the range; nothing is
    // repainted.
    if (start <= firstShownRow() + viewport()->height() / RowHeight) {
        viewport()->update();
    }
}

// QListView would name rows by its own layout, which this view does not keep: here a row's
// place among the accessible children is its row number.
void ResultListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Focus is announced only while the list has focus, so a row made current in code does not
    // pull a screen reader away from another widget.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void ResultListView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        const auto announce = [this](const QItemSelection& rows, QAccessible::Event kind) {
            // Only the top row of the first range is announced, one event per kind however many
            // rows changed.
            if (!rows.isEmpty() && rows.first().isValid()) {
                QAccessibleEvent event(this, kind);
                event.setChild(rows.first().top());
                QAccessible::updateAccessibility(&event);
            }
        };
        announce(selected, QAccessible::SelectionAdd);
        announce(deselected, QAccessible::SelectionRemove);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ResultListView::paintEvent(QPaintEvent* event) {
    if (model() == nullptr || itemDelegate() == nullptr) {
        return;
    }
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The base state is taken once, and each row starts from it, so one row's Selected or HasFocus
    // flag never carries into the next.
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selections = selectionModel();

    const QRect area = event->rect();
    // Only the rows meeting the exposed rectangle are painted, clipped to the list, so a repaint
    // costs the same at any list length.
    const qint64 first = std::max<qint64>(0, rowAtY(area.top()));
    const qint64 last = std::min<qint64>(rowCount() - 1, rowAtY(area.bottom()));
    for (qint64 row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(static_cast<int>(row), 0, rootIndex());
        option.rect = visualRect(index);
        option.state = state;
        if (selections != nullptr && selections->isSelected(index)) {
            option.state |= QStyle::State_Selected;
        }
        if (enabled) {
            // The Normal colour group (the active one) makes rows keep active colours even while
            // the window is inactive.
            option.palette.setCurrentColorGroup(QPalette::Normal);
        }
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool ResultListView::onSizeBoundary(int x) const {
    // With PaddingForSize 80 the boundary is at x 100, and x 99 to 101 grab it. Without the size
    // column or without rows there is nothing to grab.
    const int boundary = m_settings->PaddingForSize + 20;
    return m_settings->ShowSize && model() != nullptr && model()->rowCount() > 0 &&
           x >= boundary - 1 && x <= boundary + 1;
}

void ResultListView::mouseMoveEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    // The split cursor stays for the whole drag, even when the pointer leaves the boundary.
    viewport()->setCursor(onSizeBoundary(x) || m_dragging ? Qt::SplitHCursor : Qt::ArrowCursor);
    if (m_dragging) {
        // The size column never gets narrower than 81 pixels.
        if (x > 100) {
            // The boundary then lies at x, so it follows the pointer; settings are written
            // directly, and the repaint draws every row with the new padding.
            m_settings->PaddingForSize = x - 20;
            viewport()->update();
        }
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ResultListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        onSizeBoundary(static_cast<int>(event->position().x()))) {
        // The press is not passed to QListView, so starting a drag changes neither the selection
        // nor the current row.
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
    // The base handler runs first, so the click has already set the current row and selection
    // before they are checked.
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex hit = indexAt(event->position().toPoint());
    const QModelIndex current = currentIndex();
    // Below the last row nothing happens; elsewhere the selected row decides.
    if (!hit.isValid() || !current.isValid() || !selectionModel()->isSelected(current) ||
        !onRowAction) {
        return;
    }
    RowZone zone = RowZone::Reveal;
    // A double-click on a selected row other than the current one keeps the Reveal zone, and the
    // action goes to the current row, not the hit one.
    if (m_delegate != nullptr && hit == current) {
        // The buttons of this row where its painting puts them: with several rows selected, the
        // row painted last may be another one, with other buttons.
        const auto* files = qobject_cast<const ResultListModel*>(current.model());
        const std::optional<FileInfo> f =
            files != nullptr ? files->fileAt(current.row()) : std::nullopt;
        // If the model is not a ResultListModel or the row has no file, the buttons last painted
        // by the delegate stand in.
        const RowButtons buttons = f ? RowButtonsFor(visualRect(current), viewport()->width(),
                                                     f->TypeClass == Unclassified)
                                     : m_delegate->lastRowButtons();
        zone = ZoneAt(static_cast<int>(event->position().x()), buttons);
    }
    onRowAction(zone, current.row());
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Only Delete alone or with Shift is handled here; other combinations go on to QListView.
    if (event->key() == Qt::Key_Delete &&
        (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) && onDeleteKey) {
        onDeleteKey(modifiers == Qt::ShiftModifier);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        // The other key for a context menu, as in most desktops: the current row's menu.
        const QRect row = visualRect(currentIndex());
        // With no current row, the menu opens near the viewport's top-left corner. sendEvent
        // delivers it at once, before this handler returns.
        const QPoint at = currentIndex().isValid() ? row.center() : QPoint(2, 2);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at),
                               modifiers);
        QCoreApplication::sendEvent(viewport(), &menu);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
