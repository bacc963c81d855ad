#include "Output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) {
    g_interrupted = 1;
}

} // namespace

void InstallInterruptHandler() {
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sa.sa_flags = 0; // no SA_RESTART: a blocked write must return so that the flag is seen
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

bool InterruptRequested() {
    return g_interrupted != 0;
}

BlockInterrupt::BlockInterrupt() : m_before() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, &m_before);
}

BlockInterrupt::~BlockInterrupt() {
    pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
}

bool OccupyClosedStandardStreams() {
    bool stdoutClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        stdoutClosed = stdoutClosed || fd == STDOUT_FILENO;
        // The lowest free descriptor: this one, as the lower ones are open by now.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd && null >= 0) {
            close(null);
        }
    }
    return stdoutClosed;
}

bool WriteFully(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

ListingOutput::ListingOutput(int fd) : m_fd(fd), m_chunk(PIPE_BUF) {
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        m_chunk = SSIZE_MAX; // a file never keeps a writer waiting on a reader
    }
}

ListingOutput::State ListingOutput::fail(int error) {
    m_error = error;
    m_state = State::Failed;
    return m_state;
}

ListingOutput::State ListingOutput::write(std::string_view text,
                                          const std::function<void()>& waiting) {
    while (m_state == State::Open && !text.empty()) {
        if (m_fd < 0) {
            return fail(EBADF);
        }
        // Writing only once the stream can take a piece keeps write() from blocking, so the
        // interrupt flag is looked at every 100 ms at most; a signal during poll() ends it early.
        pollfd p{m_fd, POLLOUT, 0};
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) {
            return fail(errno);
        }
        if (ready > 0 && (p.revents & POLLNVAL) != 0) {
            return fail(EBADF);
        }
        if (ready <= 0) {
            if (InterruptRequested()) {
                m_state = State::Interrupted;
            } else if (waiting) {
                waiting();
            }
            continue;
        }
        const ssize_t n = ::write(m_fd, text.data(), std::min(text.size(), m_chunk));
        if (n < 0 && errno == EINTR) {
            continue; // the poll above sees the flag
        }
        if (n < 0) {
            return fail(errno);
        }
        if (n == 0) {
            return fail(EIO);
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return m_state;
}
