#pragma once
// What the program does with an exception nobody caught: it is shown in an error box with its
// message (an empty one for anything that is not a std::exception) instead of ending the
// process. In an event handler the program goes on, as it would after any failed action; one
// that escapes the whole run ends it normally (exit code 0).

#include <QApplication>
#include <functional>

// Shows an exception's message; a message box unless replaced (tests record it).
extern std::function<void(const QString& message)> ShowUncaughtException;

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `run` and returns what it returns; an exception from it is shown and gives 0.
[[nodiscard]] int RunGuarded(const std::function<int()>& run);
