/*
 * A dialog that lists duplicate groups as a two-column tree of path and modification time, with a
 * check box on each file, and keeps one DuplicateMarks per group as the source of those boxes.
 * showGroups stores the files and groups and makes fresh marks; fill builds the tree from them,
 * and showMarks copies the marks into the boxes. m_filling is set while the code changes items
 * itself, so itemChanged and the current-item handler only react to the user. Each file item keeps
 * its group and row index, so any sort order still leads back to m_groups and m_marks.
 */
#include "DuplicatesView.h"

#include "LanguageTable.h"
#include "ResultRowDelegate.h"
#include "ShownText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

QString PathText(const std::string& bytes); // MainWindowDetails.cpp

namespace {
// Where a file item keeps its place: the group's index and the row index in it.
constexpr int kGroupRole = Qt::UserRole;
// The index into group.rows, not the item's place among its siblings, which sorting changes.
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kDateRole = Qt::UserRole + 2; // the modification time, to sort on

// Groups stay in the run's order whatever column sorts; a group's files sort by their path or
// their modification time.
class Item : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Group rows compare by the run's group index. Qt sorts descending by reversing the
    // comparison, so flipping the result here cancels that, and groups keep the run's order in
    // either direction.
    bool operator<(const QTreeWidgetItem& other) const override {
        if (parent() == nullptr) {
            const bool before =
                data(0, kGroupRole).toULongLong() < other.data(0, kGroupRole).toULongLong();
            const bool descending =
                treeWidget()->header()->sortIndicatorOrder() == Qt::DescendingOrder;
            return descending ? !before : before;
        }
        // The date column compares the stored time, since its shown text need not sort in time
        // order; the path column compares the shown text, marks included.
        if (treeWidget()->sortColumn() == 1) {
            return data(0, kDateRole).toLongLong() < other.data(0, kDateRole).toLongLong();
        }
        return text(0) < other.text(0);
    }
};

// A file's row is drawn in the first column as the list draws it, after its mark box; group
// rows and the date as any tree draws them. The box is where QStyledItemDelegate looks for a
// click on it, so the mouse and the space bar mark the file as before.
class FileRowPainter : public QStyledItemDelegate {
public:
    // The view owns the tree that parents this delegate, so m_view outlives it.
    FileRowPainter(const DuplicatesView* view, QObject* parent)
        : QStyledItemDelegate(parent), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only column-0 file rows are drawn here; group rows, the date column, and every row when
        // there is no row painter get the default drawing.
        const std::optional<std::uint32_t> stored = storedRow(index);
        if (!stored) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        // Fills checkState from the item, so the box drawn matches its mark.
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        const QRect box =
            style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // The default paint is skipped for file rows, so the whole cell's background is laid
        // first, coloured by row as the list colours it.
        painter->fillRect(
            option.rect,
            RowColoursFor(option.palette, index.row(), selected, std::nullopt).background);
        QStyleOptionViewItem check = opt;
        check.rect = box;
        // The check primitive reads the On and Off state bits rather than checkState, and gets no
        // focus frame.
        check.state &= ~QStyle::State_HasFocus;
        check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        QStyleOptionViewItem file = option;
        // The file part starts 3 px right of the box and is RowHeight tall, centred. With a cell
        // from x 0 to 399 and the box ending at 20, it starts at 23 and is 377 wide, so it ends at
        // 399. max keeps the width from going negative when the box reaches past the cell.
        file.rect =
            QRect(box.right() + 3, option.rect.top() + (option.rect.height() - RowHeight) / 2,
                  std::max(0, option.rect.right() - box.right() - 2), RowHeight);
        // The path with its marks: copies often share a name, whatever the list shows.
        const QString shown = index.data(Qt::DisplayRole).toString();
        // A long path stops at its column, short of the date beside it.
        painter->save();
        painter->setClipRect(option.rect);
        // The shown text is passed so the painter draws the path with its marks rather than only
        // the file's own name.
        m_view->rowPainter()->paintFile(painter, file, m_view->files()->file(*stored), index.row(),
                                        &shown, false);
        painter->restore();
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override {
        // File rows are at least RowHeight tall so the painted file row fits.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (storedRow(index)) {
            size.setHeight(std::max(size.height(), RowHeight));
        }
        return size;
    }

private:
    [[nodiscard]] std::optional<std::uint32_t> storedRow(const QModelIndex& index) const {
        // Without a row painter no row is treated as a file, and everything is drawn as default.
        if (index.column() != 0 || m_view->rowPainter() == nullptr) {
            return std::nullopt;
        }
        // storedRowOf checks the stored indexes against the current groups.
        return m_view->storedRowOf(m_view->tree()->itemFromIndex(index));
    }

    const DuplicatesView* m_view;
};
} // namespace

DuplicatesView::DuplicatesView(Texts texts, const ResultRowDelegate* rowPainter, QWidget* parent)
    : QDialog(parent), m_texts(std::move(texts)), m_rowPainter(rowPainter) {
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    layout->addWidget(m_summary);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    // A click on a column's head sorts each group's files; until then, as the run left them.
    m_tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_tree->setSortingEnabled(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Parented to the tree, the delegate is deleted with it.
    m_tree->setItemDelegate(new FileRowPainter(this, m_tree));
    // The tree gets Shift+F10, while mouse context menus arrive at the viewport, so both are
    // watched.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_tree);
    auto* keepRow = new QHBoxLayout;
    auto* removeRow = new QHBoxLayout;
    // The first three buttons, the keep rules, go on the upper row and the removals on the lower
    // one; retext's text list follows this same index order.
    for (std::size_t b = 0; b < m_buttons.size(); ++b) {
        m_buttons[b] = new QPushButton(this);
        (b < 3 ? keepRow : removeRow)->addWidget(m_buttons[b]);
    }
    keepRow->addStretch();
    removeRow->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_close = close->button(QDialogButtonBox::Close);
    removeRow->addWidget(close);
    layout->addLayout(keepRow);
    layout->addLayout(removeRow);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(button(Button::KeepOldest), &QPushButton::clicked, this,
            [this] { keep(KeepRule::Oldest); });
    connect(button(Button::KeepNewest), &QPushButton::clicked, this,
            [this] { keep(KeepRule::Newest); });
    // Keeping in a folder needs a folder, which this dialog does not ask for; it only signals.
    connect(button(Button::KeepInFolder), &QPushButton::clicked, this,
            &DuplicatesView::keepInFolderAsked);
    // The dialog removes nothing itself: false asks for the trash and true for permanent deletion.
    connect(button(Button::MoveToTrash), &QPushButton::clicked, this,
            [this] { emit removeAsked(false); });
    connect(button(Button::DeletePermanently), &QPushButton::clicked, this,
            [this] { emit removeAsked(true); });
    connect(m_tree, &QTreeWidget::itemChanged, this, &DuplicatesView::itemChanged);
    // Rebuilding the tree changes the current item, so m_filling keeps fill from reporting those
    // changes as the user's choice; group rows give no stored row.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (const std::optional<std::uint32_t> stored = storedRowOf(current);
            stored && !m_filling) {
            emit fileChosen(*stored);
        }
    });
    retext();
}

// New groups start with fresh, unmarked DuplicateMarks; earlier marks are dropped.
void DuplicatesView::showGroups(std::shared_ptr<const FoundFiles> files,
                                std::vector<DuplicateGroup> groups) {
    m_files = std::move(files);
    m_groups = std::move(groups);
    m_marks.clear();
    for (const DuplicateGroup& g : m_groups) {
        m_marks.emplace_back(g);
    }
    fill();
}

void DuplicatesView::retext() {
    setWindowTitle(m_texts.text(RowDuplicatesTitle));
    const int rows[] = {RowKeepOldest, RowKeepNewest, RowKeepInFolder, RowMenuMoveToTrash,
                        RowMenuDeletePermanently};
    for (std::size_t b = 0; b < m_buttons.size(); ++b) {
        m_buttons[b]->setText(m_texts.text(rows[b]));
    }
    m_close->setText(m_texts.text(RowClose));
    m_tree->setHeaderLabels({m_texts.text(RowDuplicatesTitle), m_texts.text(RowModified)});
    // Refilling re-translates captions, marks and dates; marks survive because fill reads them
    // from m_marks.
    if (m_files) {
        fill();
    }
}

void DuplicatesView::fill() {
    m_filling = true;
    m_tree->setSortingEnabled(false); // sorted once filled
    m_tree->clear();
    std::int64_t copies = 0;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const DuplicateGroup& group = m_groups[g];
        // The summary's total is the sum of every group's copiesBytes.
        copies += group.copiesBytes();
        auto* top = new Item(m_tree);
        // The group index is stored on the group row too, since Item::operator< orders group rows
        // by it.
        top->setData(0, kGroupRole, static_cast<qulonglong>(g));
        const QString caption = m_texts.text(RowDuplicateGroup)
                                    .arg(m_texts.size(group.size))
                                    .arg(group.fileCount)
                                    .arg(m_texts.size(group.copiesBytes()));
        top->setText(0, caption);
        // Read as shown, whatever the view draws.
        top->setData(0, Qt::AccessibleTextRole, caption);
        // Group rows cannot be selected or checked, so only files take marks.
        top->setFlags(Qt::ItemIsEnabled);
        for (std::size_t i = 0; i < group.rows.size(); ++i) {
            const std::uint32_t stored = group.rows[i];
            QString marks;
            if (group.hasLinks(i)) {
                marks += " [" + m_texts.text(RowHardLinkMark) + "]";
            }
            if (group.sharedExtents[i] != 0) {
                marks += " [" + m_texts.text(RowSharedExtentsMark) + "]";
            }
            const QString text = ShownText(PathText(m_files->fullPath(stored))) + marks;
            // The list's words for the file, with what only this view knows of it.
            const QString spoken = m_texts.spoken ? m_texts.spoken(stored) : QString();
            auto* item = new Item(top);
            const FoundRow& found = m_files->row(stored);
            // One integer that orders by seconds, then nanoseconds: 5 s and 20 ns give 5000000020.
            item->setData(0, kDateRole,
                          static_cast<qlonglong>(found.modifiedSeconds * 1000000000LL +
                                                 found.modifiedNanoseconds));
            item->setText(0, text);
            item->setData(0, Qt::AccessibleTextRole, spoken.isEmpty() ? text : spoken + marks);
            item->setText(1, m_texts.date(m_files->row(stored)));
            item->setData(0, kGroupRole, static_cast<qulonglong>(g));
            item->setData(0, kIndexRole, static_cast<qulonglong>(i));
            // Checkable, so a click on the box changes the check state and reaches itemChanged;
            // the state itself is set by showMarks.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    // Turning sorting back on sorts by the current indicator once, over the finished tree.
    m_tree->setSortingEnabled(true);
    m_tree->expandAll();
    m_summary->setText(m_texts.text(RowDuplicatesSummary)
                           .arg(static_cast<qsizetype>(m_groups.size()))
                           .arg(m_texts.size(copies)));
    m_filling = false;
    // Boxes are set only after the tree is complete and m_filling is cleared, because showMarks
    // manages the flag itself.
    showMarks();
}

void DuplicatesView::showMarks() {
    // setCheckState emits itemChanged, which would otherwise feed each box back into setMarked.
    m_filling = true;
    // By the place each item keeps: a sorted tree shows the files in another order.
    for (int t = 0; t < m_tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem* top = m_tree->topLevelItem(t);
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* item = top->child(c);
            // The roles give the group and the row in it, whatever place sorting gave the item.
            const bool marked = m_marks[item->data(0, kGroupRole).toULongLong()].marked(
                item->data(0, kIndexRole).toULongLong());
            item->setCheckState(0, marked ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
}

// With InFolder, a group with no copy in `folder` gets KeptIndex == rows.size(), and keepOnly then
// clears that group's marks.
void DuplicatesView::keep(KeepRule rule, const std::string& folder) {
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        m_marks[g].keepOnly(KeptIndex(*m_files, m_groups[g], rule, folder));
    }
    showMarks();
}

// An out-of-range group gives false. The boxes are always redrawn from the marks, so a refused box
// springs back and a file's other names follow the click.
bool DuplicatesView::setMarked(std::size_t g, std::size_t i, bool marked) {
    const bool done = g < m_marks.size() && m_marks[g].set(i, marked);
    showMarks();
    return done;
}

void DuplicatesView::itemChanged(QTreeWidgetItem* item, int column) {
    // Changes the code makes, the date column and group rows are not marks.
    if (m_filling || column != 0 || item->parent() == nullptr) {
        return;
    }
    // The box of a file's other names follows, and a box that would mark the last copy of its
    // group springs back.
    (void)setMarked(item->data(0, kGroupRole).toULongLong(),
                    item->data(0, kIndexRole).toULongLong(), item->checkState(0) == Qt::Checked);
}

// `listed` says whether a stored row is still shown; groups are rebuilt from the rows it keeps,
// with their marks.
void DuplicatesView::dropRows(const std::function<bool(std::uint32_t)>& listed) {
    std::vector<DuplicateGroup> kept;
    std::vector<DuplicateMarks> keptMarks;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const DuplicateGroup& group = m_groups[g];
        // Copied so that fields other than the per-row vectors carry over; those vectors are
        // refilled in step below.
        DuplicateGroup left = group;
        left.rows.clear();
        left.file.clear();
        left.sharedExtents.clear();
        std::vector<bool> marked;
        for (std::size_t i = 0; i < group.rows.size(); ++i) {
            if (listed(group.rows[i])) {
                left.rows.push_back(group.rows[i]);
                left.file.push_back(group.file[i]);
                left.sharedExtents.push_back(group.sharedExtents[i]);
                marked.push_back(m_marks[g].marked(i));
            }
        }
        // Distinct files, not rows: files {4, 4, 7} give 2 and the group stays; {4, 4} gives 1 and
        // the group is dropped, as one file has nothing to duplicate.
        std::vector<std::uint32_t> distinct = left.file;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        left.fileCount = static_cast<std::uint32_t>(distinct.size());
        if (left.fileCount < 2) {
            continue;
        }
        // Marks are applied again through set, so the group still keeps one copy: if every
        // remaining file was marked, set refuses the last one and it stays unmarked.
        DuplicateMarks marks(left);
        for (std::size_t i = 0; i < marked.size(); ++i) {
            if (marked[i]) {
                (void)marks.set(i, true);
            }
        }
        kept.push_back(std::move(left));
        keptMarks.push_back(std::move(marks));
    }
    // Still the largest space taken by copies first, as the run ordered them.
    std::vector<std::size_t> order(kept.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    // Sizes may have changed with the dropped rows, so groups are ordered again; the stable sort
    // keeps equal groups in their earlier order.
    std::stable_sort(order.begin(), order.end(), [&kept](std::size_t a, std::size_t b) {
        return kept[a].copiesBytes() > kept[b].copiesBytes();
    });
    m_groups.clear();
    m_marks.clear();
    for (const std::size_t k : order) {
        m_groups.push_back(std::move(kept[k]));
        m_marks.push_back(std::move(keptMarks[k]));
    }
    fill();
}

void DuplicatesView::clear() {
    // Clearing the tree emits item signals, which m_filling keeps from reaching the marks.
    m_filling = true;
    m_tree->clear();
    m_filling = false;
    m_groups.clear();
    m_marks.clear();
    // With no files, retext no longer refills the tree.
    m_files.reset();
    m_summary->clear();
}

std::optional<std::uint32_t> DuplicatesView::storedRowOf(const QTreeWidgetItem* item) const {
    if (item == nullptr || item->parent() == nullptr) {
        return std::nullopt;
    }
    const auto g = item->data(0, kGroupRole).toULongLong();
    const auto i = item->data(0, kIndexRole).toULongLong();
    // Guards against items whose stored indexes no longer fit m_groups.
    if (g >= m_groups.size() || i >= m_groups[g].rows.size()) {
        return std::nullopt;
    }
    return m_groups[g].rows[i];
}

// Shift+F10 on the tree sends a keyboard context-menu event to the tree, which comes back through
// this filter as a ContextMenu on m_tree.
bool DuplicatesView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == m_tree) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored, so Shift+F10 counts with or without it.
        if (key->key() != Qt::Key_F10 ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) {
            return false;
        }
        // The other key for a context menu, as in the list.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2),
                               m_tree->mapToGlobal(QPoint(2, 2)), key->modifiers());
        QCoreApplication::sendEvent(m_tree, &menu);
        return true;
    }
    if (event->type() != QEvent::ContextMenu) {
        return false;
    }
    const auto* menu = static_cast<QContextMenuEvent*>(event);
    QWidget* viewport = m_tree->viewport();
    const bool keyboard = menu->reason() == QContextMenuEvent::Keyboard;
    // itemAt takes viewport coordinates, so a position from the tree is mapped into the viewport
    // first.
    const QPoint pos = watched == viewport ? menu->pos() : viewport->mapFrom(m_tree, menu->pos());
    QTreeWidgetItem* item = keyboard ? m_tree->currentItem() : m_tree->itemAt(pos);
    if (const std::optional<std::uint32_t> stored = storedRowOf(item)) {
        const QRect rect = m_tree->visualItemRect(item);
        // A keyboard menu opens 20 px into the current row at its bottom edge, a mouse menu where
        // the click was.
        const QPoint at = keyboard ? QPoint(rect.left() + 20, rect.bottom()) : pos;
        emit fileMenuAsked(*stored, viewport->mapToGlobal(at));
    }
    // The event is consumed even without a file, so no other menu opens.
    return true; // a group's row has no menu
}
