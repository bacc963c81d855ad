/*
 * Gives the hidden label an accessible interface of role Notification whose name and value are its
 * text, through a factory installed by the first constructor. announce withdraws any pending or
 * shown news, sets the text and starts the single-shot pause. When the pause ends, the label is
 * shown and an Alert event is sent, so AT-SPI readers hear the show and other bridges hear the
 * alert.
 */
#include "SpokenAnnouncement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>

namespace {
class SpokenAnnouncementInterface : public QAccessibleWidget {
public:
    explicit SpokenAnnouncementInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value) {
            // The static cast holds because the factory builds this interface only for objects
            // whose class name is SpokenAnnouncement, a QLabel.
            return static_cast<const QLabel*>(widget())->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AnnouncementFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("SpokenAnnouncement") && object != nullptr &&
        object->isWidgetType()) {
        return new SpokenAnnouncementInterface(static_cast<QWidget*>(object));
    }
    return nullptr;
}
} // namespace

SpokenAnnouncement::SpokenAnnouncement(QWidget* parent) : QLabel(parent) {
    // A function-local static, so the factory is installed once per process however many labels
    // are made.
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncementFactory);
        return true;
    }();
    (void)installed;
    // Outside any layout: it neither paints nor moves its neighbours.
    setGeometry(0, 0, 0, 0);
    hide();
    m_pause = new QTimer(this);
    m_pause->setSingleShot(true);
    m_pause->setInterval(PauseMs);
    connect(m_pause, &QTimer::timeout, this, [this] {
        show(); // ObjectShow: "showing" on AT-SPI
        // The Windows bridge and others that listen for alerts hear it this way.
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    });
}

void SpokenAnnouncement::announce(const QString& text) {
    withdraw();
    setText(text);
    m_pause->start();
}

void SpokenAnnouncement::withdraw() {
    m_pause->stop();
    if (!isHidden()) {
        hide();
    }
}
