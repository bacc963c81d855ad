// Drives the main window as its user does: types into the boxes, clicks Start/Stop and rows
// (with Ctrl or Shift), presses Delete, chooses menu items, and reads what the window shows
// (status bar, rows, details). Keys and clicks go through QTest, as a user's would; the few
// readers of the window's state that a user cannot see (the found count, the settings record)
// are named as such. The only test code that reaches the window's members, and the only one
// that reads the list's rows: every test reads a row's file through fileAt().
#pragma once

#include "DuplicatesView.h"
#include "MapView.h"
#include "ResultListModel.h"
#include "ResultListView.h"
#include "ResultRowDelegate.h"
#include "TypeSummaryBar.h"
#include "UnitExport.h"
#include "UnitMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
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
    // The file listed in row `row`, as a copy: the one way tests read a row.
    [[nodiscard]] FileInfo fileAt(int row) const { return FileOf(*w.Model, row); }
    // The same for a list model of the test's own.
    [[nodiscard]] static FileInfo FileOf(const ResultListModel& model, int row) {
        return *model.fileAt(row);
    }
    // Every row's file, in the list's order.
    [[nodiscard]] std::vector<FileInfo> files() const {
        std::vector<FileInfo> all;
        for (int r = 0; r < rowCount(); ++r) {
            all.push_back(fileAt(r));
        }
        return all;
    }
    [[nodiscard]] std::string fileName(int row) const { return fileAt(row).FileName; }
    // The compact list behind the rows, and which of its rows each shown row is.
    [[nodiscard]] const FoundFiles& store() const { return w.Model->files(); }
    [[nodiscard]] std::shared_ptr<const FoundFiles> sharedStore() const {
        return w.Model->sharedFiles();
    }
    [[nodiscard]] std::vector<std::uint32_t> order() const { return w.Model->order(); }
    [[nodiscard]] const FoundRow& rowAt(int row) const { return w.Model->rowAt(row); }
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
    // The menu key on the list: the current row's menu (null if none opened).
    [[nodiscard]] QMenu* pressMenuKey() {
        QWidget* viewport = w.ListBox->viewport();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2),
                              viewport->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(viewport, &key);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The context menu row `row` would open, not shown (the caller owns it).
    [[nodiscard]] std::unique_ptr<QMenu> rowMenu(int row) {
        return std::unique_ptr<QMenu>(w.RowContextMenu(row));
    }
    // Row `row` made the current (and only selected) one, as the arrow keys would.
    void moveToRow(int row) { w.ListBox->setCurrentIndex(w.Model->index(row)); }
    [[nodiscard]] std::vector<int> selectedRows() const { return w.SelectedRows(); }
    [[nodiscard]] int currentRow() const { return w.ListBox->currentIndex().row(); }
    // Whether row `row` is the current one and selected.
    [[nodiscard]] bool rowSelected(int row) const {
        const QModelIndex index = w.Model->index(row);
        return w.ListBox->currentIndex() == index && w.ListBox->selectionModel()->isSelected(index);
    }
    // Whether the list shows row `row` whole.
    [[nodiscard]] bool rowInView(int row) const {
        const QModelIndex index = w.Model->index(row);
        return index.isValid() && w.ListBox->viewport()->rect().contains(rowRect(row));
    }
    // The row's Open, reached as any caller could (whatever the menu offers).
    void openFileOfRow(int row) { w.OpenFileOfRow(row); }
    // A double click on the buttons or the text of row `row`: the window's action of `zone`.
    void actOnRow(RowZone zone, int row) { w.RowAction(zone, row); }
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
    // The window's menus and their items, as the menu bar shows them.
    enum class Menu { Control, Language, Sorting, Help };
    [[nodiscard]] QMenu* menu(Menu m) const {
        switch (m) {
        case Menu::Control:
            return w.MenuControl;
        case Menu::Language:
            return w.MenuLanguage;
        case Menu::Sorting:
            return w.MenuSorting;
        case Menu::Help:
            break;
        }
        return w.MenuHelp;
    }
    enum class Item {
        Export,
        Settings,
        Exit,
        FileSize,
        CreationDate,
        LastAccessDate,
        LastWriteDate,
        FileType,
        Ascending,
        Descending,
        HelpOnline,
        CheckUpdate,
        About,
        Map,
    };
    [[nodiscard]] QAction* item(Item i) const {
        QAction* const items[] = {w.MenuExport,        w.MenuSettings,     w.MenuExit,
                                  w.MenuFileSize,      w.MenuCreationDate, w.MenuLastAccessDate,
                                  w.MenuLastWriteDate, w.MenuFileType,     w.MenuAscending,
                                  w.MenuDescending,    w.MenuHelpOnline,   w.MenuCheckUpdate,
                                  w.MenuAbout,         w.MenuMap};
        return items[static_cast<int>(i)];
    }
    // The item chosen, as a click on it (or its shortcut) would.
    void choose(Item i) { item(i)->trigger(); }
    // Export chosen in the menu; `use` gets the Export dialog once it is up, inside its own
    // event loop, and the dialog is closed after it if still open. Whether the dialog came up.
    template <class Use> [[nodiscard]] bool exportWith(Use use) {
        bool shown = false;
        QTimer::singleShot(0, &w, [&shown, &use] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = dynamic_cast<TExportForm*>(modal)) {
                shown = true;
                use(*dialog);
            }
            if (modal != nullptr && modal->isVisible()) {
                modal->close(); // whatever came up, so that the test goes on
            }
        });
        w.MenuExport->trigger();
        return shown;
    }
    // The language item of the Language menu, by its index in the language table.
    [[nodiscard]] QAction* languageItem(int lang) const { return w.LanguageItems[lang]; }
    void sortAscending() { w.MenuAscending->trigger(); }
    void sortDescending() { w.MenuDescending->trigger(); }
    void sortByType() { w.MenuFileType->trigger(); }
    [[nodiscard]] bool exportOffered() const { return w.MenuExport->isEnabled(); }
    // Open list... in the Control menu.
    [[nodiscard]] QAction* openListItem() const { return w.MenuOpenList; }
    // The "analysis" (deletion risk) box, clicked until it shows `on`.
    void setAnalysis(bool on) { setChecked(w.CheckBoxAnalysis, on); }

    // A language chosen in the Language menu (by its index in the language table).
    void chooseLanguage(int lang) { w.LanguageItems[lang]->trigger(); }

    // --- The left panel's controls -------------------------------------------------------

    enum class Box { Path, MinSize, CreatedPeriod, ModifiedPeriod, AccessedPeriod };
    [[nodiscard]] QComboBox* box(Box b) const {
        QComboBox* const boxes[] = {w.ComboBoxPath, w.ComboBoxMinSize, w.ComboBoxCompareCreated,
                                    w.ComboBoxCompareModified, w.ComboBoxCompareAccessed};
        return boxes[static_cast<int>(b)];
    }
    // Item `index` picked from the box's drop-down list.
    void pick(Box b, int index) { box(b)->setCurrentIndex(index); }

    enum class Option {
        SearchInSubfolders,
        OneFileSystem,
        AutoscrollList,
        ShowFullPath,
        ShowSize,
        Analysis,
        CompareCreated,
        CompareModified,
        CompareAccessed,
    };
    [[nodiscard]] QCheckBox* option(Option o) const {
        QCheckBox* const options[] = {
            w.CheckBoxSearchInSubfolders, w.CheckBoxOneFileSystem,   w.CheckBoxAutoscrollList,
            w.CheckBoxShowFullPath,       w.CheckBoxShowSize,        w.CheckBoxAnalysis,
            w.CheckBoxCompareCreated,     w.CheckBoxCompareModified, w.CheckBoxCompareAccessed};
        return options[static_cast<int>(o)];
    }
    // The box clicked (the space bar on it) until it shows `on`.
    void setOption(Option o, bool on) { setChecked(option(o), on); }
    [[nodiscard]] bool optionOn(Option o) const { return option(o)->isChecked(); }

    // The panel's texts: the inputs' captions and the details.
    enum class Text {
        PathForSearch,
        MinimumSize,
        MiB,
        Size,
        SizeInMiB,
        Created,
        DateOfCreate,
        Modified,
        DateOfModified,
        Accessed,
        Attributes,
        ReadOnly,
        Hidden,
        Archival,
        System,
        DateOfAccessed,
    };
    [[nodiscard]] QLabel* label(Text t) const {
        QLabel* const labels[] = {
            w.LabelPathForSearch,  w.LabelMinimumSize, w.LabelMiB,          w.LabelSize,
            w.LabelSizeInMiB,      w.LabelCreated,     w.LabelDateOfCreate, w.LabelModified,
            w.LabelDateOfModified, w.LabelAccessed,    w.LabelAttributes,   w.LabelReadOnly,
            w.LabelHidden,         w.LabelArchival,    w.LabelSystem,       w.LabelDateOfAccessed};
        return labels[static_cast<int>(t)];
    }
    [[nodiscard]] QString text(Text t) const { return label(t)->text(); }

    [[nodiscard]] QWidget* panel() const { return w.Panel; }
    [[nodiscard]] QPushButton* startStopButton() const { return w.ButtonStartStop; }
    [[nodiscard]] QToolButton* browseButton() const { return w.ButtonBrowseFolder; }
    [[nodiscard]] QToolButton* updateDrivesButton() const { return w.SpeedButtonUpdateDrives; }
    // A click on "..." beside the path box: the desktop's folder chooser.
    void pressBrowse() { QTest::mouseClick(w.ButtonBrowseFolder, Qt::LeftButton); }
    // The quick settings' pages, their group and the details' group.
    [[nodiscard]] QTabWidget* pages() const { return w.PageControlHotSettings; }
    [[nodiscard]] QWidget* basicPage() const { return w.TabSheetBasic; }
    [[nodiscard]] QGroupBox* quickSettingsGroup() const { return w.GroupBoxHotSettings; }
    [[nodiscard]] QGroupBox* detailsGroup() const { return w.GroupBoxDetails; }
    // The pages drawn as tabs (0), buttons (1) or flat buttons (2), as the Settings dialog sets.
    void setPageLook(int look) { w.SetHotSettingsStyle(look); }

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
    // `index` of any model painted by the list's row painter, in `option`.
    void paintWithListPainter(QPainter& painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
        w.RowDelegate->paint(&painter, option, index);
    }
    // The picture of the type class of row `row`'s file, as the list draws it.
    [[nodiscard]] const QIcon& classIcon(int row) const {
        return w.RowDelegate->listImage(fileAt(row).TypeClass);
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
    [[nodiscard]] QLabel* statusPanel(int panel) const { return w.StatusPanels[panel]; }
    [[nodiscard]] QString statusFolder() const { return w.StatusFolder->text(); }
    [[nodiscard]] ElidedLabel* statusFolderLabel() const { return w.StatusFolder; }
    // The count of the folders that could not be read; a click on it opens their list.
    [[nodiscard]] ElidedLabel* unreadableCount() const { return w.StatusUnreadable; }
    // The list of the unreadable folders that a click on their count opened (null before).
    [[nodiscard]] QDialog* unreadableList() const { return w.UnreadableDialog; }
    // The list itself, whose rows the window paints.
    [[nodiscard]] ResultListView* listView() const { return w.ListBox; }

    struct Details {
        QString sizeInMiB;
        QString sizeOnDisk;
        QString sizeOnDiskTip;
    };
    [[nodiscard]] Details details() const {
        return {w.LabelSizeInMiB->text(), w.LabelSizeOnDisk->text(), w.LabelSizeOnDisk->toolTip()};
    }

    // --- The map --------------------------------------------------------------------------

    [[nodiscard]] MapView* map() const { return w.Map; }
    // Whether the map shows a layout of what the list holds now (within 10 s).
    [[nodiscard]] bool waitForMap() {
        QTest::qWait(1); // a change of the list is taken when the event loop turns
        for (int i = 0; i < 200 && (mapWaiting() || w.Map->busy()); ++i) {
            QSignalSpy laidOut(w.Map, &MapView::laidOut);
            laidOut.wait(50);
        }
        return !mapWaiting() && !w.Map->busy();
    }
    // Where the file of list row `row` is drawn on the map's canvas, if it is drawn alone.
    [[nodiscard]] std::optional<QRectF> tileOfRow(int row) const {
        return w.Map->tileOf(w.Model->order()[static_cast<std::size_t>(row)]);
    }
    // A click with `button` on the map's canvas at `at`.
    void clickMap(const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(w.Map->canvas(), button, {}, at);
    }
    void doubleClickMap(const QPoint& at) {
        QTest::mouseDClick(w.Map->canvas(), Qt::LeftButton, {}, at);
    }
    void hoverMap(const QPoint& at) { QTest::mouseMove(w.Map->canvas(), at); }
    void pressOnMap(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(w.Map->canvas(), key, modifiers);
    }
    // The map's canvas as it is painted now.
    [[nodiscard]] QImage mapPicture() const { return w.Map->canvas()->grab().toImage(); }
    // The summary by type above the map, a click on the part of a class, and the filter's row.
    [[nodiscard]] TypeSummaryBar* summaryBar() const { return w.SummaryBar; }
    void clickSummaryPart(int typeClass) {
        const QRect part = w.SummaryBar->partOf(typeClass);
        QVERIFY(!part.isEmpty());
        QTest::mouseClick(w.SummaryBar, Qt::LeftButton, {}, part.center());
    }
    [[nodiscard]] bool filterShown() const { return w.FilterRow->isVisible(); }
    [[nodiscard]] QString filterText() const { return w.FilterLabel->text(); }
    void clickShowAll() { QTest::mouseClick(w.ButtonShowAll, Qt::LeftButton); }
    // The status bar's passing message (the map's hover).
    [[nodiscard]] QString statusMessage() const { return w.statusBar()->currentMessage(); }

    // --- Duplicates -----------------------------------------------------------------------

    // Find duplicates in the Control menu.
    [[nodiscard]] QAction* duplicatesItem() const { return w.MenuDuplicates; }
    // Find duplicates chosen; whether its run ended within 20 s.
    [[nodiscard]] bool findDuplicates() {
        return andWaitForEnd([this] { w.MenuDuplicates->trigger(); });
    }
    // The groups' window of the last run (null before one found any).
    [[nodiscard]] DuplicatesView* duplicatesView() const { return w.DuplicatesWindow; }
    void clickDuplicatesButton(DuplicatesView::Button b) {
        QTest::mouseClick(w.DuplicatesWindow->button(b), Qt::LeftButton);
    }
    // The row of the groups' window for file `file` of group `group` (in the order shown), or
    // the group's own row for file -1.
    [[nodiscard]] QTreeWidgetItem* duplicateRow(int group, int file = -1) const {
        QTreeWidgetItem* top = w.DuplicatesWindow->tree()->topLevelItem(group);
        return file < 0 ? top : top->child(file);
    }
    // Where that row's mark box is on the tree's viewport, as the style places it.
    [[nodiscard]] QRect duplicateBox(int group, int file) const {
        QTreeWidget* tree = w.DuplicatesWindow->tree();
        QTreeWidgetItem* item = duplicateRow(group, file);
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.rect = tree->visualItemRect(item);
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text(0);
        return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    }
    // A click on the row's text (beside its box), or on its box.
    void clickDuplicateRow(int group, int file = -1) {
        QTreeWidget* tree = w.DuplicatesWindow->tree();
        const QRect row = tree->visualItemRect(duplicateRow(group, file));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + 80, row.center().y()));
    }
    void clickDuplicateBox(int group, int file) {
        QTest::mouseClick(w.DuplicatesWindow->tree()->viewport(), Qt::LeftButton, {},
                          duplicateBox(group, file).center());
    }
    // A key pressed in the groups' tree (the space bar marks the current file, the arrows move).
    void pressInDuplicates(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(w.DuplicatesWindow->tree(), key, modifiers);
    }
    // The row made current, as the arrow keys would.
    void moveToDuplicateRow(int group, int file = -1) {
        w.DuplicatesWindow->tree()->setCurrentItem(duplicateRow(group, file));
    }
    // The right button on the row; the menu it opened (null if none).
    [[nodiscard]] QMenu* rightClickDuplicateRow(int group, int file = -1) {
        QTreeWidget* tree = w.DuplicatesWindow->tree();
        const QRect row = tree->visualItemRect(duplicateRow(group, file));
        const QPoint at =
            tree->viewport()->mapTo(w.DuplicatesWindow, QPoint(row.left() + 80, row.center().y()));
        QTest::mouseClick(w.DuplicatesWindow->windowHandle(), Qt::RightButton, {}, at);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // The Menu key on the groups' tree: the current row's menu (null if none opened).
    [[nodiscard]] QMenu* pressMenuKeyInDuplicates() {
        QTreeWidget* tree = w.DuplicatesWindow->tree();
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2),
                              tree->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(tree, &key);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // --- State a user cannot see directly ------------------------------------------------

    [[nodiscard]] std::int64_t foundCount() const { return w.FoundCount; }
    [[nodiscard]] std::int64_t foundTotalSize() const { return w.FoundTotalSize; }
    // The folder and the minimum size (bytes) of the last search started.
    [[nodiscard]] const std::string& searchRoot() const { return w.SearchRoot; }
    [[nodiscard]] std::int64_t minSizeBytes() const { return w.MinSizeBytes; }
    // A count and a total as a long search would have left them, with folders it could not
    // read; the status bar shows them at the next change of language.
    void setFound(std::int64_t count, std::int64_t totalSize,
                  std::vector<UnreadableFolder> unreadable) {
        w.FoundCount = count;
        w.FoundTotalSize = totalSize;
        w.UnreadableFolders = std::move(unreadable);
    }
    [[nodiscard]] const TSettings& settings() const { return w.Settings; }
    // The settings record, for a test that sets what the Settings dialog would have stored.
    [[nodiscard]] TSettings& editSettings() { return w.Settings; }
    // No settings store could be reached: nothing is loaded or saved.
    [[nodiscard]] bool settingsUnavailable() const { return w.SettingsUnavailable; }
    [[nodiscard]] const Locale& locale() const { return w.UserLocale; }
    // Other regional settings, as a user whose system uses them.
    void setLocale(const Locale& locale) { w.UserLocale = locale; }
    // The store the settings are saved to (null when unavailable).
    [[nodiscard]] Registry* settingsStore() const { return w.SettingsRegistry.get(); }
    // The session manager's request for the data (a checkpoint, or a logout).
    void sessionAsksToSave() { w.StoreWindowSettings(); }
    // The program's addresses: the website, its help page, the web search for a file type.
    [[nodiscard]] QString websiteUrl() const { return w.WebsiteUrl; }
    [[nodiscard]] QString websiteAddress() const { return w.WebsiteAddress; }
    [[nodiscard]] QString helpUrl() const { return w.HelpUrl; }
    void setSearchEngine(const QString& url) { w.SearchEngineUrl = url; }

private:
    // The list changed and the map has not been given the change yet.
    [[nodiscard]] bool mapWaiting() const { return w.m_mapTimer->isActive(); }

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
