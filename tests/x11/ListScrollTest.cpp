// The result list on a real X server with a window manager: after every kind of scroll, during
// and after a search, each row on the screen shows its own file. What the server keeps after a
// scroll (pixels moved, only the uncovered strip painted) is read back from the server itself;
// an offscreen test cannot see it, since it paints every picture afresh.

#include "ListShowsARow.h"
#include "QuietServices.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <climits>

namespace {

// How many rows the fixture holds: several pages at any window height.
constexpr int kFiles = 400;

} // namespace

class ListScrollTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::atomic<int> m_allow{INT_MAX};

    QString tree() {
        const QString root = m_dir.path() + "/tree";
        if (!QDir(root).exists()) {
            QDir().mkpath(root);
            // Each row differs from its neighbours in its size text and its name.
            for (int i = 0; i < kFiles; ++i) {
                Sized(root + QString("/file-%1.bin").arg(i, 3, 10, QChar('0')),
                      (i + 1) * MiB + i * 4099);
            }
        }
        return root;
    }

    // The list's viewport as the X server holds it.
    static QImage OnScreen(TMainForm& w) {
        WindowDriver d(w);
        QWidget* viewport = d.listView()->viewport();
        const QPoint at = viewport->mapTo(&w, QPoint(0, 0));
        return w.screen()
            ->grabWindow(w.winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Every whole row on the screen equals the same row after a repaint of the whole list, and
    // the top row is the one the scroll bar names. `what` says which scroll is checked.
    static void CheckRows(TMainForm& w, const char* what) {
        WindowDriver d(w);
        QTest::qWait(150);
        const QImage shown = OnScreen(w);
        d.listView()->viewport()->update();
        QTest::qWait(150);
        const QImage fresh = OnScreen(w);
        QVERIFY2(!shown.isNull() && shown.size() == fresh.size(), what);
        const int first = d.listView()->verticalScrollBar()->value();
        const int rows = std::min(shown.height() / RowHeight, d.rowCount() - first);
        for (int r = 0; r < rows; ++r) {
            const QRect strip(0, r * RowHeight, shown.width(), RowHeight);
            if (shown.copy(strip) != fresh.copy(strip)) {
                const QByteArray message = QByteArray(what) + ": row " +
                                           QByteArray::number(first + r) + " on screen at " +
                                           QByteArray::number(r) + " is stale";
                QFAIL(message.constData());
            }
        }
        QCOMPARE(d.listView()->indexAt(QPoint(30, RowHeight / 2)).row(), first);
    }

    static void Key(TMainForm& w, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        WindowDriver d(w);
        QTest::keyClick(d.listView(), key, modifiers);
    }

    static void Wheel(TMainForm& w, int notches) {
        WindowDriver d(w);
        QWidget* viewport = d.listView()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // Drags the scroll bar's handle down by `pixels`.
    static void DragHandle(TMainForm& w, int pixels) {
        WindowDriver d(w);
        QScrollBar* bar = d.listView()->verticalScrollBar();
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const QPoint from =
            bar->style()
                ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
                .center();
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            QMouseEvent move(QEvent::MouseMove, from + QPoint(0, pixels * step / 4),
                             bar->mapToGlobal(from + QPoint(0, pixels * step / 4)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            QTest::qWait(20);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, pixels));
    }

    // Every kind of scroll the user has, each checked on the screen.
    static void ScrollEveryWay(TMainForm& w) {
        WindowDriver d(w);
        d.listView()->scrollToTop();
        QTest::mouseClick(d.listView()->viewport(), Qt::LeftButton, {}, d.rowCentre(0));
        CheckRows(w, "first row clicked");
        Key(w, Qt::Key_PageDown);
        CheckRows(w, "PageDown");
        Key(w, Qt::Key_PageDown);
        CheckRows(w, "PageDown again");
        Key(w, Qt::Key_PageUp);
        CheckRows(w, "PageUp");
        for (int i = 0; i < 40; ++i) {
            Key(w, Qt::Key_Down);
        }
        CheckRows(w, "Down past the bottom");
        Key(w, Qt::Key_Up, Qt::ControlModifier);
        CheckRows(w, "Ctrl+Up");
        Wheel(w, 1);
        CheckRows(w, "wheel down a notch");
        Wheel(w, 5);
        CheckRows(w, "wheel down five notches");
        Wheel(w, -2);
        CheckRows(w, "wheel up");
        DragHandle(w, 60);
        CheckRows(w, "scroll bar dragged");
        d.listView()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        CheckRows(w, "scroll bar arrow");
        Key(w, Qt::Key_End);
        CheckRows(w, "End");
        Key(w, Qt::Key_Home);
        CheckRows(w, "Home");
        Key(w, Qt::Key_End, Qt::ControlModifier);
        CheckRows(w, "Ctrl+End");
        Key(w, Qt::Key_Home, Qt::ControlModifier);
        CheckRows(w, "Ctrl+Home");
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        if (QGuiApplication::platformName() != "xcb") {
            QSKIP("needs a real X server: run through tests/x11/with_x_session.sh");
        }
    }

    void everyRowShowsItsOwnFileAfterEveryScroll() {
        m_allow = INT_MAX;
        TMainForm w({}, QuietServices(m_allow, false));
        WindowDriver d(w);
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, tree(), "1"));
        QCOMPARE(d.rowCount(), kFiles);
        ScrollEveryWay(w);
    }

    void everyRowShowsItsOwnFileWhileTheSearchRuns() {
        m_allow = 150;
        TMainForm::Services services = QuietServices(m_allow, false);
        services.adjustScan = FilesBeyondWait(m_allow);
        TMainForm w({}, services);
        WindowDriver d(w);
        d.editSettings().AutoscrollList = false;
        d.setOption(WindowDriver::Option::AutoscrollList, false);
        w.resize(800, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.typeFolder(tree());
        d.typeMinSize("1");
        d.pressStartStop();
        QTRY_VERIFY_WITH_TIMEOUT(d.rowCount() >= 100, 20000);
        ScrollEveryWay(w);
        m_allow = INT_MAX;
        // Rows arriving below and above what is shown, while the list sits mid-way.
        d.listView()->verticalScrollBar()->setValue(20);
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        CheckRows(w, "rows added while scrolled");
    }
};

QTEST_MAIN(ListScrollTest)
#include "ListScrollTest.moc"
