/*
 * Builds the Settings dialog over two tabs from the record's current values, and writes what it
 * shows back when it closes. The constructor fills the Basic page, then BuildSearchPage adds the
 * list of excluded patterns. The Add, Remove and file-manager buttons act at once. The check
 * boxes, the style and the list are read only in FormCloseQuery, which done runs once on every
 * close, guarded by m_stored. Messages go through the injected message box and are dropped when
 * none was given.
 */
#include "UnitSettings.h"

#include "DialogBanner.h"
#include "FileManagerEntries.h"
#include "LanguageTable.h"
#include "ScanFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A line of the excluded list; a pattern may be corrected in place.
QListWidgetItem* AddPatternLine(QListWidget* list, const QString& pattern) {
    // The list owns the item it is created in; deleting the item later also takes it out of the
    // list.
    auto* item = new QListWidgetItem(pattern, list);
    // Editable, so a double-click lets the user correct a line in place; FormCloseQuery reads the
    // edited text.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}
} // namespace

TSettingsForm::TSettingsForm(TSettings& settings, Registry* store, MessageBox messageBox,
                             QWidget* parent)
    : QDialog(parent), m_settings(settings), m_store(store), m_messageBox(std::move(messageBox)) {
    setWindowTitle(Text(RowSettingsTitle));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    LabelLogo = new DialogBanner(this);
    LabelLogo->setText(Text(RowSettingsTitle));
    outer->addWidget(LabelLogo);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(5, 5, 5, 5);
    outer->addLayout(body);
    PageControlSettings = new QTabWidget(this);
    body->addWidget(PageControlSettings);
    TabSheetBasic = new QWidget;
    PageControlSettings->addTab(TabSheetBasic, Text(RowSettingsBasic));
    auto* grid = new QGridLayout(TabSheetBasic);

    CheckBoxUseSystemIcon = new QCheckBox(Text(RowUseSystemIcon), TabSheetBasic);
    CheckBoxShowIconInTray = new QCheckBox(Text(RowShowIconInTray), TabSheetBasic);
    CheckBoxAnimationIcon = new QCheckBox(Text(RowAnimationIcon), TabSheetBasic);
    CheckBoxMinimizeToTray = new QCheckBox(Text(RowMinimizeToTray), TabSheetBasic);
    int line = 0;
    for (QCheckBox* box : {CheckBoxUseSystemIcon, CheckBoxShowIconInTray, CheckBoxAnimationIcon,
                           CheckBoxMinimizeToTray}) {
        // Each box spans all three columns, so the label and the two buttons below line up in the
        // columns beneath them.
        grid->addWidget(box, line++, 0, 1, 3);
    }
    // The folder-menu entries are the user's own: no administrator rights, so no footnote.
    LabelIntegrationInFileManager = new QLabel(Text(RowFileManagerIntegration), TabSheetBasic);
    ButtonActivateIntegration = new QPushButton(Text(RowActivate), TabSheetBasic);
    ButtonDeactivateIntegration = new QPushButton(Text(RowDeactivate), TabSheetBasic);
    grid->addWidget(LabelIntegrationInFileManager, line, 0);
    grid->addWidget(ButtonActivateIntegration, line, 1);
    grid->addWidget(ButtonDeactivateIntegration, line++, 2);
    // The default question box has No as its default button, so Enter or Escape answers No and no
    // entries are written.
    AskYesNo = [this](const QString& text, const QString& caption) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    for (QPushButton* button : {ButtonActivateIntegration, ButtonDeactivateIntegration}) {
        button->setAutoDefault(false); // else the first would become the default button
    }
    connect(ButtonActivateIntegration, &QPushButton::clicked, this,
            &TSettingsForm::ButtonActivateIntegrationClick);
    connect(ButtonDeactivateIntegration, &QPushButton::clicked, this,
            &TSettingsForm::ButtonDeactivateIntegrationClick);
    LabelStyleHotSettings = new QLabel(Text(RowStyleHotSettings), TabSheetBasic);
    ComboBoxStyleHotSettings = new QComboBox(TabSheetBasic);
    // Three styles, indexes 0 to 2, the same range that the check below accepts.
    for (int style = 0; style < 3; ++style) {
        const std::string_view name = StyleName(style, m_settings.Lang);
        ComboBoxStyleHotSettings->addItem(
            QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    grid->addWidget(LabelStyleHotSettings, line, 0);
    grid->addWidget(ComboBoxStyleHotSettings, line++, 1, 1, 2);
    grid->setRowStretch(line, 1);
    grid->setColumnStretch(0, 1);

    CheckBoxUseSystemIcon->setChecked(m_settings.UseSystemIcon);
    CheckBoxShowIconInTray->setChecked(m_settings.ShowIconInTray);
    CheckBoxAnimationIcon->setChecked(m_settings.AnimationIcon);
    CheckBoxMinimizeToTray->setChecked(m_settings.MinimizeToTray);
    // A stored style outside 0 to 2 leaves the box with no selection (index -1); unless the user
    // picks one, FormCloseQuery reads -1 back, so a stored 5 is written as -1 on close.
    ComboBoxStyleHotSettings->setCurrentIndex(m_settings.StyleHotSettings >= 0 &&
                                                      m_settings.StyleHotSettings <= 2
                                                  ? m_settings.StyleHotSettings
                                                  : -1);
    BuildSearchPage();
    // A fixed size, as a single-border dialog: the layout gives it what the language needs.
    LabelLogo->setMinimumWidth(520);
    // SetFixedSize pins the dialog to its layout's size hint, at least 520 wide because of the
    // banner, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TSettingsForm::keyPressEvent(QKeyEvent* event) {
    // Only plain Enter or keypad Enter: the keypad modifier is masked out, so Ctrl+Enter and the
    // like still reach QDialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // With the focus anywhere but a push button, Enter is swallowed; accepting the event keeps
        // QDialog from pressing a default button or closing.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSettingsForm::BuildSearchPage() {
    TabSheetSearch = new QWidget;
    PageControlSettings->addTab(TabSheetSearch, Text(RowSettingsPageSearch));
    auto* page = new QVBoxLayout(TabSheetSearch);
    LabelExcludedFolders = new QLabel(Text(RowExcludedFolders), TabSheetSearch);
    LabelExcludedFolders->setWordWrap(true);
    ListBoxExcludedFolders = new QListWidget(TabSheetSearch);
    ListBoxExcludedFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // As tall as the first page's lines, so that the dialog keeps its size.
    ListBoxExcludedFolders->setFixedHeight(fontMetrics().height() * 6);
    // Patterns are shown in their stored order, and FormCloseQuery writes them back in list order.
    for (const std::string& pattern : m_settings.ExcludedFolders) {
        AddPatternLine(ListBoxExcludedFolders, QString::fromStdString(pattern));
    }
    LabelExcludedFolders->setBuddy(ListBoxExcludedFolders);
    EditExcludePattern = new QLineEdit(TabSheetSearch);
    ButtonAddExclude = new QPushButton(Text(RowAdd), TabSheetSearch);
    ButtonRemoveExclude = new QPushButton(Text(RowRemove), TabSheetSearch);
    for (QPushButton* button : {ButtonAddExclude, ButtonRemoveExclude}) {
        button->setAutoDefault(false); // Enter in the pattern line adds it, nothing else
    }
    // Disabled until something is selected; the selection handler below keeps it in step.
    ButtonRemoveExclude->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(EditExcludePattern, 1);
    row->addWidget(ButtonAddExclude);
    row->addWidget(ButtonRemoveExclude);
    page->addWidget(LabelExcludedFolders);
    page->addWidget(ListBoxExcludedFolders);
    page->addLayout(row);
    page->addStretch(1);

    // A folder dialog titled with the excluded-folders text; cancelling it gives an empty string,
    // which Add treats as nothing picked.
    PickFolder = [this] {
        return QFileDialog::getExistingDirectory(this, Text(RowExcludedFolders));
    };
    connect(ButtonAddExclude, &QPushButton::clicked, this, &TSettingsForm::ButtonAddExcludeClick);
    // Enter in the pattern line adds the pattern, the same as the button does.
    connect(EditExcludePattern, &QLineEdit::returnPressed, this,
            &TSettingsForm::ButtonAddExcludeClick);
    connect(ButtonRemoveExclude, &QPushButton::clicked, this,
            &TSettingsForm::ButtonRemoveExcludeClick);
    connect(ListBoxExcludedFolders, &QListWidget::itemSelectionChanged, this, [this] {
        ButtonRemoveExclude->setEnabled(!ListBoxExcludedFolders->selectedItems().isEmpty());
    });
}

void TSettingsForm::ButtonAddExcludeClick() {
    QString pattern = EditExcludePattern->text();
    // Only blank input opens the chooser; any other text is taken exactly as typed, surrounding
    // spaces included.
    if (pattern.trimmed().isEmpty()) {
        const QString folder = PickFolder ? PickFolder() : QString();
        // No folder picked: nothing changes, and the pattern line keeps what it had.
        if (folder.isEmpty()) {
            return;
        }
        // Escaped so that wildcard characters in the folder's name match only themselves.
        pattern = QString::fromStdString(GlobEscaped(folder.toStdString()));
    }
    EditExcludePattern->clear();
    // An exact match means the pattern is already listed: the existing line is made current
    // instead of adding a duplicate, so adding "*.tmp" twice leaves one selected line.
    QList<QListWidgetItem*> same = ListBoxExcludedFolders->findItems(pattern, Qt::MatchExactly);
    if (same.isEmpty()) {
        same << AddPatternLine(ListBoxExcludedFolders, pattern);
    }
    ListBoxExcludedFolders->setCurrentItem(same.front());
}

void TSettingsForm::ButtonRemoveExcludeClick() {
    // selectedItems returns a copy of the pointers, so deleting items inside the loop does not
    // disturb it; the emptied selection then disables Remove.
    for (QListWidgetItem* item : ListBoxExcludedFolders->selectedItems()) {
        delete item;
    }
}

void TSettingsForm::ButtonActivateIntegrationClick() {
    // With no question function set, nothing is written, the same as a No.
    if (!AskYesNo || !AskYesNo(Text(RowFileManagerQuestion), Text(RowWarning))) {
        return;
    }
    // The menu text is the current language's; a later change of language leaves it.
    const std::optional<FileManagerProblem> problem = WriteFileManagerEntries(
        FileManagerFolders::FromEnvironment(), QCoreApplication::applicationFilePath(),
        Text(RowSearchWithBrontelix));
    // A failure names the path and reason the writer reported, and the success message is skipped.
    if (problem) {
        Tell(Text(RowFileManagerWriteFailed) + problem->path + "\n" + problem->reason,
             Text(RowError), QMessageBox::Critical);
        return;
    }
    Tell(Text(RowFunctionActivated), Text(RowSuccess), QMessageBox::Information);
}

void TSettingsForm::ButtonDeactivateIntegrationClick() {
    const FileManagerRemoval removal =
        RemoveFileManagerEntries(FileManagerFolders::FromEnvironment());
    // Deactivation asks for no confirmation; if any entry could not be removed, every problem is
    // listed, one path and reason per line.
    if (removal.succeeded()) {
        Tell(Text(RowFunctionDeactivated), Text(RowSuccess), QMessageBox::Information);
        return;
    }
    QString text = Text(RowFileManagerNotRemoved);
    for (const FileManagerProblem& problem : removal.problems) {
        text += "\n" + problem.path + ": " + problem.reason;
    }
    Tell(text, Text(RowError), QMessageBox::Critical);
}

void TSettingsForm::Tell(const QString& text, const QString& caption,
                         QMessageBox::Icon icon) const {
    // Without a message box, messages are dropped silently.
    if (m_messageBox) {
        m_messageBox(text, caption, icon);
    }
}

QString TSettingsForm::Text(int row) const {
    // The language is read from the record on each call, so texts follow m_settings.Lang as it is
    // now.
    return QString::fromUtf8(LanguageText(row, m_settings.Lang));
}

void TSettingsForm::done(int result) {
    // Storing runs before QDialog::done, so the values are written before the dialog hides and its
    // result is reported.
    FormCloseQuery();
    QDialog::done(result);
}

void TSettingsForm::FormCloseQuery() {
    // m_stored is set before storing, so a second done stores nothing more, and a failed store is
    // reported only once.
    if (m_stored) {
        return;
    }
    m_stored = true;
    DialogSettings chosen;
    chosen.useSystemIcon = CheckBoxUseSystemIcon->isChecked();
    chosen.showIconInTray = CheckBoxShowIconInTray->isChecked();
    chosen.animationIcon = CheckBoxAnimationIcon->isChecked();
    chosen.minimizeToTray = CheckBoxMinimizeToTray->isChecked();
    // -1 when nothing is selected.
    chosen.styleHotSettings = ComboBoxStyleHotSettings->currentIndex();
    for (int i = 0; i < ListBoxExcludedFolders->count(); ++i) {
        chosen.excludedFolders.push_back(ListBoxExcludedFolders->item(i)->text().toStdString());
    }
    // A false result from StoreDialogSettings is reported with the no-access text, and only when a
    // message box was given.
    if (!StoreDialogSettings(m_store, m_settings, chosen) && m_messageBox) {
        m_messageBox(Text(RowNoRegistryAccess), Text(RowError), QMessageBox::Critical);
    }
}
