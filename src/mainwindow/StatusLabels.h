#pragma once
// Status bar labels that give way to their neighbours: at the window's narrowest, in the
// longest language, the count and the total stay whole and these cut their text short in the
// middle with "…" (its end, a count, stays readable). One of them also acts when clicked.

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

// Never narrower than its text (nor than `least` pixels): the neighbours give way instead.
class WholeLabel : public QLabel {
public:
    WholeLabel(int least, QWidget* parent) : QLabel(parent), m_least(least) {}

    [[nodiscard]] QSize minimumSizeHint() const override {
        return {std::max(m_least, sizeHint().width()), QLabel::minimumSizeHint().height()};
    }

private:
    int m_least;
};

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // As narrow as "…" and the text's last word (a count), or nothing for a text of one word.
    [[nodiscard]] QSize minimumSizeHint() const override {
        const QString shown = text();
        const qsizetype space = shown.lastIndexOf(' ');
        const int width =
            space < 0 ? 0
                      : fontMetrics().horizontalAdvance(QString(QChar(0x2026)) + shown.mid(space)) +
                            contentsMargins().left() + contentsMargins().right();
        return {width, QLabel::minimumSizeHint().height()};
    }

    // The text as painted now: whole, or cut short in the middle.
    [[nodiscard]] QString shownText() const {
        return fontMetrics().elidedText(text(), Qt::ElideMiddle,
                                        std::max(0, contentsRect().width()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
    }
};

class ClickableLabel : public ElidedLabel {
public:
    ClickableLabel(std::function<void()> clicked, QWidget* parent)
        : ElidedLabel(parent), m_clicked(std::move(clicked)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_clicked) {
            m_clicked();
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_clicked;
};
