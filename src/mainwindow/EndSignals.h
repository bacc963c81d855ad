#pragma once
// SIGTERM and SIGHUP, the way a session, systemd or kill asks a program to end, turned into a
// Qt signal on the GUI thread: the handler only writes a byte to a pipe that a QSocketNotifier
// watches. A second such signal before the first was handled ends the program at once (after
// removing the temporary export files), so a stuck close cannot make it unkillable by SIGTERM.

#include <QObject>

class QSocketNotifier;

class EndSignals : public QObject {
    Q_OBJECT

public:
    // Takes over SIGTERM and SIGHUP for the life of this object (one at a time per process).
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

signals:
    void endRequested(int signal);

private:
    void Take();

    QSocketNotifier* m_notifier = nullptr;
};
