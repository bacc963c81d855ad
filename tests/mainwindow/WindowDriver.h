// Drives the main window as its user does: types into the boxes, clicks Start/Stop and rows
// (with Ctrl or Shift), presses Delete, chooses menu items, and reads what the window shows
// (status bar, rows, details). Keys and clicks go through QTest, as a user's would; the few
// readers of the window's state that a user cannot see (the found count, the settings record)
// are named as such. The only test code that reaches the window's members.
#pragma once

#include "ResultListModel.h"
#include "ResultListView.h"
#include "ResultRowDelegate.h"
#include "UnitMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QSystemTrayIcon>
#include <QTest>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WindowDriver {
public:
    explicit WindowDriver(TMainForm& window) : w(window) {}

    [[nodiscard]] TMainForm& window() const { return w; }

    // --- Typing and pressing -------------------------------------------------------------

    // Replaces the path box's text by `folder`, typed key by key.
    void typeFolder(const QString& folder) { typeInto(w.ComboBoxPath, folder); }
    // What the path box holds.
    [[nodiscard]] QString folderText() const { return w.ComboBoxPath->currentText(); }
    // Replaces the minimum size box's text by `size`, typed key by key.
    void typeMinSize(const QString& size) { typeInto(w.ComboBoxMinSize, size); }
    // A click on Start (or Stop while a search runs).
    void pressStartStop() { QTest::mouseClick(w.ButtonStartStop, Qt::LeftButton); }
    [[nodiscard]] QString startStopText() const { return w.ButtonStartStop->text(); }
    [[nodiscard]] bool searching() const { return w.isSearching(); }

    // Whether the search ended (searchFinished) within 20 s of `start` running.
    template <class Start> [[nodiscard]] bool andWaitForEnd(Start start) {
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        start();
        return finished.count() > 0 || finished.wait(20000);
    }
    // Folder and size typed, Start pressed; whether the search ended within 20 s.
    [[nodiscard]] bool search(const QString& folder, const QString& minSize) {
        typeFolder(folder);
        typeMinSize(minSize);
        return andWaitForEnd([this] { pressStartStop(); });
    }

    // --- The list ------------------------------------------------------------------------

    [[nodiscard]] int rowCount() const { return w.Model->rowCount(); }
    [[nodiscard]] FileInfo file(int row) const { return *w.Model->fileAt(row); }
    [[nodiscard]] std::string fileName(int row) const { return file(row).FileName; }
    // The row listing the file named `name`, or -1.
    [[nodiscard]] int rowOf(const std::string& name) const {
        for (int r = 0; r < rowCount(); ++r) {
            if (fileName(r) == name) {
                return r;
            }
        }
        return -1;
    }
    // A row added as a search would add it.
    void appendRow(const FileInfo& file) { w.Model->appendBatch({file}); }
    // The list's rows replaced by `files`, as a finished search would have left them.
    void replaceRows(std::vector<FileInfo> files) {
        w.Model->clear();
        w.Model->appendBatch(FoundBatch(files));
    }

    // A click on row `row` with `modifiers` (Ctrl adds it, Shift extends to it). The window is
    // shown first if it is not, and the row scrolled into view, as a user would see it.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        showWindow();
        w.ListBox->scrollTo(w.Model->index(row));
        QTest::mouseClick(w.ListBox->viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }
    // A double click at `at` on the list's viewport (a row's buttons are at fixed places).
    void doubleClickAt(const QPoint& at) {
        QTest::mouseDClick(w.ListBox->viewport(), Qt::LeftButton, {}, at);
    }
    // Exactly these rows selected: a click on the first, a Ctrl+click on each other; the last
    // is the current row.
    void selectRows(const std::vector<int>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            clickRow(rows[i], i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
        }
    }
    // The right button on row `row`; the context menu it opened (null if none).
    [[nodiscard]] QMenu* rightClickRow(int row) {
        showWindow();
        const QPoint at = w.ListBox->viewport()->mapTo(&w, rowCentre(row));
        QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, at);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The context menu row `row` would open, not shown (the caller owns it).
    [[nodiscard]] std::unique_ptr<QMenu> rowMenu(int row) {
        return std::unique_ptr<QMenu>(w.RowContextMenu(row));
    }
    [[nodiscard]] std::vector<int> selectedRows() const { return w.SelectedRows(); }
    [[nodiscard]] int currentRow() const { return w.ListBox->currentIndex().row(); }
    // Where row `row` is on the list's viewport.
    [[nodiscard]] QRect rowRect(int row) const {
        return w.ListBox->visualRect(w.Model->index(row));
    }
    [[nodiscard]] QPoint rowCentre(int row) const { return rowRect(row).center(); }
    [[nodiscard]] ResultListView* list() const { return w.ListBox; }

    void pressDelete() { QTest::keyClick(w.ListBox, Qt::Key_Delete); }
    void pressShiftDelete() { QTest::keyClick(w.ListBox, Qt::Key_Delete, Qt::ShiftModifier); }
    // The handlers behind Delete and Shift+Delete, reached as any caller could (a test of their
    // own guard, whatever the key or the menu offers).
    void callMoveSelectedToTrash() { w.MoveSelectedToTrash(); }
    void callDeleteSelectedPermanently() { w.DeleteSelectedPermanently(); }

    // --- Menus and options ---------------------------------------------------------------

    // The menu bar's item of this language row, chosen (as a click on it would).
    void chooseMenu(int languageRow) {
        QAction* item = menuItem(languageRow);
        QVERIFY2(item != nullptr, qPrintable(w.Text(languageRow)));
        item->trigger();
    }
    // The item of the menu bar (at any depth) whose text is this language row, or null.
    [[nodiscard]] QAction* menuItem(int languageRow) const {
        return findAction(w.menuBar()->actions(), w.Text(languageRow));
    }
    void sortAscending() { w.MenuAscending->trigger(); }
    void sortDescending() { w.MenuDescending->trigger(); }
    void sortByType() { w.MenuFileType->trigger(); }
    [[nodiscard]] bool exportOffered() const { return w.MenuExport->isEnabled(); }
    // The "analysis" (deletion risk) box, clicked until it shows `on`.
    void setAnalysis(bool on) { setChecked(w.CheckBoxAnalysis, on); }

    // A language chosen in the Language menu (by its index in the language table).
    void chooseLanguage(int lang) { w.LanguageItems[lang]->trigger(); }

    // --- The tray ------------------------------------------------------------------------

    enum class TrayItem { Show, StartStop, Exit };
    [[nodiscard]] bool hasTrayIcon() const { return w.TrayIcon != nullptr; }
    [[nodiscard]] bool trayIconShown() const { return hasTrayIcon() && w.TrayIcon->isVisible(); }
    void setTrayIconShown(bool shown) { w.TrayIcon->setVisible(shown); }
    // A click on the tray icon, as the desktop reports it.
    void clickTrayIcon() { emit w.TrayIcon->activated(QSystemTrayIcon::Trigger); }
    // The menu the tray icon opens, and the window's own tray menu (the same one).
    [[nodiscard]] QMenu* trayIconMenu() const { return w.TrayIcon->contextMenu(); }
    [[nodiscard]] QMenu* trayMenu() const { return w.TrayMenu; }
    // The tray menu about to open: its texts follow the search state.
    void openTrayMenu() { emit w.TrayMenu->aboutToShow(); }
    [[nodiscard]] QString trayItemText(TrayItem item) const { return trayAction(item)->text(); }
    void chooseTrayItem(TrayItem item) { trayAction(item)->trigger(); }

    // --- What the window shows -----------------------------------------------------------

    // Row `row` of the list as the window paints it, `width` pixels wide on black: in the
    // list's own palette unless another is given.
    [[nodiscard]] QImage paintedRow(int row, int width,
                                    const std::optional<QPalette>& palette = std::nullopt,
                                    QStyle::State state = QStyle::State_None) const {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, RowHeight);
        option.palette = palette.value_or(w.ListBox->palette());
        option.font = w.ListBox->font();
        option.widget = w.ListBox;
        option.state = state;
        QImage image(width, RowHeight, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            w.RowDelegate->paint(&p, option, w.Model->index(row));
        }
        return image;
    }
    // The picture of the type class of row `row`'s file, as the list draws it.
    [[nodiscard]] const QIcon& classIcon(int row) const {
        return w.RowDelegate->listImage(file(row).TypeClass);
    }
    // The registered icon of `extension` (its index, -1 when none) and its picture.
    [[nodiscard]] std::int32_t registeredIconIndex(const std::string& extension) const {
        return TMainForm::FindExtensionIcon(*w.ExtensionIcons, extension);
    }
    [[nodiscard]] QPixmap registeredIcon(int index) const {
        return w.SystemImageList->image(index);
    }

    // Panel 0: the search state; 1: the count; 2: the total.
    [[nodiscard]] QString status(int panel) const { return w.StatusPanels[panel]->text(); }
    [[nodiscard]] QString statusFolder() const { return w.StatusFolder->text(); }

    struct Details {
        QString sizeInMiB;
        QString sizeOnDisk;
        QString sizeOnDiskTip;
    };
    [[nodiscard]] Details details() const {
        return {w.LabelSizeInMiB->text(), w.LabelSizeOnDisk->text(), w.LabelSizeOnDisk->toolTip()};
    }

    // --- State a user cannot see directly ------------------------------------------------

    [[nodiscard]] std::int64_t foundCount() const { return w.FoundCount; }
    [[nodiscard]] std::int64_t foundTotalSize() const { return w.FoundTotalSize; }
    [[nodiscard]] const TSettings& settings() const { return w.Settings; }
    // The settings record, for a test that sets what the Settings dialog would have stored.
    [[nodiscard]] TSettings& editSettings() { return w.Settings; }
    // No settings store could be reached: nothing is loaded or saved.
    [[nodiscard]] bool settingsUnavailable() const { return w.SettingsUnavailable; }
    [[nodiscard]] const Locale& locale() const { return w.UserLocale; }

private:
    [[nodiscard]] QAction* trayAction(TrayItem item) const {
        switch (item) {
        case TrayItem::Show:
            return w.TrayShow;
        case TrayItem::StartStop:
            return w.TrayStartStop;
        case TrayItem::Exit:
            break;
        }
        return w.TrayExit;
    }

    void showWindow() {
        if (!w.isVisible()) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }
    }

    // Everything in the box selected and typed over; an inline completion the box offers is
    // deleted, as a user would, so that the box holds exactly `text`.
    static void typeInto(QComboBox* box, const QString& text) {
        QLineEdit* edit = box->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        if (edit->hasSelectedText()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        }
        QCOMPARE(box->currentText(), text);
    }

    // The space bar toggles a focused check box, as a click does.
    static void setChecked(QAbstractButton* box, bool on) {
        if (box->isChecked() != on) {
            QTest::keyClick(box, Qt::Key_Space);
        }
    }

    static QAction* findAction(const QList<QAction*>& actions, const QString& text) {
        for (QAction* a : actions) {
            if (a->text() == text) {
                return a;
            }
            if (a->menu() != nullptr) {
                if (QAction* inner = findAction(a->menu()->actions(), text)) {
                    return inner;
                }
            }
        }
        return nullptr;
    }

    TMainForm& w;
};
