#include "UnitMain.h"
#include "PathText.h"

#include "HandOver.h"

#include "AppIcons.h"
#include "CompletionSound.h"
#include "LanguageTable.h"
#include "QtLocale.h"
#include "ShellActions.h"
#include "Website.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QSystemTrayIcon>
#include <QTimer>

TMainForm::Services TMainForm::DefaultServices() {
    Services s;
    s.messageBox = [](const QString& text, const QString& caption, QMessageBox::Icon icon) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    };
    s.reveal = RevealInFileManager;
    s.properties = ShowFilePropertiesInFileManager;
    s.openUrl = OpenAddress;
    s.volumes = MountedVolumes;
    s.notify = ShowDesktopNotification;
    s.soundCandidates = CompletionSound::DefaultCandidates();
    s.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    s.trayAvailableNow = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    s.settingsFolder = Registry::DefaultFolder();
    s.askYesNo = [](const QString& text, const QString& caption, QMessageBox::Icon icon) {
        QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    s.chooseFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    s.chooseListFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QDir::homePath());
    };
    return s;
}

TMainForm::TMainForm(const QStringList& arguments, Services services, QWidget* parent)
    : QMainWindow(parent), m_services(std::move(services)) {
    UserLocale = LocaleFromQt(QLocale::system());
    Settings.Lang = DefaultLanguage(UserLocale.languageCode);
    WebsiteAddress = DefaultWebsiteAddress;
    WebsiteUrl = DefaultWebsiteUrl;
    HelpUrl = DefaultHelpUrl;
    SearchEngineUrl = DefaultSearchEngineUrl;

    setWindowTitle("Brontelix");
    setWindowIcon(AppIcon("brontelix"));
    setMinimumSize(800, MinimumHeight);
    resize(800, MinimumHeight); // the stored defaults' size, for a first run
    BuildComponents();
    BuildMenus();
    BuildTray();
    ConnectHandlers();
    InstallWatchers();
    m_batchTimer = new QTimer(this);
    m_batchTimer->setInterval(BatchIntervalMs);
    connect(m_batchTimer, &QTimer::timeout, this, &TMainForm::TakeFound);
    LoadWindowSettings();
    ConnectMap();

    SetHotSettingsStyle(Settings.StyleHotSettings);
    CheckLanguageMenuItem();
    ApplyLanguage();
    ShowMap(Settings.ShowMap);
    FillDriveList();
    // The folder searched last, unless the command line names one.
    if (!Settings.RecentFolders.empty()) {
        ComboBoxPath->setEditText(ExactPathText(Settings.RecentFolders.front()));
    }
    LoadCompletedSound();
    TakeStartupPath(arguments);
}

TMainForm::~TMainForm() {
    // Not joined here: a walker stuck in a system call (a dead network mount) must not hold up
    // the close. Disconnected first, it never posts to the window again.
    FinishInBackground(std::move(m_run));
    AbandonListRead();
    AbandonDuplicates();
}

QString TMainForm::Text(int row) const {
    return QString::fromUtf8(LanguageText(row, Settings.Lang));
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Closing ends a running search; the walk is left to end on its own when the window goes.
    SaveWindowSettings();
    m_search.close();
    if (m_run) {
        m_run->stop();
    }
    if (TrayIcon != nullptr) {
        TrayIcon->hide();
    }
    event->accept();
}

void TMainForm::LoadCompletedSound() {
    m_sound = new CompletionSound(this);
    if (m_sound->load(m_services.soundCandidates) == CompletionSound::LoadResult::Broken) {
        // The text is fixed English (no row of the table says it); the caption has its row.
        m_services.messageBox("Error #1. Reinstall programm", Text(RowError),
                              QMessageBox::Critical);
    }
}

void TMainForm::TakeStartupPath(const QStringList& arguments) {
    // Read as a second start's hand-over is: the folder's words joined, a relative folder
    // from the working folder.
    HandOverMessage message{ExactPathBytes(WorkingFolderText()), {}};
    for (const QString& argument : arguments) {
        message.arguments.push_back(ExactPathBytes(argument));
    }
    if (const auto folder = HandOverFolder(message)) {
        ComboBoxPath->setEditText(ExactPathText(*folder));
    }
    if (const auto list = HandOverListFile(message)) {
        (void)OpenListFile(*list);
    }
}
