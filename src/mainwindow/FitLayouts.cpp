/*
 * Measures texts on one line and places the left panel's caption and value pairs and its attribute
 * labels by height for width. FitLayout owns its items in a vector and deletes them with itself.
 * The two subclasses place only the items their constructors add, and do nothing when they hold
 * fewer; the grid also needs exactly four. Each layout first decides, at a given width, whether
 * its parts stand side by side (stacksAt, twoColumnsAt). heightForWidth and setGeometry both
 * follow that one decision, so the height reported and the placement agree.
 */
#include "FitLayouts.h"

#include <QLabel>
#include <algorithm>

namespace {
constexpr int kLineGap = 1; // between a caption and the value below it
constexpr int kRowGap = 2;  // between the rows of attributes

int TextWidth(const QLabel* label, const QFont& font) {
    const QFontMetrics fm(font);
    // No word-wrap flag is passed, so the width is that of the text's longest line, never that of
    // a wrapped layout.
    const QRect text = fm.boundingRect(QRect(0, 0, 100000, 1000), Qt::AlignLeft, label->text());
    const QMargins m = label->contentsMargins();
    // A negative indent lets Qt choose one, so it counts as zero here.
    return text.width() + m.left() + m.right() + 2 * label->margin() + std::max(0, label->indent());
}

int HeightAt(QLayoutItem* item, int width) {
    // A word-wrapping label reports the taller height it needs once squeezed to `width`.
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}
} // namespace

int OneLineWidth(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return TextWidth(label, label->font());
    }
    // Other widgets use their size hint, but never less than their minimum size.
    return widget->sizeHint().expandedTo(widget->minimumSize()).width();
}

int BoldWidth(const QLabel* label) {
    QFont bold = label->font();
    bold.setBold(true);
    return TextWidth(label, bold);
}

// ---------------------------------------------------------------------------------------------

FitLayout::FitLayout(int gap) : m_gap(gap) {
    setContentsMargins(0, 0, 0, 0);
}

FitLayout::~FitLayout() {
    for (QLayoutItem* item : m_items) {
        delete item;
    }
    m_items.clear();
}

void FitLayout::addItem(QLayoutItem* item) {
    m_items.push_back(item);
}

int FitLayout::count() const {
    return static_cast<int>(m_items.size());
}

QLayoutItem* FitLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* FitLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
    // The item is handed back to the caller, who then owns it; it is not deleted here.
    m_items.erase(m_items.begin() + index);
    return item;
}

// ---------------------------------------------------------------------------------------------

CaptionValueLayout::CaptionValueLayout(QWidget* caption, QWidget* value, int gap) : FitLayout(gap) {
    addChildWidget(caption);
    addChildWidget(value);
    // The items are set directly, not through addItem, so index 0 is always the caption and 1 the
    // value.
    m_items = {new QWidgetItem(caption), new QWidgetItem(value)};
}

bool CaptionValueLayout::stacksAt(int width) const {
    if (m_items.size() < 2) {
        return false;
    }
    // Example: caption 60, gap 8, value 90 needs 158, so the value stacks at width 150 and stands
    // beside the caption at 160.
    return OneLineWidth(m_items[0]->widget()) + m_gap + OneLineWidth(m_items[1]->widget()) > width;
}

QRect CaptionValueLayout::captionRect(int width) const {
    // Clamped to the width, so a word-wrapping label too long for the panel wraps instead of
    // overflowing.
    const int w = std::min(OneLineWidth(m_items[0]->widget()), width);
    return {0, 0, w, HeightAt(m_items[0], w)};
}

QRect CaptionValueLayout::valueRect(int width) const {
    const int w = std::min(OneLineWidth(m_items[1]->widget()), width);
    const int h = HeightAt(m_items[1], w);
    const QRect caption = captionRect(width);
    if (stacksAt(width)) {
        // bottom() is the last pixel row, so +1 starts below it. The value stays flush with the
        // right edge.
        return {width - w, caption.bottom() + 1 + kLineGap, w, h};
    }
    // Beside the caption, both centred on the taller of the two.
    return {width - w, std::max(0, (caption.height() - h) / 2), w, h};
}

int CaptionValueLayout::heightForWidth(int width) const {
    if (m_items.size() < 2) {
        return 0;
    }
    const QRect caption = captionRect(width);
    const QRect value = valueRect(width);
    // bottom() is inclusive, so +1 turns the lowest pixel row into a height.
    return std::max(caption.bottom(), value.bottom()) + 1;
}

QSize CaptionValueLayout::sizeHint() const {
    if (m_items.size() < 2) {
        return {};
    }
    const int width =
        OneLineWidth(m_items[0]->widget()) + m_gap + OneLineWidth(m_items[1]->widget());
    return {width, heightForWidth(width)};
}

QSize CaptionValueLayout::minimumSize() const {
    if (m_items.size() < 2) {
        return {};
    }
    // Narrower than either part, the value goes below; the height follows from the width.
    const int width =
        std::max(m_items[0]->minimumSize().width(), m_items[1]->minimumSize().width());
    // The height given is the one at the preferred width, where nothing stacks; narrower widths
    // get their real height from heightForWidth.
    return {width, heightForWidth(sizeHint().width())};
}

void CaptionValueLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (m_items.size() < 2) {
        return;
    }
    const QRect area = contentsRect();
    m_items[0]->setGeometry(captionRect(area.width()).translated(area.topLeft()));
    m_items[1]->setGeometry(valueRect(area.width()).translated(area.topLeft()));
}

// ---------------------------------------------------------------------------------------------

AttributeGridLayout::AttributeGridLayout(QLabel* topLeft, QLabel* topRight, QLabel* bottomLeft,
                                         QLabel* bottomRight, int gap)
    : FitLayout(gap) {
    for (QLabel* label : {topLeft, topRight, bottomLeft, bottomRight}) {
        addChildWidget(label);
        m_items.push_back(new QWidgetItem(label));
    }
}

QLabel* AttributeGridLayout::label(int index) const {
    return qobject_cast<QLabel*>(m_items[static_cast<std::size_t>(index)]->widget());
}

int AttributeGridLayout::columnWidth(int column) const {
    // Room for the bold form: a set attribute is drawn bold and must not grow into its neighbour.
    int width = 0;
    for (int i = column; i < count(); i += 2) {
        // Items 0 and 2 make up the left column, and 1 and 3 the right.
        width = std::max(width, BoldWidth(label(i)));
    }
    return width;
}

int AttributeGridLayout::rowHeight() const {
    int height = 0;
    for (QLayoutItem* item : m_items) {
        height = std::max(height, item->sizeHint().height());
    }
    return height;
}

bool AttributeGridLayout::twoColumnsAt(int width) const {
    // Any count other than four falls back to one column.
    return count() == 4 && columnWidth(0) + m_gap + columnWidth(1) <= width;
}

int AttributeGridLayout::heightForWidth(int width) const {
    const int rows = twoColumnsAt(width) ? 2 : count();
    // Example: row height 18 gives 2*18+2 = 38 in two columns, and 4*18+6 = 78 in one.
    return rows == 0 ? 0 : rows * rowHeight() + (rows - 1) * kRowGap;
}

QSize AttributeGridLayout::sizeHint() const {
    const int width = columnWidth(0) + m_gap + columnWidth(1);
    return {width, heightForWidth(width)};
}

QSize AttributeGridLayout::minimumSize() const {
    const int width = std::max(columnWidth(0), columnWidth(1));
    return {width, heightForWidth(sizeHint().width())};
}

void AttributeGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (count() != 4) {
        return;
    }
    const QRect area = contentsRect();
    const int width = area.width();
    const int h = rowHeight();
    if (twoColumnsAt(width)) {
        // The second column at three fifths of the width where there is room, as far left as
        // its widest label needs where there is not.
        const int left = columnWidth(0);
        const int right = columnWidth(1);
        // twoColumnsAt ensures left+gap+right fits the width, so width-right is never left of
        // left+gap. Example: left 80, gap 10, right 100 at width 300 gives min(max(90,180),200) =
        // 180; at width 200 it gives min(max(90,120),100) = 100.
        const int x = std::min(std::max(left + m_gap, width * 3 / 5), width - right);
        for (int i = 0; i < 4; ++i) {
            const int row = i / 2;
            const QRect cell = i % 2 == 0 ? QRect(0, row * (h + kRowGap), left, h)
                                          : QRect(x, row * (h + kRowGap), width - x, h);
            m_items[static_cast<std::size_t>(i)]->setGeometry(cell.translated(area.topLeft()));
        }
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // One column: each label takes the full width, one row per label in reading order.
        m_items[static_cast<std::size_t>(i)]->setGeometry(
            QRect(0, i * (h + kRowGap), width, h).translated(area.topLeft()));
    }
}
