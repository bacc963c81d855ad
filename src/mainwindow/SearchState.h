#pragma once
// Where the window's search stands, in one place: the window asks this object, never a flag of
// its own, whether a search runs and what the user may do meanwhile. Saving the settings (at
// close or at a session's checkpoint) does not touch it.
//
//                 start                      stop
//     ┌──────┐ ─────────▶ ┌───────────┐ ─────────▶ ┌──────────┐
//     │ Idle │            │ Searching │            │ Stopping │
//     └──────┘ ◀───────── └───────────┘            └──────────┘
//        ▲      walk ended      ▲          start         │
//        │                      └────────────────────────┤
//        └───────────────────────────────────────────────┘
//                        walk ended
//
//     any ── close ──▶ Closing (final: nothing starts again, the walk is left to end alone)
//
// Searching covers the wait for the file-type icons before the walk starts. Stopping is the
// window idle for the user (the button says Start) while a stopped walk still hands over what
// it found before the stop: its count must stay true, so nothing that removes rows is offered.

class SearchState {
public:
    enum class Phase { Idle, Searching, Stopping, Closing };

    [[nodiscard]] Phase phase() const { return m_phase; }

    // The walk runs for the user: the button says Stop, the search's inputs are locked.
    [[nodiscard]] bool searching() const { return m_phase == Phase::Searching; }
    // The search's inputs, the menus that act on the list and the dialogs may be used.
    [[nodiscard]] bool inputsEnabled() const {
        return m_phase == Phase::Idle || m_phase == Phase::Stopping;
    }
    // A hand-over may put its folder into the path box.
    [[nodiscard]] bool takesHandOverFolder() const { return inputsEnabled(); }
    // Rows may be removed (trash, delete): no walk can hand over more.
    [[nodiscard]] bool rowsMayBeRemoved() const { return m_phase == Phase::Idle; }

    // Transitions; each returns false, changing nothing, where the diagram has no arrow.
    bool start() {
        return move(m_phase == Phase::Idle || m_phase == Phase::Stopping, Phase::Searching);
    }
    // Stop pressed. `walkRunning`: a walk has to end yet (false while waiting for the icons).
    bool stop(bool walkRunning) {
        return move(m_phase == Phase::Searching, walkRunning ? Phase::Stopping : Phase::Idle);
    }
    bool walkEnded() {
        return move(m_phase == Phase::Searching || m_phase == Phase::Stopping, Phase::Idle);
    }
    void close() { m_phase = Phase::Closing; }

private:
    bool move(bool allowed, Phase to) {
        if (allowed) {
            m_phase = to;
        }
        return allowed;
    }

    Phase m_phase = Phase::Idle;
};
