#pragma once
// The Settings dialog: the options without a control on the main window. It has no OK or
// Cancel: every close (Escape too) takes its state into the record and the settings store.
// GUI thread only.

#include "SettingsPersistence.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

class TSettingsForm : public QDialog {
public:
    using MessageBox =
        std::function<void(const QString& text, const QString& caption, QMessageBox::Icon)>;

    // `store` is the main window's open store, null when there is none (the options then last
    // for this run only).
    TSettingsForm(TSettings& settings, Registry* store, MessageBox messageBox,
                  QWidget* parent = nullptr);

    QLabel* LabelLogo = nullptr;
    QTabWidget* PageControlSettings = nullptr;
    QWidget* TabSheetBasic = nullptr;
    QCheckBox* CheckBoxUseSystemIcon = nullptr;
    QCheckBox* CheckBoxShowIconInTray = nullptr;
    QCheckBox* CheckBoxAnimationIcon = nullptr;
    QCheckBox* CheckBoxMinimizeToTray = nullptr;
    QLabel* LabelIntegrationInFileManager = nullptr;
    QPushButton* ButtonActivateIntegration = nullptr;
    QPushButton* ButtonDeactivateIntegration = nullptr;
    // The Yes/No question before the folder-menu entries are written; true for Yes. A question
    // box with No as the default unless replaced (tests answer it themselves).
    std::function<bool(const QString& text, const QString& caption)> AskYesNo;
    QLabel* LabelStyleHotSettings = nullptr;
    QComboBox* ComboBoxStyleHotSettings = nullptr;
    // The page "Search": what the search leaves out, a pattern or a folder a line.
    QWidget* TabSheetSearch = nullptr;
    QLabel* LabelExcludedFolders = nullptr;
    QListWidget* ListBoxExcludedFolders = nullptr;
    QLineEdit* EditExcludePattern = nullptr; // Add takes what is typed here
    QPushButton* ButtonAddExclude = nullptr;
    QPushButton* ButtonRemoveExclude = nullptr;
    // Asks for a folder to leave out when Add finds nothing typed; "" when none is picked. A
    // folder dialog unless replaced (tests pick themselves).
    std::function<QString()> PickFolder;

    // Every way of closing ends here: the options are stored once.
    void done(int result) override;

protected:
    // The dialog has no default button: Enter presses the button that has the focus, and
    // elsewhere does nothing (it must never write folder-menu entries by itself).
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] QString Text(int row) const;
    void FormCloseQuery();
    // Write or remove the entries of the file managers' folder menus, for this user.
    void ButtonActivateIntegrationClick();
    void ButtonDeactivateIntegrationClick();
    void Tell(const QString& text, const QString& caption, QMessageBox::Icon icon) const;
    void BuildSearchPage();
    // Adds what is typed, or else a picked folder (escaped, so that it names only itself).
    void ButtonAddExcludeClick();
    void ButtonRemoveExcludeClick();

    TSettings& m_settings;
    Registry* m_store;
    MessageBox m_messageBox;
    bool m_stored = false;
};
