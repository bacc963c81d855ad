// An exception nobody caught: shown with its message, and the program goes on (in an event
// handler) or ends with exit code 0 (escaping the run), instead of aborting.

#include "ExceptionGuard.h"

#include <QEvent>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {
class Throwing : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw std::runtime_error("disk on fire");
        }
        if (e->type() == QEvent::User + 1) {
            throw 42;
        }
        return QObject::event(e);
    }
};
} // namespace

class ExceptionGuardTest : public QObject {
    Q_OBJECT

private slots:
    void uncaughtExceptionsAreShownNotFatal() {
        int argc = 1;
        char name[] = "brontelix";
        char* argv[] = {name, nullptr};
        GuardedApplication app(argc, argv);
        QStringList shown;
        ShowUncaughtException = [&shown](const QString& message) { shown << message; };

        Throwing target;
        QEvent first(QEvent::User);
        QCoreApplication::sendEvent(&target, &first);
        QEvent second(static_cast<QEvent::Type>(QEvent::User + 1));
        QCoreApplication::sendEvent(&target, &second);
        // Posted through the event loop as a click's handler would be: the loop goes on.
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QCOMPARE(shown, (QStringList{"disk on fire", QString(), "disk on fire"}));

        shown.clear();
        QCOMPARE(RunGuarded([]() -> int { throw std::logic_error("no window"); }), 0);
        QCOMPARE(RunGuarded([] { return 3; }), 3);
        QCOMPARE(shown, QStringList{"no window"});
    }
};

QTEST_APPLESS_MAIN(ExceptionGuardTest)
#include "ExceptionGuardTest.moc"
