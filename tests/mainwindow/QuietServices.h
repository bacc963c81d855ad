// The window's services for tests: no message boxes or notifications, one fixed volume, and a
// walk whose found files wait while `allow` is 0, so a test can hold a search mid-way.
#pragma once

#include "MainWindowInstance.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

inline TMainForm::Services QuietServices(std::atomic<int>& allow, bool tray) {
    TMainForm::Services s;
    s.messageBox = [](const QString&, const QString&, QMessageBox::Icon) {};
    s.volumes = [] {
        return std::vector<MountedVolume>{{"/", "ext4", "/dev/sda1", DriveKind::Fixed}};
    };
    s.notify = [](const QString&, const QString&) {};
    s.trayAvailable = tray;
    s.adjustScan = [&allow](ScanOptions& o) {
        o.findExtensionIcon = [&allow](const std::string&) {
            while (allow.load() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return std::int32_t{-1};
        };
    };
    return s;
}

// A walk in which the found files beyond the first `allow` wait, so that a test can look at a
// search mid-way and let it go on by raising `allow`.
inline std::function<void(ScanOptions&)> FilesBeyondWait(std::atomic<int>& allow) {
    return [&allow](ScanOptions& o) {
        auto seen = std::make_shared<std::atomic<int>>(0);
        o.findExtensionIcon = [&allow, seen](const std::string&) {
            const int n = ++*seen;
            while (n > allow.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return std::int32_t{-1};
        };
    };
}
