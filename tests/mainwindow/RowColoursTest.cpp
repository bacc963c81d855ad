// The colours of the result list's rows, worked out for a light and a dark palette: every text
// stands out from its row by at least 4.5:1 (relative luminance, as the Web Content
// Accessibility Guidelines measure it), the risk colours keep their hues, and a selected row
// of a scored file shows its risk as a band behind its icon. Every type class has its icon.

#include "AppIcons.h"
#include "FakeDesktop.h"
#include "ReadableColours.h"
#include "ResultRowDelegate.h"
#include "UnitMain.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <memory>

namespace {

QPalette LightPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion->standardPalette();
}

QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// Hue in degrees, and the distance between two hues around the circle.
double HueDistance(const QColor& a, const QColor& b) {
    const double d = std::abs(a.toHsl().hslHueF() - b.toHsl().hslHueF()) * 360.0;
    return std::min(d, 360.0 - d);
}

} // namespace

class RowColoursTest : public QObject {
    Q_OBJECT

private slots:
    void contrastIsMeasuredAsTheGuidelinesDo() {
        QCOMPARE(qRound(ContrastRatio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(ContrastRatio(Qt::white, Qt::white) * 100), 100);
        // The complaints: orange on white, red on Fusion's selection.
        QCOMPARE(qRound(ContrastRatio(QColor(255, 190, 30), Qt::white) * 100), 166);
        QCOMPARE(qRound(ContrastRatio(Qt::red, LightPalette().color(QPalette::Highlight)) * 100),
                 108);
    }

    void everyRowTextIsReadable_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<int>("score"); // 255: not analysed
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("selected");
        for (const auto& [name, palette] :
             {std::pair{"light", LightPalette()}, std::pair{"dark", DarkPalette()}}) {
            for (int score : {0, 1, 4, 7, 8, 10, 255}) {
                for (int row : {0, 1}) {
                    for (bool selected : {false, true}) {
                        QTest::addRow("%s, score %d, row %d%s", name, score, row,
                                      selected ? ", selected" : "")
                            << palette << score << row << selected;
                    }
                }
            }
        }
    }
    void everyRowTextIsReadable() {
        QFETCH(QPalette, palette);
        QFETCH(int, score);
        QFETCH(int, row);
        QFETCH(bool, selected);
        const std::optional<QColor> risk = RiskColour(static_cast<std::uint8_t>(score));
        const RowColours c = RowColoursFor(palette, row, selected, risk);
        const double ratio = ContrastRatio(c.text, c.background);
        QVERIFY2(ratio >= TextContrast, qPrintable(QString("%1 on %2: %3:1")
                                                       .arg(c.text.name(), c.background.name())
                                                       .arg(ratio, 0, 'f', 2)));
        if (selected) {
            // The selection keeps its text colour; the risk goes to a mark of its own hue.
            QCOMPARE(c.text, palette.color(QPalette::HighlightedText));
            QCOMPARE(c.mark.has_value(), risk.has_value());
            if (risk) {
                QVERIFY(ContrastRatio(*c.mark, c.background) >= MarkContrast);
                QVERIFY2(HueDistance(*c.mark, *risk) <= 4, qPrintable(c.mark->name()));
            }
            // The selection stays the selection's hue.
            QVERIFY(HueDistance(c.background, palette.color(QPalette::Highlight)) <= 4);
            return;
        }
        QVERIFY(!c.mark);
        if (risk && risk->toHsl().hslSaturationF() > 0) {
            QVERIFY2(HueDistance(c.text, *risk) <= 4, qPrintable(c.text.name()));
        }
        // Odd rows are striped, and the stripe stays close to the list's own colour.
        QCOMPARE(c.background == palette.color(QPalette::Base), row == 0);
        QVERIFY(ContrastRatio(c.background, palette.color(QPalette::Base)) < 1.2);
    }

    void readableColoursMoveOnlyAsFarAsNeeded() {
        // Already readable: kept as it is.
        QCOMPARE(ReadableOn(QColor(0, 0, 255), Qt::white), QColor(0, 0, 255));
        // Orange on white gets darker, blue on near-black lighter; both just past 4.5:1.
        for (const auto& [colour, background] :
             {std::pair{QColor(255, 190, 30), QColor(Qt::white)},
              std::pair{QColor(0, 0, 255), QColor(0x1e, 0x1e, 0x1e)}}) {
            const QColor readable = ReadableOn(colour, background);
            QVERIFY(ContrastRatio(readable, background) >= 4.5);
            QVERIFY2(ContrastRatio(readable, background) < 4.7, qPrintable(readable.name()));
        }
        // On a mid blue, orange is nearer to enough contrast when lighter, red when darker.
        const QColor blue(0x2b, 0x7d, 0xb0);
        QVERIFY(ReadableOn(QColor(255, 190, 30), blue, MarkContrast).lightnessF() >
                QColor(255, 190, 30).lightnessF());
        QVERIFY(ReadableOn(Qt::red, blue, MarkContrast).lightnessF() <
                QColor(Qt::red).lightnessF());
        // The stripe of a light list is the familiar light grey.
        QCOMPARE(StripeColour(1, false), std::optional<QColor>(QColor(245, 245, 245)));
    }

    void aSelectedScoredRowPaintsItsMark() {
        FakeDesktop desktop;
        desktop.mounted.clear();
        TMainForm w({}, desktop.services());
        WindowDriver d(w);
        d.appendRow(FileInfo("/x/b", "b", 1 << 20, Unclassified, -1, 9, 0, 0, 0));
        d.editSettings().Analyze = true;
        // Painted with one palette, then another: the second one's colours, not the first's.
        for (const QPalette& palette : {LightPalette(), DarkPalette()}) {
            const QImage image = d.paintedRow(0, 400, palette, QStyle::State_Selected);
            const RowColours c = RowColoursFor(palette, 0, true, RiskColour(9));
            // A band as wide as the icon's cell, from the top of the row to its bottom.
            for (const QPoint at : {QPoint(0, 0), QPoint(1, RowHeight / 2), QPoint(19, 0),
                                    QPoint(19, RowHeight - 1), QPoint(0, RowHeight - 1)}) {
                QCOMPARE(image.pixelColor(at), *c.mark);
            }
            QCOMPARE(image.pixelColor(20, 0), c.background);
            QCOMPARE(image.pixelColor(200, 0), c.background);
            // The text is the selection's, nowhere the bare risk red.
            for (int x = 20; x < 300; ++x) {
                for (int y = 0; y < RowHeight; ++y) {
                    const QColor px = image.pixelColor(x, y);
                    QVERIFY(!(px.red() > 200 && px.green() < 80 && px.blue() < 80));
                }
            }
        }
    }

    // The icon files are found at run time, so a class whose file is missing or misnamed would
    // only show an empty cell: every class has its picture, at the index of its class.
    void everyTypeClassHasItsIcon() {
        const std::vector<QIcon> images = ListImages();
        QCOMPARE(images.size(), static_cast<std::size_t>(ListImageCount));
        for (const TypeClassRow& row : kTypeClasses) {
            const QString file = QStringLiteral(":/icons/%1.svg")
                                     .arg(QString::fromUtf8(
                                         row.icon.data(), static_cast<qsizetype>(row.icon.size())));
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QVERIFY2(!images[row.typeClass].pixmap(16, 16).isNull(), qPrintable(file));
        }
        for (const int button : {PropertiesButtonImage, WebSearchButtonImage}) {
            QVERIFY(!images[static_cast<std::size_t>(button)].pixmap(16, 16).isNull());
        }
    }
};

QTEST_MAIN(RowColoursTest)
#include "RowColoursTest.moc"
