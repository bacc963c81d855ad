#pragma once
// Loading and saving the program's options in the settings store, in the store's fixed order,
// with the recovery that rewrites the defaults when a value is missing or damaged. Plain C++:
// the window copies its controls into a WindowSettings and back.
// Each stored value is described once, in the table kStored in SettingsPersistence.cpp (its name,
// its place in TSettings or WindowSettings, its default, its range, and whether the window or the
// Settings dialog stores it); a new value is a member and a line there.

#include "Locale.h"
#include "Registry.h"
#include "Unithotsettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ranges that a stored number must be in to be used. A value outside counts as missing for
// itself alone: it takes its default and the rest of the file is kept.
inline constexpr std::int32_t kStoredSizeLeast = 100;           // SizeX, SizeY
inline constexpr std::int32_t kStoredSizeMost = 16384;          // SizeX, SizeY, PaddingForSize
inline constexpr std::int32_t kStoredPlaceMost = 32767;         // PositionX, PositionY, either sign
inline constexpr double kStoredTypedSizeMost = 8796093022207.0; // MiB whose bytes fit 63 bits

// The state of the main window's controls that is stored (the record holds the rest).
struct WindowSettings {
    static constexpr int MinSizeItemCount = 9; // the items of the minimum-size list
    int minSizeIndex = 1;                      // -1: a typed size, minSizeText
    std::string minSizeText;
    std::array<std::int32_t, 3> compareIndex{0, 0, 0}; // created, modified, accessed
    bool maximized = false;
    // Set only when read (or placed by the recovery); otherwise the window keeps its own.
    std::optional<std::int32_t> left, top, width, height;
};

enum class LoadOutcome : std::uint8_t {
    Loaded,          // every value was read
    DefaultsWritten, // a value was missing or damaged: the defaults are stored, the window goes to
                     // 100, 100
    DefaultsFailed, // and even the defaults could not be stored: the user is asked whether to go on
};

// Reads every value in order into `settings` and `window`; the first missing value, or one of
// another type or out of its range ("Lang" 0..5, "StyleHotSettings" 0..2), ends the reading:
// what was read stays, Lang becomes `defaultLanguage` and the defaults are written. The store's
// key stays open for saving.
// The other numbers are checked against the ranges that their uses can take (the compare indexes
// 0..5, "PaddingForSize" 0..kStoredSizeMost, the window's place and size above, the typed size
// 0..kStoredTypedSizeMost): one outside takes its own default and the reading goes on.
// Three later values are read first and on their own: "OneFileSystem" (boolean),
// "ExcludedFolders" (REG_SZ: the patterns, each ended by a line feed, which no pattern holds)
// and "RecentFolders" (REG_SZ: the folders searched last, newest first, each ended by a line
// feed; at most ten are kept). A file from before them, or one of them missing or damaged, gives
// their defaults (off, nothing left out, none) and sets nothing else back.
[[nodiscard]] LoadOutcome LoadSettings(Registry& store, TSettings& settings, WindowSettings& window,
                                       int defaultLanguage, const Locale& locale);

// Creates the key and stores every value with its default, then writes the file; false when
// that fails (the values written before the failure stay in memory).
[[nodiscard]] bool WriteDefaultSettings(Registry& store, int defaultLanguage);

// Stores the values that the window owns (not the five of the Settings dialog) and writes the
// file. "" on success, else why it failed; the old file is then left whole.
[[nodiscard]] std::string SaveSettings(Registry& store, const TSettings& settings,
                                       const WindowSettings& window, const Locale& locale);

// The stored typed size as the list shows it: the shortest form with up to 15 significant
// digits and the locale's decimal separator ("1.3", "1,3", "100").
[[nodiscard]] std::string FormatStoredSize(double value, const Locale& locale);
// A typed size as a number, with the locale's decimal separator (a "." is taken as well, as the
// search takes it); nullopt when it is no finite number.
[[nodiscard]] std::optional<double> ParseTypedSize(std::string_view text, const Locale& locale);

// Deletes the program's key and writes the file; false when the store cannot be reached.
[[nodiscard]] bool ResetSettings(Registry& store);

// The five options of the Settings dialog.
struct DialogSettings {
    bool useSystemIcon = false;
    bool showIconInTray = true;
    bool animationIcon = true;
    bool minimizeToTray = false;
    std::int32_t styleHotSettings = 1;        // -1: none chosen
    std::vector<std::string> excludedFolders; // no pattern holds a line feed
};

// Takes the dialog's options into `settings` and stores them (without a store: only in
// memory). On a store error `settings` is as it was before the call and false is returned;
// what was written before the error stays in the store's memory.
[[nodiscard]] bool StoreDialogSettings(Registry* store, TSettings& settings,
                                       const DialogSettings& dialog);
