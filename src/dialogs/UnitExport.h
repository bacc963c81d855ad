#pragma once
// The Export dialog: where to, which format and encoding, full paths or names, sizes in MiB.
// CSV files are always UTF-8 with sizes in bytes: for CSV the encoding and MiB choices are greyed.
// Made anew each time it opens, so it always starts from the defaults. GUI thread only.
// The file is written on a worker thread while the dialog stays open and the window behind it
// stays blocked (the list is only read meanwhile): a progress bar counts the rows, Export becomes
// Cancel, and closing the dialog (Escape, the close button) cancels too. The worker has ended
// before ButtonExportClick returns.

#include "ExportWriters.h"

#include <QDialog>
#include <QMessageBox>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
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
    QPushButton* ButtonExport = nullptr; // "Cancel" while the file is written
    QProgressBar* ProgressBar = nullptr; // rows written of rows; shown while the file is written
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

    // Called on the worker thread at each progress report with the rows written so far, before
    // the worker looks whether it was cancelled. Tests hold the worker here.
    std::function<void(std::size_t written)> WorkerHook;

    void ButtonBrowseClick();
    void ComboBoxFileFormatChange();
    // Writes the file; true when it was written. Asks first when the file exists (unless Browse's
    // chooser just asked about it); No writes nothing and keeps the dialog open. Closes the
    // dialog once the file was written or could not be. While the file is written it returns
    // only when the worker has ended; pressed then (as Cancel) it cancels the export: a file
    // being replaced stays as it was, nothing is said, and the dialog stays open.
    bool ButtonExportClick();
    // While the file is written: cancels it, and closes the dialog once the worker has ended.
    void reject() override;

private:
    [[nodiscard]] ExportFormat ChosenFormat() const;
    [[nodiscard]] QString Text(int row) const;
    // False when `target` exists and the user does not want it replaced.
    [[nodiscard]] bool MayReplace(const std::string& target);

    ExportInput m_base;
    MessageBox m_messageBox;
    QString m_chooserConfirmed; // the path Browse's chooser returned: it asked about that file
    bool m_writing = false;
    bool m_closeWhenWritten = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<std::size_t> m_written{0};

    void SetWriting(bool writing, std::size_t rows);
};
