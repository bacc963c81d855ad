#pragma once
// What a screen reader says unasked, such as the end of a search. Qt 6.4 has no announcement
// event; readers on AT-SPI (Orca) speak a notification when it starts showing. So this label
// draws nothing and takes no room, is shown with its text when there is news, and is hidden
// again before the next. Its accessible role is Notification, its name the text.
//
// The news goes out a moment after it is given: the end of a search also re-enables every
// control at once, and Orca, finding more than 50 events queued, drops a notification's
// "showing" as noise. After the pause its queue has drained and the news is spoken.

#include <QLabel>

class QTimer;

class SpokenAnnouncement : public QLabel {
    Q_OBJECT
public:
    explicit SpokenAnnouncement(QWidget* parent);

    // Shows `text` to assistive technology after `PauseMs`: the label starts showing with it.
    void announce(const QString& text);
    // Hidden until the next announcement; one not yet shown is dropped.
    void withdraw();

    static constexpr int PauseMs = 1000;

private:
    QTimer* m_pause = nullptr;
};
