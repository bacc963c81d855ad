/*
 * Routes SIGTERM and SIGHUP through a pipe. The handler writes the signal's number as one byte,
 * the notifier on the read end calls Take on the GUI thread, and Take emits endRequested once per
 * byte. The constructor saves the previous actions and the destructor puts them back.
 */
#include "EndSignals.h"

#include "ExportCleanup.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_pending{false};
struct sigaction g_previous[std::size(kSignals)]{};

extern "C" void OnEndSignal(int sig) {
    // The handler's own write can change errno under the code the signal interrupted, so errno is
    // put back before returning.
    const int saved = errno;
    if (g_pending.exchange(true)) {
        // Asked again while the first request is still unanswered: end now, as the default
        // action would, without leaving half-written exports behind.
        RemoveExportTemporaryFiles();
        (void)::signal(sig, SIG_DFL);
        (void)::raise(sig);
    } else {
        // SIGTERM and SIGHUP are small numbers, so one byte carries either. On the non-blocking
        // pipe a full buffer drops the byte rather than blocking the handler.
        const auto byte = static_cast<unsigned char>(sig);
        (void)!::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
    // O_NONBLOCK keeps the handler's write and Take's read loop from ever waiting, and O_CLOEXEC
    // keeps the pipe out of started programs.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return; // the signals keep their previous handling
    }
    g_pending = false;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::Take);
    struct sigaction ours {};
    ours.sa_handler = OnEndSignal;
    // System calls cut short by the signal resume rather than failing with EINTR.
    ours.sa_flags = SA_RESTART;
    sigemptyset(&ours.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        (void)::sigaction(kSignals[i], &ours, &g_previous[i]);
    }
}

EndSignals::~EndSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        (void)::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void EndSignals::Take() {
    unsigned char byte = 0;
    // The loop reads until the empty non-blocking pipe makes read fail, so each byte that arrived
    // before one notification emits its own signal.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        emit endRequested(byte);
    }
}
