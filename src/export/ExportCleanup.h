#pragma once
// Temporary export files must not outlive a program that is ended by a signal. The writer keeps
// the live ones in a small process-wide table that a signal handler may read.
//
// Front ends call InstallExportCleanupOnSignals() once at start. A front end that has its own
// handler for one of these signals keeps it; if that handler ends the program (_exit, or a
// re-raise with the default action), it calls RemoveExportTemporaryFiles() first. A handler that
// only sets a flag and lets the program return normally needs nothing: the writer removes its
// temporary file itself when it fails or is destroyed.

#include <csignal>
#include <string_view>

// The signals that end a program by default and that a user sends to stop it.
inline constexpr int kExportCleanupSignals[] = {SIGHUP, SIGINT, SIGTERM};

// For each of kExportCleanupSignals whose disposition is still the default: a handler that
// removes the live temporary files, restores the default disposition and raises the signal
// again, so the program ends as it would have. Ignored signals and the front end's own handlers
// are left alone. Call it from the main thread at start; calling it again does nothing new.
void InstallExportCleanupOnSignals();

// Removes every live temporary export file. Async-signal-safe; meant for a signal handler of a
// program that is about to end (an export still running afterwards fails).
void RemoveExportTemporaryFiles() noexcept;

// For the writer. Remembers the temporary file `name` (at most 15 bytes) in the folder open as
// `dirfd`; both must stay valid until ForgetExportTemporary. Returns a ticket, or -1 when the
// table is full (the file is then removed only by its owner). Call it with
// kExportCleanupSignals blocked in the calling thread, right after creating the file.
[[nodiscard]] int RememberExportTemporary(int dirfd, std::string_view name) noexcept;
// Drops the entry, waiting for a handler on another thread that is removing it right now.
void ForgetExportTemporary(int ticket) noexcept;
