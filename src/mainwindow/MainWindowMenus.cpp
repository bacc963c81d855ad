// The main menu, the language switch and the menu commands.

#include "DuplicatesView.h"
#include "LanguageTable.h"
#include "MapView.h"
#include "QtTranslation.h"
#include "ResultRowDelegate.h"
#include "ShownText.h"
#include "SortList.h"
#include "TextFormat.h"
#include "UnitAbout.h"
#include "UnitExport.h"
#include "UnitMain.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {
// The languages in the order of their menu captions.
std::vector<int> LanguagesByCaption() {
    // The order is built as the indices 0 to LanguageCount-1, then sorted by comparing the caption
    // string_views byte by byte. That is UTF-8 byte order, not the user's collation, and std::sort
    // leaves the order of two equal captions unspecified.
    std::vector<int> order(LanguageCount);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [](int a, int b) { return LanguageMenuCaption(a) < LanguageMenuCaption(b); });
    return order;
}

// Every action starts with an empty caption, and ApplyLanguage gives it its text later. The
// default key sequence is empty, which means the action has no shortcut.
QAction* Item(QMenu* menu, const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(QString());
    a->setShortcut(shortcut);
    return a;
}
} // namespace

// Only the actions and their connections are made here. ApplyLanguage must run after this method,
// because its table also reads MenuOpenList and MenuDuplicates, which BuildOpenList and
// BuildDuplicates create at the end.
void TMainForm::BuildMenus() {
    MenuControl = menuBar()->addMenu(QString());
    MenuExport = Item(MenuControl, QKeySequence("Ctrl+E"));
    // Export stays off until ShowSearchControls finds rows in an idle window.
    MenuExport->setEnabled(false);
    MenuMap = Item(MenuControl, QKeySequence("F9"));
    MenuMap->setCheckable(true);
    MenuLanguage = MenuControl->addMenu(QString());
    // A QActionGroup is exclusive by default, so checking one language unchecks the language
    // checked before.
    auto* languages = new QActionGroup(this);
    for (int lang : LanguagesByCaption()) {
        const std::string_view caption = LanguageMenuCaption(lang);
        QAction* a = MenuLanguage->addAction(
            QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        a->setCheckable(true);
        a->setData(lang);
        languages->addAction(a);
        // LanguageItems is indexed by language number, not by menu position. LanguageClick and
        // CheckLanguageMenuItem depend on that.
        LanguageItems[lang] = a;
        connect(a, &QAction::triggered, this, [this, lang] { LanguageClick(lang); });
    }
    MenuSettings = Item(MenuControl, QKeySequence("Ctrl+F12"));
    connect(MenuSettings, &QAction::triggered, this, &TMainForm::MenuSettingsClick);
    MenuControl->addSeparator();
    MenuExit = Item(MenuControl, QKeySequence("Ctrl+X"));
    // Exit goes through QWidget::close, so the window's normal close handling runs just as it does
    // for the title bar button.
    connect(MenuExit, &QAction::triggered, this, &QWidget::close);
    connect(MenuExport, &QAction::triggered, this, &TMainForm::MenuExportClick);

    MenuSorting = menuBar()->addMenu(QString());
    // Sorting stays off until ShowSearchControls sees an idle window with rows.
    MenuSorting->menuAction()->setEnabled(false);
    m_sortKeys = new QActionGroup(this);
    // Optional, so that the end of a search can leave no key checked.
    m_sortKeys->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // The place of each key in this table becomes its data tag: size 0, creation 1, last access 2,
    // last write 3, type 4. SortCode adds the direction to that tag.
    const std::pair<QAction**, const char*> keys[] = {{&MenuFileSize, "Ctrl+S"},
                                                      {&MenuCreationDate, "Ctrl+C"},
                                                      {&MenuLastAccessDate, "Ctrl+O"},
                                                      {&MenuLastWriteDate, "Ctrl+M"},
                                                      {&MenuFileType, "Ctrl+T"}};
    int tag = 0;
    for (const auto& [action, shortcut] : keys) {
        *action = Item(MenuSorting, QKeySequence(shortcut));
        (*action)->setCheckable(true);
        (*action)->setData(tag++);
        m_sortKeys->addAction(*action);
        QAction* self = *action;
        // The action pointer is copied into the lambda, so the handler does not read through the
        // table entry, which ends with this method.
        connect(self, &QAction::triggered, this, [this, self] { SortKeyClick(self); });
    }
    MenuSorting->addSeparator();
    auto* directions = new QActionGroup(this);
    MenuAscending = Item(MenuSorting, QKeySequence("Ctrl+A"));
    MenuDescending = Item(MenuSorting, QKeySequence("Ctrl+D"));
    // This group has the default exclusive policy, so one direction is always checked. Both
    // direction items share MenuAscendingClick.
    for (QAction* a : {MenuAscending, MenuDescending}) {
        a->setCheckable(true);
        directions->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { MenuAscendingClick(a); });
    }
    // SortCode adds SortAscending only when MenuAscending is checked, so starting with Descending
    // gives codes equal to the bare tags.
    MenuDescending->setChecked(true);

    MenuHelp = menuBar()->addMenu(QString());
    MenuHelpOnline = Item(MenuHelp, QKeySequence("F1"));
    MenuCheckUpdate = Item(MenuHelp);
    MenuHelp->addSeparator();
    MenuAbout = Item(MenuHelp);
    connect(MenuAbout, &QAction::triggered, this, &TMainForm::MenuAboutClick);
    connect(MenuHelpOnline, &QAction::triggered, this, &TMainForm::MenuHelpOnlineClick);
    connect(MenuCheckUpdate, &QAction::triggered, this, &TMainForm::MenuCheckUpdateClick);
    // BuildOpenList inserts its item before the first action of the Control menu, so the Control
    // menu must already be filled when it runs.
    BuildOpenList();
    BuildDuplicates();
}

void TMainForm::CheckLanguageMenuItem() {
    for (QAction* a : LanguageItems) {
        // Only the item whose stored language number equals Settings.Lang is asked to be checked.
        // Every other item is asked to be unchecked.
        a->setChecked(a->data().toInt() == Settings.Lang);
    }
}

void TMainForm::LanguageClick(int lang) {
    // Settings.Lang is set before ApplyLanguage, because ApplyLanguage and the text functions it
    // calls read the language from Settings.
    LanguageItems[lang]->setChecked(true);
    Settings.Lang = lang;
    // The rows are repainted so that text drawn with the language, such as sizes, is drawn again.
    ListBox->viewport()->update();
    ApplyLanguage();
    // After the captions: the details of the selected file (also "no longer exists" where the
    // attributes heading stood) are filled again in the new language.
    if (ListBox->currentIndex().isValid()) {
        ListBoxClick();
    }
}

// Every visible text of the window is set again from the text table in Settings.Lang.
// LanguageClick calls this, and it also gives the empty captions left by BuildMenus their first
// text.
void TMainForm::ApplyLanguage() {
    const std::pair<QAction*, int> menus[] = {{MenuControl->menuAction(), RowMenuControl},
                                              {MenuOpenList, RowMenuOpenList},
                                              {MenuExport, RowMenuExport},
                                              {MenuMap, RowMenuMap},
                                              {MenuDuplicates, RowMenuFindDuplicates},
                                              {MenuLanguage->menuAction(), RowMenuLanguage},
                                              {MenuSettings, RowMenuSettings},
                                              {MenuExit, RowMenuExit},
                                              {MenuSorting->menuAction(), RowMenuSortBy},
                                              {MenuFileSize, RowMenuFileSize},
                                              {MenuCreationDate, RowMenuCreationDate},
                                              {MenuLastAccessDate, RowMenuLastAccessDate},
                                              {MenuLastWriteDate, RowMenuLastWriteDate},
                                              {MenuFileType, RowMenuFileType},
                                              {MenuAscending, RowMenuAscending},
                                              {MenuDescending, RowMenuDescending},
                                              {MenuHelp->menuAction(), RowMenuHelp},
                                              {MenuHelpOnline, RowMenuHelpOnline},
                                              {MenuCheckUpdate, RowMenuCheckUpdate},
                                              {MenuAbout, RowMenuAbout}};
    for (const auto& [action, row] : menus) {
        action->setText(Text(row));
    }
    RetextMapPanel();
    if (DuplicatesWindow != nullptr) {
        DuplicatesWindow->retext();
    }
    UseQtTranslation(Settings.Lang);
    RetextTrayMenu();
    ShowSearchState();
    ShowCountAndTotal();
    ShowUnreadableFolders();
    // A hidden list is not refilled here. ShowUnreadableList sets its title and headings on every
    // call, so the list picks up the language when it is next opened.
    if (UnreadableDialog != nullptr && UnreadableDialog->isVisible()) {
        ShowUnreadableList();
    }
    LabelPathForSearch->setText(Text(RowPathForSearch));
    // Buttons drawn as an icon only: a screen reader reads their name instead of nothing.
    SpeedButtonUpdateDrives->setToolTip(Text(RowUpdateDrives));
    SpeedButtonUpdateDrives->setAccessibleName(Text(RowUpdateDrives));
    ListBox->setAccessibleName(Text(RowListOfFoundFiles));
    ButtonBrowseFolder->setToolTip(Text(RowBrowse));
    ButtonBrowseFolder->setAccessibleName(Text(RowBrowse));
    LabelMinimumSize->setText(Text(RowMinimumSize));
    LabelMiB->setText(Text(RowStatusMiB));
    ApplyAccessibleNames();
    PageControlHotSettings->setTabText(0, Text(RowPageBasic));
    PageControlHotSettings->setTabText(1, Text(RowPageExtra));
    CheckBoxSearchInSubfolders->setText(Text(RowSearchInSubfolders));
    CheckBoxOneFileSystem->setText(Text(RowOneFileSystem));
    CheckBoxAutoscrollList->setText(Text(RowAutoscrollList));
    CheckBoxShowFullPath->setText(Text(RowShowFullPath));
    CheckBoxShowSize->setText(Text(RowShowSize));
    CheckBoxAnalysis->setText(Text(RowAnalysis));
    CheckBoxAnalysis->setToolTip(Text(RowDeletionLegend));
    CheckBoxCompareCreated->setText(Text(RowCreated));
    CheckBoxCompareModified->setText(Text(RowModified));
    CheckBoxCompareAccessed->setText(Text(RowAccessed));
    // clear() sets the current index to -1, so the chosen period is saved first. For example, a
    // period at index 2 stays at index 2 in the new language, and an empty box falls back to 0.
    for (QComboBox* periods :
         {ComboBoxCompareCreated, ComboBoxCompareModified, ComboBoxCompareAccessed}) {
        const int kept = periods->currentIndex();
        periods->clear();
        for (int p = 0; p < PeriodCount; ++p) {
            periods->addItem(QString::fromUtf8(PeriodName(p, Settings.Lang)));
        }
        periods->setCurrentIndex(kept < 0 ? 0 : kept);
    }
    GroupBoxDetails->setTitle(Text(RowDetails));
    LabelSize->setText(Text(RowSize));
    LabelOnDisk->setText(Text(RowSizeOnDisk));
    LabelCreated->setText(Text(RowCreated));
    LabelModified->setText(Text(RowModified));
    LabelAccessed->setText(Text(RowAccessed));
    LabelAttributes->setText(Text(RowAttributes));
    LabelReadOnly->setText(Text(RowReadOnly));
    LabelHidden->setText(Text(RowHidden));
    LabelArchival->setText(Text(RowArchival));
    LabelSystem->setText(Text(RowSystem));
    // The button's text depends on the state: a running search shows Stop and an idle window shows
    // Start.
    ButtonStartStop->setText(Text(m_search.searching() ? RowStopSearch : RowStartSearch));
    FitTextsToPanel();
}

int TMainForm::SortCode(QAction* key) const {
    // For example, creation date with Ascending checked gives 1 + SortAscending, and with
    // Descending checked it gives just 1.
    return key->data().toInt() + (MenuAscending->isChecked() ? SortAscending : 0);
}

void TMainForm::SortKeyClick(QAction* sender) {
    // Triggering the key that is already checked in an ExclusiveOptional group unchecks it.
    // Checking it again keeps the key shown as the current sort.
    sender->setChecked(true);
    const int code = SortCode(sender);
    // With no rows the key is still checked, but there is nothing to sort.
    if (Model->rowCount() == 0) {
        return;
    }
    // A long list is shown sorted when its sort is done (ShowSortedList).
    if (!Model->sort(code, Settings.UseSystemIcon && Settings.SystemIconsLoaded)) {
        m_services.messageBox(Text(RowErrorSorting), Text(RowError), QMessageBox::Critical);
    }
}

// The text is built from up to three parts joined by ", ": the size when sizes are shown, the full
// path or the file name, and the risk meaning when the file was analysed.
QString TMainForm::RowSpokenText(const FileInfo& f) const {
    QStringList parts;
    if (Settings.ShowSize) {
        parts << QString::fromUtf8(ListSizeText(f.FileSize, Settings.Lang, UserLocale)).trimmed();
    }
    parts << ShownText(QString::fromUtf8(Settings.ShowFullPath ? f.FullPath : f.FileName));
    if (Settings.Analyze && f.RiskScore != NotAnalysed) {
        // The legend's heading and the meaning of the row's colour: "Deletion:", then one line
        // per colour from red to green, each "Colour - meaning".
        const QStringList legend = Text(RowDeletionLegend).split('\n');
        const int line = RiskLegendLine(f.RiskScore);
        // The legend is used only when it has exactly five lines, a heading plus four colours, and
        // only when the file's legend line is above the heading. For example, a line "Red - X"
        // gives "Deletion: X".
        if (legend.size() == 5 && line > 0) {
            const QString meaning = legend[line].section(" - ", 1);
            parts << legend[0] + " " + meaning;
        }
    }
    return parts.join(", ");
}

// After a sort the selected index may hold a different file, so the details panel is filled again
// from the row now selected.
void TMainForm::ShowSortedList() {
    ListBox->viewport()->update();
    if (ListBox->currentIndex().isValid()) {
        ListBoxClick();
    }
}

void TMainForm::MenuAscendingClick(QAction* sender) {
    // The direction is kept checked even when the user clicks it again, then the list is sorted
    // again by whichever key is checked. After ShowSearchControls unchecks every key, no key is
    // checked, so only the direction changes, and it applies on the next key click.
    sender->setChecked(true);
    for (QAction* key :
         {MenuFileSize, MenuCreationDate, MenuLastAccessDate, MenuLastWriteDate, MenuFileType}) {
        if (key->isChecked()) {
            SortKeyClick(key);
            break;
        }
    }
}

void TMainForm::MenuHelpOnlineClick() {
    OpenOrSay(QUrl(HelpUrl), RowCannotOpenAddress, HelpUrl);
}

void TMainForm::MenuCheckUpdateClick() {
    const QString address =
        WebsiteUrl + "/check_version.php?version=120&language=" + QString::number(Settings.Lang);
    OpenOrSay(QUrl(address), RowCannotOpenAddress, address);
}

void TMainForm::MenuAboutClick() {
    // The dialog is modal, and every link in it opens through OpenOrSay, so a failure is reported
    // as it is elsewhere.
    TAboutForm dialog(
        Settings.Lang, WebsiteAddress,
        [this](const QUrl& url) { OpenOrSay(url, RowCannotOpenAddress, url.toString()); }, this);
    dialog.exec();
}

void TMainForm::MenuExportClick() {
    ExportInput base;
    // The export gets pointers to the model's file data and display order, so it sees the rows in
    // the order they are shown.
    base.files = &Model->files();
    base.order = &Model->order();
    base.searchRoot = SearchRoot;
    base.foundTotalSize = FoundTotalSize;
    base.lang = Settings.Lang;
    base.locale = UserLocale;
    base.today = NowLocal();
    base.websiteAddress = WebsiteAddress.toStdString();
    base.websiteUrl = WebsiteUrl.toStdString();
    TExportForm dialog(base, QDir::homePath(), m_services.messageBox, this);
    // The dialog's own question is replaced only when a service for it is set.
    if (m_services.askYesNo) {
        dialog.AskYesNo = m_services.askYesNo; // tests answer the dialog's question too
    }
    dialog.exec();
}
