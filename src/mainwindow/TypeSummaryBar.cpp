/*
 * Draws the byte totals of the type classes as one bar of adjacent coloured parts, in the order of
 * m_totals, and lets the user pick a class by mouse or keyboard. parts() works out every rectangle
 * from the running byte total; paintEvent, partAt and partOf each recompute it for the current
 * size, so nothing is cached. m_chosen is the keyboard's part: setTotals keeps it in range, and
 * choose moves it and updates the accessible description. A click, Enter or Space emits
 * classClicked with that part's class, and setFilter dims every other class and outlines the
 * filtered one.
 */
#include "TypeSummaryBar.h"

#include "MapColours.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

TypeSummaryBar::TypeSummaryBar(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TypeSummaryBar::sizeHint() const {
    return {200, fontMetrics().height() + 10};
}

QSize TypeSummaryBar::minimumSizeHint() const {
    return {50, fontMetrics().height() + 10};
}

void TypeSummaryBar::setTotals(std::vector<TypeTotal> totals) {
    m_totals = std::move(totals);
    // Keeps m_chosen a valid index after the list shrinks; with no totals it becomes 0, which
    // paintEvent and keyPressEvent guard against.
    m_chosen = std::clamp(m_chosen, 0, std::max(0, static_cast<int>(m_totals.size()) - 1));
    update();
}

void TypeSummaryBar::setFilter(int typeClass) {
    m_filter = typeClass;
    update();
}

std::vector<QRect> TypeSummaryBar::parts() const {
    std::vector<QRect> out;
    std::int64_t all = 0;
    for (const TypeTotal& t : m_totals) {
        // Negative byte counts count as zero here and in `before`, so edges never move backwards.
        all += std::max<std::int64_t>(t.bytes, 0);
    }
    const QRect area = rect().adjusted(1, 1, -1, -1);
    // Every class stays at least two pixels wide, so that each can be clicked.
    std::int64_t before = 0;
    int left = area.left();
    for (const TypeTotal& t : m_totals) {
        before += std::max<std::int64_t>(t.bytes, 0);
        // Edges come from the running total, not from each share, so rounding does not build up:
        // with totals 1, 1, 2 and a 100-pixel area, the right edges fall at left+25, left+50 and
        // left+100. With no bytes at all, every edge is area.right().
        int right = all > 0 ? area.left() +
                                  static_cast<int>(static_cast<double>(before) / all * area.width())
                            : area.right();
        // A part whose share rounds below two pixels is widened to two, and the next part starts
        // at its end.
        right = std::max(right, left + 2);
        out.emplace_back(left, area.top(), right - left, area.height());
        left = right;
    }
    return out;
}

QRect TypeSummaryBar::partOf(int typeClass) const {
    const std::vector<QRect> all = parts();
    for (std::size_t i = 0; i < m_totals.size(); ++i) {
        if (m_totals[i].typeClass == typeClass) {
            // parts() returns one rectangle per entry of m_totals in the same order, so the index
            // carries over; an absent class gives an empty rectangle.
            return all[i];
        }
    }
    return {};
}

int TypeSummaryBar::partAt(QPoint at) const {
    const std::vector<QRect> all = parts();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].contains(at)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TypeSummaryBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const std::vector<QRect> all = parts();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TypeTotal& t = m_totals[i];
        const std::string_view name = kTypeClassMapColours[TypeClassRowOf(t.typeClass).typeClass];
        const QColor colour = QColor::fromString(QLatin1StringView(name.data(), name.size()));
        // A negative m_filter means no filter, so nothing is dimmed.
        const bool dimmed = m_filter >= 0 && m_filter != t.typeClass;
        painter.fillRect(all[i], dimmed ? colour.lighter(160) : colour);
        if (m_filter == t.typeClass) {
            painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
            painter.drawRect(all[i].adjusted(1, 1, -1, -1));
        }
        if (caption) {
            const QString text = caption(t);
            // The caption is drawn only where it fits whole with four pixels to spare on each
            // side; narrower parts stay bare.
            if (fontMetrics().horizontalAdvance(text) + 8 <= all[i].width()) {
                // Dark text on the mid-tone colours reads on both palettes: the bar is its own.
                painter.setPen(Qt::black);
                painter.drawText(all[i].adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                 text);
            }
        }
    }
    // Guards the empty bar, where m_chosen is 0 but there are no parts.
    if (hasFocus() && m_chosen < static_cast<int>(all.size())) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.drawRect(all[static_cast<std::size_t>(m_chosen)].adjusted(0, 0, -1, -1));
    }
}

void TypeSummaryBar::mouseMoveEvent(QMouseEvent* event) {
    const int part = partAt(event->position().toPoint());
    // The tip becomes the tool tip and is shown at once at the cursor, so it follows the pointer
    // from part to part; outside every part it is hidden.
    const QString text =
        part >= 0 && tip ? tip(m_totals[static_cast<std::size_t>(part)]) : QString();
    setToolTip(text);
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
    }
}

void TypeSummaryBar::mousePressEvent(QMouseEvent* event) {
    const int part = partAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && part >= 0) {
        // Chosen before the signal, so the keyboard position and accessible description already
        // match the clicked part.
        choose(part);
        emit classClicked(m_totals[static_cast<std::size_t>(part)].typeClass);
    }
}

void TypeSummaryBar::keyPressEvent(QKeyEvent* event) {
    if (m_totals.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // Left and Right stop at the ends instead of wrapping.
        choose(std::max(0, m_chosen - 1));
        return;
    case Qt::Key_Right:
        choose(std::min(static_cast<int>(m_totals.size()) - 1, m_chosen + 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit classClicked(m_totals[static_cast<std::size_t>(m_chosen)].typeClass);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TypeSummaryBar::focusInEvent(QFocusEvent* event) {
    // Choosing the current part again on focus refreshes the accessible description and repaints,
    // which draws the focus outline.
    choose(m_chosen);
    QWidget::focusInEvent(event);
}

void TypeSummaryBar::choose(int part) {
    m_chosen = part;
    // choose stores any index, but the description changes only for an index in range and only
    // when `tip` is set.
    if (part >= 0 && part < static_cast<int>(m_totals.size()) && tip) {
        setAccessibleDescription(tip(m_totals[static_cast<std::size_t>(part)]));
    }
    update();
}
