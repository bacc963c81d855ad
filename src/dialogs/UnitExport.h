#pragma once
// The Export dialog: where to, which format and encoding, full paths or names, sizes in MiB.
// CSV files are always UTF-8 with sizes in bytes: for CSV the encoding and MiB choices are greyed.
// Made anew each time it opens, so it always starts from the defaults. GUI thread only.

#include "ExportWriters.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TExportForm : public QDialog {
public:
    using MessageBox =
        std::function<void(const QString& text, const QString& caption, QMessageBox::Icon)>;

    // `base` carries the list, the root, the total, the language, the locale, today and the
    // website values; the dialog adds the two options.
    TExportForm(ExportInput base, const QString& homeFolder, MessageBox messageBox,
                QWidget* parent = nullptr);

    QLabel* LabelLogo = nullptr;
    QLabel* LabelPathForExport = nullptr;
    QLineEdit* EditPath = nullptr;
    QPushButton* ButtonBrowse = nullptr;
    QGroupBox* GroupBoxExportOptions = nullptr;
    QLabel* LabelFileFormat = nullptr;
    QComboBox* ComboBoxFileFormat = nullptr;
    QLabel* LabelCharacterEncoding = nullptr;
    QComboBox* ComboBoxCharacterEncoding = nullptr;
    QCheckBox* CheckBoxShowFullPath = nullptr;
    QCheckBox* CheckBoxSizeInMiB = nullptr;
    QPushButton* ButtonExport = nullptr;
    // The Yes/No question before an existing file is replaced; true for Yes. A question box
    // with No as the default unless replaced (tests answer it themselves).
    std::function<bool(const QString& text, const QString& caption, QMessageBox::Icon icon)>
        AskYesNo;
    // Browse's file chooser: the folder and the name it starts with, the filter and the default
    // suffix; returns the chosen path, or "" when cancelled. A chooser asks itself before it
    // picks an existing file. Replaceable so that tests need no modal chooser.
    std::function<QString(const QString& folder, const QString& name, const QString& filter,
                          const QString& suffix)>
        ChooseFile;

    void ButtonBrowseClick();
    void ComboBoxFileFormatChange();
    // Writes the file; true when it was written. Asks first when the file exists (unless Browse's
    // chooser just asked about it); No writes nothing and keeps the dialog open. Closes the
    // dialog once the file was written or could not be.
    bool ButtonExportClick();

private:
    [[nodiscard]] ExportFormat ChosenFormat() const;
    [[nodiscard]] QString Text(int row) const;
    // False when `target` exists and the user does not want it replaced.
    [[nodiscard]] bool MayReplace(const std::string& target);

    ExportInput m_base;
    MessageBox m_messageBox;
    QString m_chooserConfirmed; // the path Browse's chooser returned: it asked about that file
};
