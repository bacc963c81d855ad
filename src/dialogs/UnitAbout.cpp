/*
 * Builds the About dialog from language-table texts: version, credit and contact lines, then
 * Website and Close buttons. The dialog has a fixed size and paints its own pale gradient with a
 * faint icon, so its labels get a fixed dark text colour. Website builds an https address from the
 * stored host and hands it to the injected opener. Close and Escape both go through
 * QDialog::reject. Each time it is shown, the dialog moves to the centre of its parent's screen,
 * or of the primary screen when it has no parent.
 */
#include "UnitAbout.h"

#include "LanguageTable.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#ifndef BRONTELIX_VERSION
// Fallbacks when the build defines no version or build number, so the file still compiles.
#define BRONTELIX_VERSION "0.0.0"
#endif
#ifndef BRONTELIX_BUILD
#define BRONTELIX_BUILD 0
#endif

TAboutForm::TAboutForm(int lang, const QString& websiteAddress,
                       std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QDialog(parent), m_websiteAddress(websiteAddress), m_openUrl(std::move(openUrl)) {
    // Every text comes from the language table row in the chosen language, decoded as UTF-8.
    const auto text = [lang](int row) { return QString::fromUtf8(LanguageText(row, lang)); };
    setWindowTitle(text(RowAboutTitle));
    // Title bar with a close button only; CustomizeWindowHint drops the other system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    LabelVersion = new QLabel(VersionText(BRONTELIX_VERSION, BRONTELIX_BUILD), this);
    QFont bold = LabelVersion->font();
    bold.setBold(true);
    LabelVersion->setFont(bold);
    LabelVersion->setStyleSheet("color: #505050");
    LabelDeveloper = new QLabel(text(RowAboutCredit), this);
    LabelInfo = new QLabel(text(RowAboutContact), this);
    LabelInfo->setWordWrap(true);
    LabelInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box paints its own pale background whatever the desktop's colours (see
    // paintEvent), so its texts keep a dark colour of their own: the palette's would be light
    // in a dark theme.
    QPalette ink = palette();
    // All three colour groups are set, so the labels stay black while the window is inactive and
    // while they are disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        ink.setColor(group, QPalette::WindowText, Qt::black);
    }
    for (QLabel* label : {LabelVersion, LabelDeveloper, LabelInfo}) {
        label->setPalette(ink);
        label->setWordWrap(true);
        // Labels stack from the top, and the stretch below pushes the buttons to the bottom edge.
        outer->addWidget(label);
    }
    outer->addStretch(1);
    auto* buttons = new QHBoxLayout;
    ButtonWebsite = new QPushButton(text(RowWebsite), this);
    ButtonClose = new QPushButton(text(RowClose), this);
    ButtonWebsite->setDefault(true);
    ButtonWebsite->setAutoDefault(true);
    ButtonClose->setAutoDefault(true); // focused, Enter closes; elsewhere Website is the default
    buttons->addWidget(ButtonWebsite);
    buttons->addStretch(1);
    buttons->addWidget(ButtonClose);
    outer->addLayout(buttons);
    connect(ButtonWebsite, &QPushButton::clicked, this, &TAboutForm::ButtonWebsiteClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    // Escape closes through QDialog's own reject.
    setFixedSize(334, 312);
}

QString TAboutForm::VersionText(const QString& version, int build) {
    return QString("Brontelix %1 (build %2)").arg(version).arg(build);
}

void TAboutForm::ButtonWebsiteClick() {
    if (m_openUrl) {
        m_openUrl(QUrl("https://" + m_websiteAddress));
    }
}

void TAboutForm::showEvent(QShowEvent* event) {
    const QWidget* owner = parentWidget();
    // Uses the parent's screen, so on several monitors the box opens where its owner is.
    const QScreen* on = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (on != nullptr) {
        QRect frame = frameGeometry();
        // Centred in the available area, which leaves out panels and docks, using the frame so the
        // title bar counts.
        frame.moveCenter(on->availableGeometry().center());
        move(frame.topLeft());
    }
    // Moved before the base class shows it, so it appears in place.
    QDialog::showEvent(event);
}

void TAboutForm::paintEvent(QPaintEvent*) {
    // The background: a pale gradient with the program's icon, faint, in the lower right.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xF4, 0xF8, 0xFD));
    g.setColorAt(1, QColor(0xD6, 0xE6, 0xF7));
    p.fillRect(rect(), g);
    const QIcon icon(":/icons/brontelix.svg");
    // A missing resource yields a null icon, and then only the gradient is drawn.
    if (!icon.isNull()) {
        p.setOpacity(0.18);
        // A 150-pixel square, 20 pixels from the right and 60 from the bottom. At 334 by 312 it
        // starts at x 164, y 102.
        icon.paint(&p, QRect(width() - 170, height() - 210, 150, 150));
    }
}
