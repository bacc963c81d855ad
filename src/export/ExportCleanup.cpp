#include "ExportCleanup.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

// A slot goes Free -> Filling -> Live -> (Removing -> Removed) -> Free. Only a Live slot is read
// by a handler, and only after the handler has taken it, so a slot being refilled is never read.
enum SlotState : int { Free, Filling, Live, Removing, Removed };

struct Slot {
    std::atomic<int> state{Free};
    int dirfd = -1;
    char name[16] = {};
};

// A handful of exports at once is plenty; a fixed table needs no allocation in the handler.
constexpr int kSlots = 8;
Slot g_slots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

extern "C" void RemoveAndReraise(int sig) {
    const int saved = errno;
    RemoveExportTemporaryFiles();
    errno = saved;
    // SA_RESETHAND has restored the default action; the signal is blocked while this handler
    // runs, so it ends the program as soon as the handler returns.
    ::raise(sig);
}

} // namespace

void InstallExportCleanupOnSignals() {
    struct sigaction ours {};
    ours.sa_handler = RemoveAndReraise;
    ours.sa_flags = SA_RESETHAND;
    sigemptyset(&ours.sa_mask);
    for (int sig : kExportCleanupSignals) {
        sigaddset(&ours.sa_mask, sig);
    }
    for (int sig : kExportCleanupSignals) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_DFL) {
            (void)::sigaction(sig, &ours, nullptr);
        }
    }
}

void RemoveExportTemporaryFiles() noexcept {
    for (Slot& slot : g_slots) {
        int expected = Live;
        if (slot.state.compare_exchange_strong(expected, Removing)) {
            (void)::unlinkat(slot.dirfd, slot.name, 0);
            slot.state.store(Removed);
        }
    }
}

int RememberExportTemporary(int dirfd, std::string_view name) noexcept {
    if (name.size() >= sizeof(Slot::name)) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        int expected = Free;
        if (slot.state.compare_exchange_strong(expected, Filling)) {
            slot.dirfd = dirfd;
            name.copy(slot.name, name.size());
            slot.name[name.size()] = '\0';
            slot.state.store(Live);
            return i;
        }
    }
    return -1;
}

void ForgetExportTemporary(int ticket) noexcept {
    if (ticket < 0 || ticket >= kSlots) {
        return;
    }
    Slot& slot = g_slots[ticket];
    // A handler on another thread finishes its unlink within a moment; one on this thread has
    // already finished, as it ran to its end before this thread went on.
    while (slot.state.load() == Removing) {
        ::sched_yield();
    }
    slot.state.store(Free);
}
