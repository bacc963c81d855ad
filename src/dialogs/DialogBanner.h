#pragma once
// The banner at the top of the program's dialogs: a gradient with the title drawn twice, a grey
// shadow and white over it one pixel up and left.

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

class DialogBanner : public QLabel {
public:
    explicit DialogBanner(QWidget* parent) : QLabel(parent) { setFixedHeight(50); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0x18, 0x63, 0xB1));
        // Dark enough at the right, where the title stands, for white text to stay readable.
        g.setColorAt(1, QColor(0x19, 0x76, 0xD2));
        p.fillRect(rect(), g);
        QFont f("Arial");
        f.setPixelSize(16);
        f.setBold(true);
        p.setFont(f);
        const QRect area = rect().adjusted(0, 0, -16, 0);
        p.setPen(QColor(96, 96, 96));
        p.drawText(area.translated(1, 1), Qt::AlignRight | Qt::AlignVCenter, text());
        p.setPen(Qt::white);
        p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, text());
    }
};
