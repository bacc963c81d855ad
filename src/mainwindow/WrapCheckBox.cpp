/*
 * A check box whose caption wraps: the text is measured and drawn with the same flags beside the
 * indicator, and the widget's height follows its width through heightForWidth. It is never wider
 * than its wrap width, and a click anywhere on it toggles it.
 */
#include "WrapCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
// Measuring and painting share these flags, so the height measured is the height drawn.
constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
}

WrapCheckBox::WrapCheckBox(int wrapWidth, QWidget* parent)
    : QCheckBox(parent), m_wrapWidth(wrapWidth) {
    // With height-for-width on, a layout asks heightForWidth for the width it grants.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapCheckBox::textLeft() const {
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this) + 2;
}

QRect WrapCheckBox::textRect(int width) const {
    // The text keeps at least 20 pixels however narrow the widget is.
    const int available = std::max(20, width - textLeft());
    return fontMetrics().boundingRect(QRect(0, 0, available, 10000), kFlags, text());
}

QSize WrapCheckBox::sizeHint() const {
    // A caption longer than the wrap width wraps at that width.
    const int width = std::min(QCheckBox::sizeHint().width(), m_wrapWidth);
    return {width, heightForWidth(width)};
}

QSize WrapCheckBox::minimumSizeHint() const {
    return {textLeft() + 40, QCheckBox::minimumSizeHint().height()};
}

int WrapCheckBox::heightForWidth(int width) const {
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return std::max(indicator, textRect(width).height()) + 2;
}

void WrapCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The style draws only the indicator; the wrapped text is drawn below.
    opt.text.clear();
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    const int lineHeight = fontMetrics().height();
    // The box sits on the first line of text.
    opt.rect.setHeight(std::max(indicatorHeight, lineHeight) + 2);
    p.drawControl(QStyle::CE_CheckBox, opt);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect area(textLeft(), 1 + std::max(0, (indicatorHeight - lineHeight) / 2),
                     width() - textLeft(), height());
    p.drawText(area, kFlags, text());
}

// The wrapped text counts as part of the button, not only the indicator.
bool WrapCheckBox::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}
