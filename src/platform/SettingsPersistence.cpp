#include "SettingsPersistence.h"

#include "LanguageTable.h"

#include <charconv>
#include <cmath>

namespace {
constexpr std::string_view kCheckNames[8] = {
    "SearchInSubfolders", "AutoscrollList",  "ShowFullPath",   "ShowSize", "Analyze",
    "CompareCreated",     "CompareModified", "CompareAccessed"};
constexpr std::string_view kCompareIndexNames[3] = {"CompareCreatedIndex", "CompareModifiedIndex",
                                                    "CompareAccessedIndex"};

// The record's mirrors of the eight check boxes, in the stored order (const for a const record).
template <typename Settings> auto Checks(Settings& s) {
    return std::array{&s.SearchInSubfolders, &s.AutoscrollList, &s.ShowFullPath,
                      &s.ShowSize,           &s.Analyze,        &s.CompareCreated,
                      &s.CompareModified,    &s.CompareAccessed};
}

std::int32_t ReadInRange(const Registry& store, std::string_view name, std::int32_t low,
                         std::int32_t high) {
    const std::int32_t v = store.ReadInteger(name);
    if (v < low || v > high) {
        // Every later use needs the range: a value outside it counts as damaged.
        throw RegistryError(std::string(name) + " is out of range");
    }
    return v;
}

// A number that the program could not use is taken as its default, alone: a missing or mistyped
// value still ends the reading.
std::int32_t ReadBounded(const Registry& store, std::string_view name, std::int32_t low,
                         std::int32_t high, std::int32_t fallback) {
    const std::int32_t v = store.ReadInteger(name);
    return v < low || v > high ? fallback : v;
}

double ReadTypedSize(const Registry& store) {
    const double v = store.ReadFloat("FileSizeInComboBox");
    return std::isfinite(v) && v >= 0 && v <= kStoredTypedSizeMost ? v : 100.0;
}

constexpr std::string_view kOneFileSystem = "OneFileSystem";
constexpr std::string_view kExcludedFolders = "ExcludedFolders";
constexpr std::string_view kRecentFolders = "RecentFolders";

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!line.empty() && line.find('\n') == std::string::npos) {
            text += line + '\n';
        }
    }
    return text;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end != 0) {
            lines.emplace_back(text.substr(0, end));
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// The values that came after the first 25: a store without them is not damaged.
void ReadLaterValues(const Registry& store, TSettings& s) {
    try {
        s.OneFileSystem = store.ReadBool(kOneFileSystem);
    } catch (const RegistryError&) {
        s.OneFileSystem = false;
    }
    try {
        s.ExcludedFolders = SplitLines(store.ReadString(kExcludedFolders));
    } catch (const RegistryError&) {
        s.ExcludedFolders.clear();
    }
    try {
        s.RecentFolders = SplitLines(store.ReadString(kRecentFolders));
        if (s.RecentFolders.size() > TSettings::RecentFolderCount) {
            s.RecentFolders.resize(TSettings::RecentFolderCount);
        }
    } catch (const RegistryError&) {
        s.RecentFolders.clear();
    }
}

void ReadAll(const Registry& store, TSettings& s, WindowSettings& w, const Locale& locale) {
    w.minSizeIndex = store.ReadInteger("MinFileSizeIndex");
    if (w.minSizeIndex < 0 || w.minSizeIndex >= WindowSettings::MinSizeItemCount) {
        w.minSizeIndex = -1; // the list has no such item: the stored typed size is shown
        w.minSizeText = FormatStoredSize(ReadTypedSize(store), locale);
    }
    const auto checks = Checks(s);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        *checks[i] = store.ReadBool(kCheckNames[i]);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        w.compareIndex[i] = ReadBounded(store, kCompareIndexNames[i], 0, 5, 0);
    }
    s.PaddingForSize = ReadBounded(store, "PaddingForSize", 0, kStoredSizeMost, 80);
    s.UseSystemIcon = store.ReadBool("UseSystemIcon");
    s.ShowIconInTray = store.ReadBool("ShowIconInTray");
    s.AnimationIcon = store.ReadBool("AnimationIcon");
    s.MinimizeToTray = store.ReadBool("MinimizeToTray");
    s.StyleHotSettings = ReadInRange(store, "StyleHotSettings", 0, 2);
    w.maximized = store.ReadBool("Maximize");
    if (!w.maximized) {
        w.left = ReadBounded(store, "PositionX", -kStoredPlaceMost, kStoredPlaceMost, 100);
        w.top = ReadBounded(store, "PositionY", -kStoredPlaceMost, kStoredPlaceMost, 100);
        w.width = ReadBounded(store, "SizeX", kStoredSizeLeast, kStoredSizeMost, 800);
        w.height = ReadBounded(store, "SizeY", kStoredSizeLeast, kStoredSizeMost, 585);
    }
    s.Lang = ReadInRange(store, "Lang", 0, LanguageCount - 1);
}
} // namespace

LoadOutcome LoadSettings(Registry& store, TSettings& settings, WindowSettings& window,
                         int defaultLanguage, const Locale& locale) {
    store.CloseKey(); // the key's path is relative to none
    if (!store.OpenKey(kBrontelixKey, false)) {
        store.CloseKey(); // the first read fails
    }
    ReadLaterValues(store, settings);
    try {
        ReadAll(store, settings, window, locale);
        return LoadOutcome::Loaded;
    } catch (const RegistryError&) {
        settings.Lang = defaultLanguage;
        if (!WriteDefaultSettings(store, defaultLanguage)) {
            return LoadOutcome::DefaultsFailed;
        }
        window.left = 100;
        window.top = 100;
        return LoadOutcome::DefaultsWritten;
    }
}

bool WriteDefaultSettings(Registry& store, int defaultLanguage) {
    store.CloseKey();
    if (!store.OpenKey(kBrontelixKey, true)) {
        return false;
    }
    try {
        store.WriteInteger("Lang", defaultLanguage);
        store.WriteInteger("MinFileSizeIndex", 1);
        store.WriteFloat("FileSizeInComboBox", 100.0);
        for (std::size_t i = 0; i < 8; ++i) {
            store.WriteBool(kCheckNames[i], i < 4); // the first four boxes start checked
        }
        for (std::string_view name : kCompareIndexNames) {
            store.WriteInteger(name, 0);
        }
        store.WriteBool("Maximize", false);
        store.WriteInteger("PositionX", 100);
        store.WriteInteger("PositionY", 100);
        store.WriteInteger("SizeX", 800);
        store.WriteInteger("SizeY", 585);
        store.WriteInteger("PaddingForSize", 80);
        store.WriteBool("UseSystemIcon", false);
        store.WriteBool("ShowIconInTray", true);
        store.WriteBool("AnimationIcon", true);
        store.WriteBool("MinimizeToTray", false);
        store.WriteInteger("StyleHotSettings", 1);
        store.Flush();
        return true;
    } catch (const RegistryError&) {
        return false;
    }
}

std::string SaveSettings(Registry& store, const TSettings& settings, const WindowSettings& window,
                         const Locale& locale) {
    try {
        store.WriteInteger("Lang", settings.Lang);
        store.WriteInteger("MinFileSizeIndex", window.minSizeIndex);
        if (window.minSizeIndex == -1) {
            store.WriteFloat("FileSizeInComboBox",
                             ParseTypedSize(window.minSizeText, locale).value_or(100.0));
        }
        const auto checks = Checks(settings);
        for (std::size_t i = 0; i < checks.size(); ++i) {
            store.WriteBool(kCheckNames[i], *checks[i]);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            store.WriteInteger(kCompareIndexNames[i], window.compareIndex[i]);
        }
        store.WriteInteger("PaddingForSize", settings.PaddingForSize);
        store.WriteBool(kOneFileSystem, settings.OneFileSystem);
        store.WriteString(kRecentFolders, JoinedLines(settings.RecentFolders));
        store.WriteBool("Maximize", window.maximized);
        if (!window.maximized) {
            // A maximised window keeps the last normal place stored for the next start.
            store.WriteInteger("PositionX", window.left.value_or(100));
            store.WriteInteger("PositionY", window.top.value_or(100));
            store.WriteInteger("SizeX", window.width.value_or(800));
            store.WriteInteger("SizeY", window.height.value_or(585));
        }
        store.Flush();
        return {};
    } catch (const RegistryError& e) {
        return e.what();
    }
}

std::string FormatStoredSize(double value, const Locale& locale) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
        text.replace(dot, 1, locale.decimalSeparator);
    }
    return text;
}

std::optional<double> ParseTypedSize(std::string_view text, const Locale& locale) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    std::string plain(text);
    if (!locale.decimalSeparator.empty() && locale.decimalSeparator != ".") {
        if (const std::size_t at = plain.find(locale.decimalSeparator); at != std::string::npos) {
            plain.replace(at, locale.decimalSeparator.size(), ".");
        }
    }
    if (plain.size() > 1 && plain.front() == '+' && plain[1] != '-') {
        plain.erase(0, 1);
    }
    double value = 0;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (plain.empty() || ec != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool ResetSettings(Registry& store) {
    if (!store.available()) {
        return false;
    }
    store.CloseKey();
    store.DeleteKey(kBrontelixKey); // a key that was never there is reset as well
    try {
        store.Flush();
        return true;
    } catch (const RegistryError&) {
        return false;
    }
}

bool StoreDialogSettings(Registry* store, TSettings& settings, const DialogSettings& dialog) {
    const TSettings before = settings;
    settings.UseSystemIcon = dialog.useSystemIcon;
    settings.ShowIconInTray = dialog.showIconInTray;
    settings.AnimationIcon = dialog.animationIcon;
    settings.MinimizeToTray = dialog.minimizeToTray;
    settings.StyleHotSettings = dialog.styleHotSettings;
    settings.ExcludedFolders = SplitLines(JoinedLines(dialog.excludedFolders));
    if (store == nullptr) {
        return true;
    }
    try {
        store->WriteBool("UseSystemIcon", dialog.useSystemIcon);
        store->WriteBool("ShowIconInTray", dialog.showIconInTray);
        store->WriteBool("AnimationIcon", dialog.animationIcon);
        store->WriteBool("MinimizeToTray", dialog.minimizeToTray);
        store->WriteInteger("StyleHotSettings", dialog.styleHotSettings);
        store->WriteString(kExcludedFolders, JoinedLines(dialog.excludedFolders));
        store->Flush();
        return true;
    } catch (const RegistryError&) {
        settings = before;
        return false;
    }
}
