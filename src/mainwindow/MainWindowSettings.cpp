// The window's side of the settings store: the controls loaded at start, stored at the end.

#include "LanguageTable.h"
#include "MainWindowInstance.h"
#include "MapView.h"
#include "QtLocale.h"
#include "SettingsPersistence.h"
#include "UnitMain.h"
#include "UnitSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstdio>

namespace {
void Complain(const std::string& text) {
    (void)std::fprintf(stderr, "brontelix: %s\n", text.c_str());
}

// The stored place as the screens there are now can show it: no larger than the screen it
// mostly lies on, and moved onto that screen when its top edge, where the title bar is, lies on
// none (a monitor gone since, or a damaged file).
QRect FitOnScreens(QRect wanted) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        return wanted;
    }
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    qint64 most = 0;
    bool gripShown = false;
    const QRect grip(wanted.left(), wanted.top(), wanted.width(), 32);
    for (const QScreen* screen : screens) {
        const QRect a = screen->availableGeometry();
        const QRect common = a & wanted;
        const qint64 shared = qint64{common.width()} * common.height();
        if (!common.isEmpty() && shared > most) {
            most = shared;
            area = a;
        }
        gripShown = gripShown || a.intersects(grip);
    }
    wanted.setSize(wanted.size().boundedTo(area.size()));
    if (!gripShown) {
        wanted.moveLeft(std::clamp(wanted.left(), area.left(), area.right() + 1 - wanted.width()));
        wanted.moveTop(std::clamp(wanted.top(), area.top(), area.bottom() + 1 - wanted.height()));
    }
    return wanted;
}

void SayWhatWasSetAside(const Registry& store) {
    if (store.state() == Registry::State::SetAside) {
        Complain("the settings file " + store.filePath() + " could not be read (" +
                 store.problem() + "); it was kept as " + store.setAsidePath() +
                 " and the defaults are used");
    }
}
} // namespace

void TMainForm::LoadWindowSettings() {
    const int defaultLanguage = DefaultLanguage(UserLocale.languageCode);
    if (!m_services.settingsFolder.empty()) {
        SettingsRegistry = std::make_unique<Registry>(m_services.settingsFolder);
        if (!SettingsRegistry->available()) {
            Complain("the settings cannot be loaded or saved: " + SettingsRegistry->problem());
            SettingsRegistry.reset();
        }
    }
    // The session manager asks for the data before a logout (that may still be cancelled) and
    // at a checkpoint: the settings are stored, and the program goes on as it was.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TMainForm::StoreWindowSettings);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TMainForm::SaveWindowSettings);
    if (SettingsRegistry == nullptr) {
        SettingsUnavailable = true;
        Settings.Lang = defaultLanguage;
        // Without the store the icon is not shown; the page style keeps its first state.
        if (TrayIcon != nullptr) {
            TrayIcon->hide();
        }
        return;
    }
    SayWhatWasSetAside(*SettingsRegistry);

    QCheckBox* const boxes[8] = {CheckBoxSearchInSubfolders, CheckBoxAutoscrollList,
                                 CheckBoxShowFullPath,       CheckBoxShowSize,
                                 CheckBoxAnalysis,           CheckBoxCompareCreated,
                                 CheckBoxCompareModified,    CheckBoxCompareAccessed};
    bool* const fields[8] = {
        &Settings.SearchInSubfolders, &Settings.AutoscrollList, &Settings.ShowFullPath,
        &Settings.ShowSize,           &Settings.Analyze,        &Settings.CompareCreated,
        &Settings.CompareModified,    &Settings.CompareAccessed};
    QComboBox* const periods[3] = {ComboBoxCompareCreated, ComboBoxCompareModified,
                                   ComboBoxCompareAccessed};
    WindowSettings window;
    window.minSizeIndex = ComboBoxMinSize->currentIndex();
    for (int i = 0; i < 3; ++i) {
        window.compareIndex[static_cast<std::size_t>(i)] = periods[i]->currentIndex();
    }
    const LoadOutcome outcome =
        LoadSettings(*SettingsRegistry, Settings, window, defaultLanguage, UserLocale);

    ComboBoxMinSize->setCurrentIndex(window.minSizeIndex);
    if (ComboBoxMinSize->currentIndex() == -1) {
        ComboBoxMinSize->setEditText(QString::fromStdString(window.minSizeText));
    }
    for (int i = 0; i < 8; ++i) {
        boxes[i]->setChecked(*fields[i]); // the boxes copy their state into the record
    }
    CheckBoxOneFileSystem->setChecked(Settings.OneFileSystem);
    for (int i = 0; i < 3; ++i) {
        // The period names come with the language; the index must hold until they do.
        while (periods[i]->count() < PeriodCount) {
            periods[i]->addItem(QString());
        }
        periods[i]->setCurrentIndex(window.compareIndex[static_cast<std::size_t>(i)]);
    }
    if (window.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (window.width || window.height || window.left || window.top) {
        const QRect place =
            FitOnScreens(QRect(window.left.value_or(x()), window.top.value_or(y()),
                               window.width.value_or(width()), window.height.value_or(height())));
        resize(place.size());
        move(place.topLeft());
    }
    if (TrayIcon != nullptr) {
        TrayIcon->setVisible(Settings.ShowIconInTray);
    }
    if (outcome == LoadOutcome::DefaultsFailed) {
        const bool goOn = m_services.askYesNo &&
                          m_services.askYesNo(Text(RowSettingsLoadingError),
                                              Text(RowNoRegistryAccess), QMessageBox::Critical);
        if (!goOn) {
            // The window is still built; the program ends once its event loop runs, unsaved.
            m_settingsSaved = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }
}

void TMainForm::SaveWindowSettings() {
    if (m_settingsSaved) {
        return;
    }
    StoreWindowSettings();
    m_settingsSaved = true;
    SettingsRegistry.reset();
}

void TMainForm::StoreWindowSettings() {
    if (m_settingsSaved || SettingsUnavailable || SettingsRegistry == nullptr) {
        return;
    }
    WindowSettings window;
    // A typed text that is one of the list's items counts as that item.
    window.minSizeIndex = ComboBoxMinSize->findText(ComboBoxMinSize->currentText(),
                                                    Qt::MatchFixedString | Qt::MatchCaseSensitive);
    window.minSizeText = ComboBoxMinSize->currentText().toStdString();
    window.compareIndex = {ComboBoxCompareCreated->currentIndex(),
                           ComboBoxCompareModified->currentIndex(),
                           ComboBoxCompareAccessed->currentIndex()};
    // Hidden to the tray, the window may have lost its maximised flag to the window manager;
    // the tray remembers it, and the bounds it had before it was maximised.
    const bool maximisedInTray = WasMaximized && (isMinimized() || !isVisible());
    window.maximized = isMaximized() || maximisedInTray;
    QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    if (maximisedInTray && !RestoreBounds.isEmpty()) {
        normal = RestoreBounds;
    }
    window.left = x() + normal.x() - geometry().x(); // the frame's place, as move() takes it
    window.top = y() + normal.y() - geometry().y();
    window.width = normal.width();
    window.height = normal.height();
    if (MapPanel->isVisible()) {
        Settings.MapWidth = MapPanel->width();
    }
    const std::string problem = SaveSettings(*SettingsRegistry, Settings, window, UserLocale);
    if (!problem.empty()) {
        Complain("the settings could not be saved (" + problem + "); " +
                 SettingsRegistry->filePath() + " keeps the ones from before");
    }
}

void TMainForm::MenuSettingsClick() {
    TSettingsForm dialog(Settings, SettingsRegistry.get(), m_services.messageBox, this);
    if (m_services.askYesNo) {
        // The window's question hook, so that its tests answer the dialog's questions too.
        dialog.AskYesNo = [ask = m_services.askYesNo](const QString& text, const QString& caption) {
            return ask(text, caption, QMessageBox::Question);
        };
    }
    dialog.exec();
    SetHotSettingsStyle(Settings.StyleHotSettings);
    if (TrayIcon != nullptr) {
        TrayIcon->setVisible(Settings.ShowIconInTray);
    }
}

int ResetProgramSettings(const TMainForm::Services& services) {
    const int lang = DefaultLanguage(LocaleFromQt(QLocale::system()).languageCode);
    const auto text = [lang](int row) { return QString::fromUtf8(LanguageText(row, lang)); };
    std::unique_ptr<Registry> store;
    if (!services.settingsFolder.empty()) {
        store = std::make_unique<Registry>(services.settingsFolder);
        SayWhatWasSetAside(*store);
    }
    if (store == nullptr || !ResetSettings(*store)) {
        if (store != nullptr) {
            Complain("the settings cannot be reset: " + store->problem());
        }
        services.messageBox(text(RowNoRegistryAccess), text(RowError), QMessageBox::Critical);
        return 2;
    }
    services.messageBox(text(RowResetComplete), text(RowSuccess), QMessageBox::Information);
    return 3;
}
