#pragma once
// Status bar labels: one that gives way to its neighbours by cutting its text short with "…"
// (the full text in its tooltip), one that does something when clicked.

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>

class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    [[nodiscard]] QSize minimumSizeHint() const override {
        return {0, QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown =
            fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(0, area.width()));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

class ClickableLabel : public QLabel {
public:
    ClickableLabel(std::function<void()> clicked, QWidget* parent)
        : QLabel(parent), m_clicked(std::move(clicked)) {}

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
