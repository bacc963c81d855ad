#pragma once
// Writing brontelix-cli's output so that no failed write goes unnoticed and an interrupt is not
// stuck behind a pipe that nobody reads.

#include <csignal>
#include <functional>
#include <string_view>

// SIGINT sets a flag instead of ending the program. The handler is installed without
// SA_RESTART, so a write blocked on a full pipe returns at once. Threads started while
// BlockInterrupt lives do not take the signal, so it reaches the thread that writes.
void InstallInterruptHandler();
[[nodiscard]] bool InterruptRequested();
class BlockInterrupt {
public:
    BlockInterrupt();
    ~BlockInterrupt();
    BlockInterrupt(const BlockInterrupt&) = delete;
    BlockInterrupt& operator=(const BlockInterrupt&) = delete;

private:
    sigset_t m_before;
};

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file or folder the
// program opens later takes its place (and receives the listing). Returns whether standard
// output was closed.
[[nodiscard]] bool OccupyClosedStandardStreams();

// Writes all of `text` to `fd` even when a signal interrupts a call; false with errno set when it
// fails. For standard error, where nothing waits on a reader.
[[nodiscard]] bool WriteFully(int fd, std::string_view text);

// The listing on standard output. Once a write failed or was interrupted, nothing more is
// written and every later write reports the same.
class ListingOutput {
public:
    enum class State { Open, Interrupted, Failed };

    // `fd` < 0 stands for a closed stream: the first write fails with EBADF.
    explicit ListingOutput(int fd);

    // Writes all of `text`. While the stream takes nothing (a stalled pipe, a stopped terminal)
    // it waits in slices of 100 ms, calling `waiting` after each, and gives up when an interrupt
    // was requested.
    State write(std::string_view text, const std::function<void()>& waiting = {});
    [[nodiscard]] State state() const { return m_state; }
    // The errno of the failed write.
    [[nodiscard]] int error() const { return m_error; }

private:
    State fail(int error);

    int m_fd;
    std::size_t m_chunk; // what one write may hand over without blocking after a poll
    State m_state = State::Open;
    int m_error = 0;
};
