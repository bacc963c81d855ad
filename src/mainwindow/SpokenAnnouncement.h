#pragma once
// What a screen reader says unasked, such as the end of a search. Qt 6.4 has no announcement
// event; readers on AT-SPI (Orca) speak a notification when it starts showing. So this label
// draws nothing and takes no room, is shown with its text when there is news, and is hidden
// again before the next. Its accessible role is Notification, its name the text.

#include <QLabel>

class SpokenAnnouncement : public QLabel {
    Q_OBJECT
public:
    explicit SpokenAnnouncement(QWidget* parent);

    // Shows `text` to assistive technology: the label starts showing with it.
    void announce(const QString& text);
    // Hidden until the next announcement.
    void withdraw();
};
