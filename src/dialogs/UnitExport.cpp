/*
 * Export dialog: a path with Browse, format, encoding and unit options, a hidden progress bar, and
 * an Export button that turns into Cancel while writing. ButtonExportClick copies the base input
 * and applies the options. It asks before replacing an existing file, then runs WriteExport on a
 * worker thread. Meanwhile a local event loop keeps the dialog painting and handling clicks, and a
 * 50 ms timer copies the worker's row count to the bar. Cancel, Escape and the close button only
 * set flags the worker's progress callback reads. Closing is put off until the worker returns.
 * AskYesNo, ChooseFile and the message box are function members, so other code can supply the
 * questions and the message box.
 */
#include "UnitExport.h"

#include "DialogBanner.h"
#include "ErrorText.h"
#include "ExportFormats.h"
#include "ExportPaths.h"
#include "LanguageTable.h"
#include "OpenExportFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <thread>

namespace {
using Banner = DialogBanner;
} // namespace

TExportForm::TExportForm(ExportInput base, const QString& homeFolder, MessageBox messageBox,
                         QWidget* parent)
    : QDialog(parent), m_base(std::move(base)), m_messageBox(std::move(messageBox)) {
    setWindowTitle(Text(RowExportTitle));
    // A title and a close button only: no help, no minimising, no maximising.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    LabelLogo = new Banner(this);
    LabelLogo->setText(Text(RowExportTitle));
    outer->addWidget(LabelLogo);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    LabelPathForExport = new QLabel(Text(RowPathForExport), this);
    body->addWidget(LabelPathForExport);
    auto* pathRow = new QHBoxLayout;
    EditPath = new QLineEdit(this);
    EditPath->setMinimumWidth(400);
    ButtonBrowse = new QPushButton(Text(RowBrowse), this);
    pathRow->addWidget(EditPath, 1);
    pathRow->addWidget(ButtonBrowse);
    body->addLayout(pathRow);

    GroupBoxExportOptions = new QGroupBox(Text(RowExportOptions), this);
    auto* options = new QGridLayout(GroupBoxExportOptions);
    LabelFileFormat = new QLabel(Text(RowFileFormat), GroupBoxExportOptions);
    ComboBoxFileFormat = new QComboBox(GroupBoxExportOptions);
    // Item k is format k; ChosenFormat casts the current index straight back to the format.
    for (const ExportFormatRow& row : kFormats) { // item k is format k
        ComboBoxFileFormat->addItem(QString::fromUtf8(
            row.dialogLabel.data(), static_cast<qsizetype>(row.dialogLabel.size())));
    }
    LabelCharacterEncoding = new QLabel(Text(RowCharacterEncoding), GroupBoxExportOptions);
    ComboBoxCharacterEncoding = new QComboBox(GroupBoxExportOptions);
    // Index 0 is read as UTF-8 when exporting, and any other index as UTF-16 LE.
    ComboBoxCharacterEncoding->addItems({"UTF8", "UTF16-LE"});
    CheckBoxShowFullPath = new QCheckBox(Text(RowOutputFullPath), GroupBoxExportOptions);
    CheckBoxShowFullPath->setChecked(true);
    CheckBoxSizeInMiB = new QCheckBox(Text(RowAllSizesInMiB), GroupBoxExportOptions);
    options->addWidget(LabelFileFormat, 0, 0);
    options->addWidget(ComboBoxFileFormat, 0, 1);
    options->addWidget(CheckBoxShowFullPath, 0, 2);
    options->addWidget(LabelCharacterEncoding, 1, 0);
    options->addWidget(ComboBoxCharacterEncoding, 1, 1);
    options->addWidget(CheckBoxSizeInMiB, 1, 2);
    options->setColumnStretch(2, 1);
    body->addWidget(GroupBoxExportOptions);

    auto* buttons = new QHBoxLayout;
    ProgressBar = new QProgressBar(this);
    // Shows rows written over rows in all, e.g. "120 / 500".
    ProgressBar->setFormat("%v / %m");
    ProgressBar->setVisible(false);
    // Kept in the layout while hidden, so that the fixed-size dialog does not change its size.
    QSizePolicy keep = ProgressBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar->setSizePolicy(keep);
    buttons->addWidget(ProgressBar, 1);
    ButtonExport = new QPushButton(Text(RowExportTitle), this);
    ButtonExport->setDefault(true);
    ButtonExport->setMinimumWidth(110);
    buttons->addWidget(ButtonExport);
    body->addLayout(buttons);
    outer->addLayout(body);
    // A fixed size, as a single-border dialog: nothing in it gains from more room, and less
    // would squeeze it.
    LabelLogo->setMinimumWidth(520);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized. The
    // 520-pixel banner sets the width.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Starts with a proposed path under the home folder, built from language, locale and date.
    EditPath->setText(QString::fromStdString(
        DefaultExportPath(homeFolder.toStdString(), m_base.lang, m_base.locale, m_base.today)));

    AskYesNo = [this](const QString& text, const QString& caption, QMessageBox::Icon icon) {
        QMessageBox box(icon, caption, text, QMessageBox::Yes | QMessageBox::No, this);
        // No is the default, so a hasty Enter does not replace a file.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    ChooseFile = [this](const QString& folder, const QString& name, const QString& filter,
                        const QString& suffix) {
        QFileDialog dialog(this, Text(RowExportTitle));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(suffix);
        dialog.setDirectory(folder);
        dialog.selectFile(name);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            return dialog.selectedFiles().constFirst();
        }
        // An empty string means the chooser was cancelled or nothing was selected.
        return QString();
    };

    connect(ButtonBrowse, &QPushButton::clicked, this, &TExportForm::ButtonBrowseClick);
    connect(ComboBoxFileFormat, &QComboBox::currentIndexChanged, this,
            &TExportForm::ComboBoxFileFormatChange);
    // The bool result is dropped here; it only matters to direct callers.
    connect(ButtonExport, &QPushButton::clicked, this, [this] { ButtonExportClick(); });
    // Escape closes the dialog: QDialog's own reject() does that.
}

ExportFormat TExportForm::ChosenFormat() const {
    return ExportFormatRowOf(static_cast<ExportFormat>(ComboBoxFileFormat->currentIndex())).format;
}

QString TExportForm::Text(int row) const {
    return QString::fromUtf8(LanguageText(row, m_base.lang));
}

void TExportForm::ButtonBrowseClick() {
    const ExportFormat format = ChosenFormat();
    // "Text file (*.txt)|*.txt": the description before the bar is what Qt shows.
    const QString filter = Text(ExportFormatRowOf(format).filterRow).section('|', 0, 0);
    const QString chosen = ChooseFile(
        QFileInfo(EditPath->text()).absolutePath(),
        QString::fromStdString(ProposedExportName(m_base.lang, m_base.locale, m_base.today)),
        filter, QString::fromUtf8(ExportExtension(format).substr(1)));
    if (!chosen.isEmpty()) {
        EditPath->setText(chosen);
        // Remembered so that MayReplace does not ask again about a file the chooser has just
        // confirmed.
        m_chooserConfirmed = chosen;
    }
}

void TExportForm::ComboBoxFileFormatChange() {
    const ExportFormat format = ChosenFormat();
    // The path follows the format: PathForFormat rewrites it for the newly chosen one.
    EditPath->setText(
        QString::fromStdString(PathForFormat(EditPath->text().toStdString(), format)));
    // A CSV file is UTF-8 with sizes in bytes whatever these say: they are greyed out, not
    // changed, so that the choices are there again for the other formats.
    const bool fixed = ExportFormatRowOf(format).fixedEncodingAndUnits;
    LabelCharacterEncoding->setEnabled(!fixed);
    ComboBoxCharacterEncoding->setEnabled(!fixed);
    CheckBoxSizeInMiB->setEnabled(!fixed);
}

bool TExportForm::ButtonExportClick() {
    // While writing, clicks still arrive through the local event loop below, and a second click
    // only asks the worker to stop.
    if (m_writing) { // the button is Cancel now
        m_cancel = true;
        return false;
    }
    // A copy, so the options chosen now never change m_base for a later export.
    ExportInput in = m_base;
    in.showFullPath = CheckBoxShowFullPath->isChecked();
    in.sizeInMiB = CheckBoxSizeInMiB->isChecked();
    const std::string path = EditPath->text().toStdString();
    const ExportFormat format = ChosenFormat();
    const ExportEncoding encoding = ComboBoxCharacterEncoding->currentIndex() == 0
                                        ? ExportEncoding::Utf8
                                        : ExportEncoding::Utf16le;
    // The file checked is the one that will be written, from the typed path and the format's
    // extension, which may differ from the text as typed.
    if (!MayReplace(ExportTargetPath(path, ExportExtension(format)))) {
        return false;
    }
    // The worker writes; this thread keeps the dialog painted and answers Cancel meanwhile. The
    // error is taken on the worker right after the writer returns: errno is per thread.
    struct Outcome {
        bool written = false;
        int error = 0;
        std::string refused;
    } outcome;
    m_cancel = false;
    m_written = 0;
    m_closeWhenWritten = false;
    // Runs on the worker thread for each batch of rows. The count goes to m_written for the timer,
    // and returning false stops the writer.
    in.progress = [this](std::size_t written) {
        if (WorkerHook) {
            WorkerHook(written);
        }
        m_written = written;
        return !m_cancel;
    };
    // Rows to write, for the bar's maximum: the order's size when there is one, else every file,
    // and 0 without files.
    const std::size_t rows = in.files == nullptr   ? 0
                             : in.order != nullptr ? in.order->size()
                                                   : in.files->size();
    SetWriting(true, rows);
    QEventLoop loop;
    QTimer tick;
    // The GUI thread polls the count, so the worker never touches widgets.
    connect(&tick, &QTimer::timeout, this,
            [this] { ProgressBar->setValue(static_cast<int>(m_written.load())); });
    tick.start(50);
    // Captures loop, outcome, in and path by reference. They outlive the thread because join comes
    // before this function returns.
    std::thread worker([&] {
        errno = 0;
        outcome.written = WriteExport(path, format, encoding, in, &outcome.refused);
        outcome.error = errno;
        // A queued call runs on the GUI thread. If the worker ends before loop.exec starts, the
        // posted quit still waits and ends the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joined only after the loop ends, so outcome is complete when read below.
    worker.join();
    tick.stop();
    SetWriting(false, rows);
    // Counted as a cancel only when the write failed with ECANCELED after a cancel was asked. Any
    // other failure is reported even after Cancel.
    if (!outcome.written && outcome.error == ECANCELED && m_cancel) {
        if (m_closeWhenWritten) {
            // Escape or the close button was pressed during the write, and the close it put off
            // happens now.
            QDialog::reject();
        }
        return false; // cancelled: the old file is as it was, and nothing to say
    }
    if (outcome.written) {
        m_messageBox(Text(RowExportCompleted), Text(RowInformation), QMessageBox::Information);
    } else {
        QString text = Text(RowFileNotCreated);
        if (!outcome.refused.empty()) {
            // A refused name is reported in place of errno, since it explains the failure better.
            text += "\n" + QString::fromStdString(outcome.refused) + ": " + Text(RowForeignLink);
        } else if (outcome.error != 0) {
            text += "\n" + QString::fromLocal8Bit(ErrorText(outcome.error));
        }
        m_messageBox(text, Text(RowError), QMessageBox::Critical);
    }
    // Any attempt that ran to an end, whether written or failed, closes the dialog after its
    // message.
    accept();
    return outcome.written;
}

void TExportForm::reject() {
    // Escape and the window's close button land here. During a write they become a cancel followed
    // by a close once the worker is done.
    if (m_writing) {
        m_cancel = true;
        m_closeWhenWritten = true;
        return;
    }
    QDialog::reject();
}

void TExportForm::SetWriting(bool writing, std::size_t rows) {
    m_writing = writing;
    for (QWidget* input :
         std::initializer_list<QWidget*>{EditPath, ButtonBrowse, GroupBoxExportOptions}) {
        input->setEnabled(!writing);
    }
    ButtonExport->setText(Text(writing ? RowButtonCancel : RowExportTitle));
    // QProgressBar takes int ranges, so row counts above INT_MAX are clamped.
    ProgressBar->setRange(0, static_cast<int>(std::min<std::size_t>(rows, INT_MAX)));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(writing);
}

bool TExportForm::MayReplace(const std::string& target) {
    // What a file chooser asks about: something there under that name, its links followed. A
    // folder is not replaced at all; the export then says why.
    struct stat st {};
    // Nothing there, or a stat failure, needs no question, and neither does a folder, which
    // WriteExport will not replace.
    if (::stat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return true;
    }
    const QString shown = QString::fromStdString(target);
    // An exact string match with the path the chooser last returned.
    if (shown == m_chooserConfirmed) {
        return true; // the chooser has just asked about this very file
    }
    // Without an AskYesNo set, an existing file is never replaced.
    return AskYesNo && AskYesNo(Text(RowReplaceFile) + "\n" + shown, Text(RowExportTitle),
                                QMessageBox::Warning);
}
