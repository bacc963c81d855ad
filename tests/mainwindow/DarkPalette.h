// A dark palette for tests of readable colours.
#pragma once

#include <QColor>
#include <QPalette>

// A dark theme as a desktop's might set it: light texts on dark grounds.
inline QPalette DarkPalette() {
    QPalette p(QColor(0xF0, 0xF0, 0xF0), QColor(0x35, 0x35, 0x35), QColor(0x50, 0x50, 0x50),
               QColor(0x20, 0x20, 0x20), QColor(0x2A, 0x2A, 0x2A), QColor(0xF0, 0xF0, 0xF0),
               Qt::white, QColor(0x1E, 0x1E, 0x1E), QColor(0x2D, 0x2D, 0x2D));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    }
    return p;
}
