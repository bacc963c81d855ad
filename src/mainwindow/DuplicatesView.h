#pragma once
// The groups of files of equal content that Find duplicates left: a non-modal window beside the
// list, each group with its size, its count and the space its copies take, largest first, and
// under it its files with a box that marks the file for removal. The keep buttons mark all but
// one copy of each group; DuplicateMarks keeps every group from being marked whole. The
// window removes what is marked (removeAsked); this view only shows and marks. A file's row is
// drawn by the list's row painter and read as the list reads it; choosing it or asking for its
// menu is passed on (fileChosen, fileMenuAsked). GUI thread only.

#include "DuplicateChoice.h"
#include "Duplicates.h"
#include "FoundFiles.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ResultRowDelegate;

class DuplicatesView : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        std::function<QString(int row)> text;         // a language row
        std::function<QString(std::int64_t)> size;    // bytes as the list shows them
        std::function<QString(const FoundRow&)> date; // a modification time
        // What the list's row of a stored file says to a screen reader; empty when unlisted.
        std::function<QString(std::uint32_t storedRow)> spoken;
    };
    // `rowPainter` (the list's) must outlive the view.
    DuplicatesView(Texts texts, const ResultRowDelegate* rowPainter, QWidget* parent);

    // Shows `groups` of `files` (the list's store, which must outlive nothing: it is shared),
    // nothing marked.
    void showGroups(std::shared_ptr<const FoundFiles> files, std::vector<DuplicateGroup> groups);
    // The texts again in the language now chosen.
    void retext();
    // Marks all but the copy `rule` keeps in each group; a group without a copy in `folder`
    // (KeepRule::InFolder) is left unmarked.
    void keep(KeepRule rule, const std::string& folder = {});
    // Row index `i` of group `g` marked or cleared as its box would; false when refused.
    bool setMarked(std::size_t g, std::size_t i, bool marked);
    // Takes out the rows no longer listed (`listed` false) and the groups left with one file.
    void dropRows(const std::function<bool(std::uint32_t storedRow)>& listed);
    // No groups, and the store let go: its rows are no longer the list's.
    void clear();

    [[nodiscard]] const std::shared_ptr<const FoundFiles>& files() const { return m_files; }
    [[nodiscard]] const std::vector<DuplicateGroup>& groups() const { return m_groups; }
    [[nodiscard]] const DuplicateMarks& marks(std::size_t g) const { return m_marks[g]; }
    [[nodiscard]] QTreeWidget* tree() const { return m_tree; }
    [[nodiscard]] const ResultRowDelegate* rowPainter() const { return m_rowPainter; }
    // The stored row a file item shows; nullopt for a group's item.
    [[nodiscard]] std::optional<std::uint32_t> storedRowOf(const QTreeWidgetItem* item) const;

    enum class Button { KeepOldest, KeepNewest, KeepInFolder, MoveToTrash, DeletePermanently };
    [[nodiscard]] QPushButton* button(Button b) const {
        return m_buttons[static_cast<std::size_t>(b)];
    }
    [[nodiscard]] QPushButton* closeButton() const { return m_close; }

signals:
    void removeAsked(bool permanently);
    void keepInFolderAsked();
    // A file row became the current one (a click, the arrow keys).
    void fileChosen(std::uint32_t storedRow);
    // The right button, the Menu key or Shift+F10 on a file row.
    void fileMenuAsked(std::uint32_t storedRow, const QPoint& globalPos);

private:
    void fill();
    void showMarks();
    void itemChanged(QTreeWidgetItem* item, int column);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Texts m_texts;
    const ResultRowDelegate* m_rowPainter;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_summary = nullptr;
    std::array<QPushButton*, 5> m_buttons{};
    // Named from the language table: Qt's own translations lack some of the six languages.
    QPushButton* m_close = nullptr;
    std::shared_ptr<const FoundFiles> m_files;
    std::vector<DuplicateGroup> m_groups;
    std::vector<DuplicateMarks> m_marks;
    bool m_filling = false; // the tree changed by this view, not by the user
};
