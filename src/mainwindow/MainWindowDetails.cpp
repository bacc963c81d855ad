// The details panel, the actions on a file, and the drive list.

#include "DirectoryReader.h"
#include "FileAttributes.h"
#include "LanguageTable.h"
#include "ShellActions.h"
#include "TextFormat.h"
#include "UnitMain.h"

#include <QComboBox>
#include <QLabel>

namespace {
void ShowAttribute(QLabel* label, bool set) {
    label->setEnabled(set);
    QFont f = label->font();
    f.setBold(set);
    label->setFont(f);
}
} // namespace

void TMainForm::ListBoxClick() {
    const FileInfo* f = Model->fileAt(ListBox->currentIndex().row());
    if (f == nullptr) {
        return;
    }
    LabelDateOfCreate->setText(QString::fromUtf8(DateTimeText(f->CreationDate, UserLocale)));
    LabelDateOfModified->setText(QString::fromUtf8(DateTimeText(f->LastWriteDate, UserLocale)));
    LabelDateOfAccessed->setText(QString::fromUtf8(DateTimeText(f->LastAccessDate, UserLocale)));
    LabelSizeInMiB->setText(QString::fromUtf8(ListSizeText(f->FileSize, Settings.Lang, UserLocale)));
    EntryStatus st;
    if (!PathStatus(f->FullPath, st)) {
        // Gone since the search: say so instead of showing attributes it no longer has.
        LabelAttributes->setText(Text(RowFileGone));
        for (QLabel* l : {LabelReadOnly, LabelHidden, LabelArchival, LabelSystem}) {
            ShowAttribute(l, false);
        }
        return;
    }
    LabelAttributes->setText(Text(RowAttributes));
    const FileAttributes a = ReadFileAttributes(f->FullPath);
    ShowAttribute(LabelReadOnly, a.readOnly);
    ShowAttribute(LabelHidden, a.hidden);
    ShowAttribute(LabelArchival, a.archive);
    ShowAttribute(LabelSystem, a.system);
}

void TMainForm::RowAction(RowZone zone, int row) {
    const FileInfo* f = Model->fileAt(row);
    if (f == nullptr) {
        return;
    }
    const QByteArray path = QByteArray::fromStdString(f->FullPath);
    switch (zone) {
    case RowZone::Properties:
        if (!m_services.properties(path)) {
            ShowOwnProperties(*f);
        }
        break;
    case RowZone::WebSearch: {
        const std::string ext = LowerAscii(ExtensionOf(f->FileName));
        if (ext.empty()) {
            m_services.messageBox(Text(RowNoExtension), Text(RowInformation), QMessageBox::Information);
        } else {
            m_services.openUrl(WebSearchAddress(SearchEngineUrl, QString::fromUtf8(ext)));
        }
        break;
    }
    case RowZone::Reveal:
        m_services.reveal(path);
        break;
    }
}

void TMainForm::ShowOwnProperties(const FileInfo& f) {
    // Where no file manager offers a properties window: what the details panel knows, at once.
    const FileAttributes a = ReadFileAttributes(f.FullPath);
    QStringList lines{QString::fromUtf8(f.FullPath), QString(),
                      Text(RowSize) + " " + QString::fromUtf8(ListSizeText(f.FileSize, Settings.Lang, UserLocale)) +
                          " (" + QString::fromUtf8(FormatGrouped(f.FileSize, UserLocale)) + Text(RowStatusBytes) + ")",
                      Text(RowCreated) + " " + QString::fromUtf8(DateTimeText(f.CreationDate, UserLocale)),
                      Text(RowModified) + " " + QString::fromUtf8(DateTimeText(f.LastWriteDate, UserLocale)),
                      Text(RowAccessed) + " " + QString::fromUtf8(DateTimeText(f.LastAccessDate, UserLocale))};
    QStringList attributes;
    if (a.readOnly) {
        attributes << Text(RowReadOnly);
    }
    if (a.hidden) {
        attributes << Text(RowHidden);
    }
    if (a.archive) {
        attributes << Text(RowArchival);
    }
    if (a.system) {
        attributes << Text(RowSystem);
    }
    lines << Text(RowAttributes) + ": " + attributes.join(", ");
    m_services.messageBox(lines.join("\n"), QString::fromUtf8(f.FileName), QMessageBox::Information);
}

void TMainForm::FillDriveList() {
    ComboBoxPath->clear();
    for (const MountedVolume& v : m_services.volumes()) {
        ComboBoxPath->addItem(QString::fromUtf8(v.mountPoint));
    }
    if (ComboBoxPath->count() > 0) {
        ComboBoxPath->setCurrentIndex(0);
    }
}
