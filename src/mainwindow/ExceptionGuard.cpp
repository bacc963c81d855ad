#include "ExceptionGuard.h"

#include <QMessageBox>
#include <exception>

std::function<void(const QString& message)> ShowUncaughtException = [](const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
};

namespace {
// The message of the exception being handled; empty for anything that is not a std::exception.
QString CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return {};
    }
}
} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // An exception must not cross Qt's event loop: Qt cannot unwind through it.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowUncaughtException(CurrentExceptionMessage());
        return false;
    }
}

int RunGuarded(const std::function<int()>& run) {
    try {
        return run();
    } catch (...) {
        ShowUncaughtException(CurrentExceptionMessage());
        return 0;
    }
}
