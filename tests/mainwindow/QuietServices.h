// The window's services for tests: no message boxes or notifications, one fixed volume, and a
// walk whose found files wait while `allow` is 0, so a test can hold a search mid-way.
#pragma once

#include "MainWindowInstance.h"

#include <atomic>
#include <chrono>
#include <cstdint>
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
