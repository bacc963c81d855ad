#pragma once
// The Export dialog: where to, which format and encoding, full paths or names, sizes in MiB.
// CSV files are always UTF-8 with sizes in bytes: for CSV the encoding and MiB choices are greyed.
// Made anew each time it opens, so it always starts from the defaults. GUI thread only.

#include "ExportWriters.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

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

    void ButtonBrowseClick();
    void ComboBoxFileFormatChange();
    // Writes the file; true when it was written. Closes the dialog either way.
    bool ButtonExportClick();

private:
    [[nodiscard]] ExportFormat ChosenFormat() const;
    [[nodiscard]] QString Text(int row) const;

    ExportInput m_base;
    MessageBox m_messageBox;
};
