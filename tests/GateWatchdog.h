#pragma once
// Opens a gate that holds a walker if the test has not opened it within about ten seconds, so
// that code waiting for the held walker shows as a failed test instead of a hang.

#include <atomic>
#include <chrono>
#include <thread>

class GateWatchdog {
public:
    explicit GateWatchdog(std::atomic<bool>& gate)
        : m_thread([this, &gate] {
              for (int i = 0; i < 1000 && !gate; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              if (!gate.exchange(true)) {
                  m_opened = true;
              }
          }) {}
    ~GateWatchdog() { join(); }
    GateWatchdog(const GateWatchdog&) = delete;
    GateWatchdog& operator=(const GateWatchdog&) = delete;

    void join() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // Whether the watchdog had to open the gate (after join()).
    [[nodiscard]] bool opened() const { return m_opened; }

private:
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};
