#include "SettingsPersistence.h"

#include "LanguageTable.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <tuple>
#include <variant>

namespace {
// Each stored value once: its name in the store, where it lives, its default and its range.
// Loading, saving, the defaults and the Settings dialog all walk this table; the store's fixed
// order (the order of the defaults, and so of a new file) is the table's order.

struct CompareSlot {
    std::size_t index; // WindowSettings::compareIndex[index]
};

// Where a value lives, which also gives its type in the store: booleans and numbers are
// REG_DWORD, the typed size (minSizeText) a float, lists a REG_SZ of lines.
using Field =
    std::variant<bool TSettings::*, std::int32_t TSettings::*,
                 std::vector<std::string> TSettings::*, bool WindowSettings::*,
                 std::int32_t WindowSettings::*, std::optional<std::int32_t> WindowSettings::*,
                 std::string WindowSettings::*, CompareSlot>;

// Who stores the value: the main window when it closes, or the Settings dialog.
enum class Owner : std::uint8_t { Window, SettingsDialog };

// When the value is read and saved. Reading: Alone, then Controls, Place and Language (the first
// missing or mistyped value of those ends the reading). Saving: Language, Controls, Alone, Place.
enum class Pass : std::uint8_t {
    Alone, // came later: read first and on its own, a store without it is not damaged, and the
           // defaults do not write it
    Controls,
    Place, // the window's state and bounds
    Language,
};

// What a number outside [low, high] does when read.
enum class Range : std::uint8_t {
    None,       // a boolean or text, or a number that every use can take
    Required,   // counts as damaged: the reading ends
    OrDefault,  // takes its default, alone
    OrUnlisted, // selects no item of the list (-1), and the typed size is read
    MostLines,  // a list: only the first `high` lines are kept
};

// A value that is read and saved only in a state of the window.
enum class When : std::uint8_t { Always, SizeTyped, NotMaximized };

struct StoredValue {
    std::string_view name;
    Owner owner;
    Pass pass;
    Field field;
    double fallback = 0;       // the default: written by the defaults, taken where the range says
    bool userLanguage = false; // the default is the user's language instead
    Range range = Range::None;
    double low = 0;
    double high = 0;
    When when = When::Always;
};

constexpr StoredValue kStored[] = {
    {.name = "Lang",
     .owner = Owner::Window,
     .pass = Pass::Language,
     .field = &TSettings::Lang,
     .userLanguage = true,
     .range = Range::Required,
     .low = 0,
     .high = LanguageCount - 1},
    {.name = "MinFileSizeIndex",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &WindowSettings::minSizeIndex,
     .fallback = 1,
     .range = Range::OrUnlisted,
     .low = 0,
     .high = WindowSettings::MinSizeItemCount - 1},
    {.name = "FileSizeInComboBox",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &WindowSettings::minSizeText,
     .fallback = 100.0,
     .range = Range::OrDefault,
     .low = 0,
     .high = kStoredTypedSizeMost,
     .when = When::SizeTyped},
    // The eight check boxes of the window.
    {.name = "SearchInSubfolders",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::SearchInSubfolders,
     .fallback = 1},
    {.name = "AutoscrollList",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::AutoscrollList,
     .fallback = 1},
    {.name = "ShowFullPath",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::ShowFullPath,
     .fallback = 1},
    {.name = "ShowSize",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::ShowSize,
     .fallback = 1},
    {.name = "Analyze",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::Analyze},
    {.name = "CompareCreated",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::CompareCreated},
    {.name = "CompareModified",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::CompareModified},
    {.name = "CompareAccessed",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::CompareAccessed},
    // The periods of the three date filters.
    {.name = "CompareCreatedIndex",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = CompareSlot{0},
     .range = Range::OrDefault,
     .low = 0,
     .high = 5},
    {.name = "CompareModifiedIndex",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = CompareSlot{1},
     .range = Range::OrDefault,
     .low = 0,
     .high = 5},
    {.name = "CompareAccessedIndex",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = CompareSlot{2},
     .range = Range::OrDefault,
     .low = 0,
     .high = 5},
    {.name = "Maximize",
     .owner = Owner::Window,
     .pass = Pass::Place,
     .field = &WindowSettings::maximized},
    {.name = "PositionX",
     .owner = Owner::Window,
     .pass = Pass::Place,
     .field = &WindowSettings::left,
     .fallback = 100,
     .range = Range::OrDefault,
     .low = -kStoredPlaceMost,
     .high = kStoredPlaceMost,
     .when = When::NotMaximized},
    {.name = "PositionY",
     .owner = Owner::Window,
     .pass = Pass::Place,
     .field = &WindowSettings::top,
     .fallback = 100,
     .range = Range::OrDefault,
     .low = -kStoredPlaceMost,
     .high = kStoredPlaceMost,
     .when = When::NotMaximized},
    {.name = "SizeX",
     .owner = Owner::Window,
     .pass = Pass::Place,
     .field = &WindowSettings::width,
     .fallback = 800,
     .range = Range::OrDefault,
     .low = kStoredSizeLeast,
     .high = kStoredSizeMost,
     .when = When::NotMaximized},
    {.name = "SizeY",
     .owner = Owner::Window,
     .pass = Pass::Place,
     .field = &WindowSettings::height,
     .fallback = 585,
     .range = Range::OrDefault,
     .low = kStoredSizeLeast,
     .high = kStoredSizeMost,
     .when = When::NotMaximized},
    {.name = "PaddingForSize",
     .owner = Owner::Window,
     .pass = Pass::Controls,
     .field = &TSettings::PaddingForSize,
     .fallback = 80,
     .range = Range::OrDefault,
     .low = 0,
     .high = kStoredSizeMost},
    // The Settings dialog's options.
    {.name = "UseSystemIcon",
     .owner = Owner::SettingsDialog,
     .pass = Pass::Controls,
     .field = &TSettings::UseSystemIcon},
    {.name = "ShowIconInTray",
     .owner = Owner::SettingsDialog,
     .pass = Pass::Controls,
     .field = &TSettings::ShowIconInTray,
     .fallback = 1},
    {.name = "AnimationIcon",
     .owner = Owner::SettingsDialog,
     .pass = Pass::Controls,
     .field = &TSettings::AnimationIcon,
     .fallback = 1},
    {.name = "MinimizeToTray",
     .owner = Owner::SettingsDialog,
     .pass = Pass::Controls,
     .field = &TSettings::MinimizeToTray},
    {.name = "StyleHotSettings",
     .owner = Owner::SettingsDialog,
     .pass = Pass::Controls,
     .field = &TSettings::StyleHotSettings,
     .fallback = 1,
     .range = Range::Required,
     .low = 0,
     .high = 2},
    // Values that came after the first 25.
    {.name = "OneFileSystem",
     .owner = Owner::Window,
     .pass = Pass::Alone,
     .field = &TSettings::OneFileSystem},
    {.name = "ExcludedFolders",
     .owner = Owner::SettingsDialog,
     .pass = Pass::Alone,
     .field = &TSettings::ExcludedFolders},
    {.name = "RecentFolders",
     .owner = Owner::Window,
     .pass = Pass::Alone,
     .field = &TSettings::RecentFolders,
     .range = Range::MostLines,
     .high = TSettings::RecentFolderCount},
    {.name = "ShowMap", .owner = Owner::Window, .pass = Pass::Alone, .field = &TSettings::ShowMap},
    {.name = "MapWidth",
     .owner = Owner::Window,
     .pass = Pass::Alone,
     .field = &TSettings::MapWidth,
     .fallback = 400,
     .range = Range::OrDefault,
     .low = 50,
     .high = kStoredSizeMost},
};

// The value's place in a record (const for a const record).
template <typename S, typename W, typename T>
constexpr auto& At(S& s, W& /*w*/, T TSettings::*member) {
    return s.*member;
}
template <typename S, typename W, typename T>
constexpr auto& At(S& /*s*/, W& w, T WindowSettings::*member) {
    return w.*member;
}
template <typename S, typename W> constexpr auto& At(S& /*s*/, W& w, CompareSlot slot) {
    return w.compareIndex[slot.index];
}

constexpr bool Outside(const StoredValue& v, double x) {
    return !(x >= v.low && x <= v.high); // NaN too
}

// The record's own defaults are the table's: a new value cannot forget one of them.
constexpr bool AgreesWithTable(bool value, const StoredValue& v) {
    return value == (v.fallback != 0);
}
constexpr bool AgreesWithTable(std::int32_t value, const StoredValue& v) {
    return v.userLanguage || value == v.fallback;
}
constexpr bool AgreesWithTable(const std::vector<std::string>& value, const StoredValue&) {
    return value.empty();
}
// Set only when read; and the typed size has no text until then.
constexpr bool AgreesWithTable(const std::optional<std::int32_t>& value, const StoredValue&) {
    return !value.has_value();
}
constexpr bool AgreesWithTable(const std::string& /*value*/, const StoredValue&) {
    return true;
}

constexpr bool RecordsAgreeWithTable() {
    const TSettings s;
    const WindowSettings w;
    for (const StoredValue& v : kStored) {
        const bool agrees =
            std::visit([&](auto where) { return AgreesWithTable(At(s, w, where), v); }, v.field);
        const bool compareSlotExists =
            !std::holds_alternative<CompareSlot>(v.field) ||
            std::get<CompareSlot>(v.field).index < std::tuple_size_v<decltype(w.compareIndex)>;
        if (!agrees || !compareSlotExists) {
            return false;
        }
    }
    return true;
}
constexpr bool NamesUnique() {
    for (std::size_t i = 0; i < std::size(kStored); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (kStored[i].name == kStored[j].name) {
                return false;
            }
        }
    }
    return true;
}
static_assert(NamesUnique(), "one entry per stored value");
static_assert(RecordsAgreeWithTable(),
              "TSettings and WindowSettings start with the stored defaults");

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

struct Reader {
    const Registry& store;
    const StoredValue& v;
    const Locale& locale;

    void operator()(bool& to) const { to = store.ReadBool(v.name); }
    void operator()(std::int32_t& to) const { to = Number(); }
    void operator()(std::optional<std::int32_t>& to) const { to = Number(); }
    void operator()(std::string& typedSize) const {
        const double x = store.ReadFloat(v.name);
        typedSize = FormatStoredSize(Outside(v, x) ? v.fallback : x, locale);
    }
    void operator()(std::vector<std::string>& to) const {
        to = SplitLines(store.ReadString(v.name));
        if (v.range == Range::MostLines && to.size() > static_cast<std::size_t>(v.high)) {
            to.resize(static_cast<std::size_t>(v.high));
        }
    }

    [[nodiscard]] std::int32_t Number() const {
        const std::int32_t x = store.ReadInteger(v.name);
        if (!Outside(v, x)) {
            return x;
        }
        switch (v.range) {
        case Range::Required:
            // Every later use needs the range: a value outside it counts as damaged.
            throw RegistryError(std::string(v.name) + " is out of range");
        case Range::OrDefault:
            return static_cast<std::int32_t>(v.fallback);
        case Range::OrUnlisted:
            return -1; // the list has no such item: the stored typed size is shown
        case Range::None:
        case Range::MostLines:
            break;
        }
        return x;
    }
};

// Puts a value's default into its place in a record.
struct Defaulter {
    const StoredValue& v;
    std::int32_t language; // the user's language, for "Lang"

    [[nodiscard]] std::int32_t Number() const {
        return v.userLanguage ? language : static_cast<std::int32_t>(v.fallback);
    }
    void operator()(bool& to) const { to = v.fallback != 0; }
    void operator()(std::int32_t& to) const { to = Number(); }
    void operator()(std::optional<std::int32_t>& to) const { to = Number(); }
    void operator()(std::string& typedSize) const {
        typedSize = FormatStoredSize(v.fallback, Locale{});
    }
    void operator()(std::vector<std::string>& to) const { to.clear(); }
};

struct Writer {
    Registry& store;
    const StoredValue& v;
    const Locale& locale;

    void operator()(bool from) const { store.WriteBool(v.name, from); }
    void operator()(std::int32_t from) const { store.WriteInteger(v.name, from); }
    void operator()(const std::optional<std::int32_t>& from) const {
        store.WriteInteger(v.name, from.value_or(static_cast<std::int32_t>(v.fallback)));
    }
    // A text that is no number stores the default.
    void operator()(const std::string& typedSize) const {
        store.WriteFloat(v.name, ParseTypedSize(typedSize, locale).value_or(v.fallback));
    }
    void operator()(const std::vector<std::string>& from) const {
        store.WriteString(v.name, JoinedLines(from));
    }
};

bool Applies(const StoredValue& v, const WindowSettings& w) {
    switch (v.when) {
    case When::SizeTyped:
        return w.minSizeIndex == -1;
    case When::NotMaximized:
        return !w.maximized; // a maximised window keeps the last normal place stored
    case When::Always:
        break;
    }
    return true;
}

// Reads the values of one pass. With `alone`, a value that cannot be read takes its default and
// the reading goes on; otherwise the error ends the reading.
void ReadPass(const Registry& store, Pass pass, TSettings& s, WindowSettings& w,
              const Locale& locale) {
    for (const StoredValue& v : kStored) {
        if (v.pass != pass || !Applies(v, w)) {
            continue;
        }
        const auto read = [&](auto where) { Reader{store, v, locale}(At(s, w, where)); };
        if (pass != Pass::Alone) {
            std::visit(read, v.field);
            continue;
        }
        try {
            std::visit(read, v.field);
        } catch (const RegistryError&) {
            std::visit([&](auto where) { Defaulter{v, s.Lang}(At(s, w, where)); }, v.field);
        }
    }
}

void WritePass(Registry& store, Pass pass, Owner owner, const TSettings& s, const WindowSettings& w,
               const Locale& locale) {
    for (const StoredValue& v : kStored) {
        if (v.pass == pass && v.owner == owner && Applies(v, w)) {
            std::visit([&](auto where) { Writer{store, v, locale}(At(s, w, where)); }, v.field);
        }
    }
}

void ReadAll(const Registry& store, TSettings& s, WindowSettings& w, const Locale& locale) {
    for (Pass pass : {Pass::Controls, Pass::Place, Pass::Language}) {
        ReadPass(store, pass, s, w, locale);
    }
}
} // namespace

LoadOutcome LoadSettings(Registry& store, TSettings& settings, WindowSettings& window,
                         int defaultLanguage, const Locale& locale) {
    store.CloseKey(); // the key's path is relative to none
    if (!store.OpenKey(kBrontelixKey, false)) {
        store.CloseKey(); // the first read fails
    }
    ReadPass(store, Pass::Alone, settings, window, locale);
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
    // The defaults as the table has them, put into records and stored from there.
    TSettings settings;
    WindowSettings window;
    try {
        for (const StoredValue& v : kStored) {
            if (v.pass == Pass::Alone) {
                continue;
            }
            std::visit(
                [&](auto where) {
                    Defaulter{v, defaultLanguage}(At(settings, window, where));
                    Writer{store, v, Locale{}}(At(settings, window, where));
                },
                v.field);
        }
        store.Flush();
        return true;
    } catch (const RegistryError&) {
        return false;
    }
}

std::string SaveSettings(Registry& store, const TSettings& settings, const WindowSettings& window,
                         const Locale& locale) {
    try {
        for (Pass pass : {Pass::Language, Pass::Controls, Pass::Alone, Pass::Place}) {
            WritePass(store, pass, Owner::Window, settings, window, locale);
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
        const WindowSettings none;
        for (Pass pass : {Pass::Controls, Pass::Alone}) {
            WritePass(*store, pass, Owner::SettingsDialog, settings, none, Locale{});
        }
        store->Flush();
        return true;
    } catch (const RegistryError&) {
        settings = before;
        return false;
    }
}
