#pragma once
// The groups of files of equal content that Find duplicates left: a non-modal window beside the
// list, each group with its size, its count and the space its copies take, largest first, and
// under it its files with a box that marks the file for removal. The keep buttons mark all but
// one copy of each group; DuplicateMarks keeps every group from being marked whole. The
// window removes what is marked (removeAsked); this view only shows and marks. GUI thread only.

#include "DuplicateChoice.h"
#include "Duplicates.h"
#include "FoundFiles.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class DuplicatesView : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        std::function<QString(int row)> text;         // a language row
        std::function<QString(std::int64_t)> size;    // bytes as the list shows them
        std::function<QString(const FoundRow&)> date; // a modification time
    };
    DuplicatesView(Texts texts, QWidget* parent);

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

    [[nodiscard]] const std::shared_ptr<const FoundFiles>& files() const { return m_files; }
    [[nodiscard]] const std::vector<DuplicateGroup>& groups() const { return m_groups; }
    [[nodiscard]] const DuplicateMarks& marks(std::size_t g) const { return m_marks[g]; }
    [[nodiscard]] QTreeWidget* tree() const { return m_tree; }

    enum class Button { KeepOldest, KeepNewest, KeepInFolder, MoveToTrash, DeletePermanently };
    [[nodiscard]] QPushButton* button(Button b) const {
        return m_buttons[static_cast<std::size_t>(b)];
    }

signals:
    void removeAsked(bool permanently);
    void keepInFolderAsked();

private:
    void fill();
    void showMarks();
    void itemChanged(QTreeWidgetItem* item, int column);

    Texts m_texts;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_summary = nullptr;
    std::array<QPushButton*, 5> m_buttons{};
    std::shared_ptr<const FoundFiles> m_files;
    std::vector<DuplicateGroup> m_groups;
    std::vector<DuplicateMarks> m_marks;
    bool m_filling = false; // the tree changed by this view, not by the user
};
