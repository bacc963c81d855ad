#include "DuplicatesView.h"

#include "LanguageTable.h"
#include "ShownText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

QString PathText(const std::string& bytes); // MainWindowDetails.cpp

namespace {
// Where a file item keeps its place: the group's index and the row index in it.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kDateRole = Qt::UserRole + 2; // the modification time, to sort on

// Groups stay in the run's order whatever column sorts; a group's files sort by their path or
// their modification time.
class Item : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override {
        if (parent() == nullptr) {
            const bool before =
                data(0, kGroupRole).toULongLong() < other.data(0, kGroupRole).toULongLong();
            const bool descending =
                treeWidget()->header()->sortIndicatorOrder() == Qt::DescendingOrder;
            return descending ? !before : before;
        }
        if (treeWidget()->sortColumn() == 1) {
            return data(0, kDateRole).toLongLong() < other.data(0, kDateRole).toLongLong();
        }
        return text(0) < other.text(0);
    }
};
} // namespace

DuplicatesView::DuplicatesView(Texts texts, QWidget* parent)
    : QDialog(parent), m_texts(std::move(texts)) {
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    layout->addWidget(m_summary);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(2);
    // A click on a column's head sorts each group's files; until then, as the run left them.
    m_tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_tree->setSortingEnabled(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(m_tree);
    auto* keepRow = new QHBoxLayout;
    auto* removeRow = new QHBoxLayout;
    for (std::size_t b = 0; b < m_buttons.size(); ++b) {
        m_buttons[b] = new QPushButton(this);
        (b < 3 ? keepRow : removeRow)->addWidget(m_buttons[b]);
    }
    keepRow->addStretch();
    removeRow->addStretch();
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    removeRow->addWidget(close);
    layout->addLayout(keepRow);
    layout->addLayout(removeRow);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(button(Button::KeepOldest), &QPushButton::clicked, this,
            [this] { keep(KeepRule::Oldest); });
    connect(button(Button::KeepNewest), &QPushButton::clicked, this,
            [this] { keep(KeepRule::Newest); });
    connect(button(Button::KeepInFolder), &QPushButton::clicked, this,
            &DuplicatesView::keepInFolderAsked);
    connect(button(Button::MoveToTrash), &QPushButton::clicked, this,
            [this] { emit removeAsked(false); });
    connect(button(Button::DeletePermanently), &QPushButton::clicked, this,
            [this] { emit removeAsked(true); });
    connect(m_tree, &QTreeWidget::itemChanged, this, &DuplicatesView::itemChanged);
    retext();
}

void DuplicatesView::showGroups(std::shared_ptr<const FoundFiles> files,
                                std::vector<DuplicateGroup> groups) {
    m_files = std::move(files);
    m_groups = std::move(groups);
    m_marks.clear();
    for (const DuplicateGroup& g : m_groups) {
        m_marks.emplace_back(g);
    }
    fill();
}

void DuplicatesView::retext() {
    setWindowTitle(m_texts.text(RowDuplicatesTitle));
    const int rows[] = {RowKeepOldest, RowKeepNewest, RowKeepInFolder, RowMenuMoveToTrash,
                        RowMenuDeletePermanently};
    for (std::size_t b = 0; b < m_buttons.size(); ++b) {
        m_buttons[b]->setText(m_texts.text(rows[b]));
    }
    m_tree->setHeaderLabels({m_texts.text(RowDuplicatesTitle), m_texts.text(RowModified)});
    if (m_files) {
        fill();
    }
}

void DuplicatesView::fill() {
    m_filling = true;
    m_tree->setSortingEnabled(false); // sorted once filled
    m_tree->clear();
    std::int64_t copies = 0;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const DuplicateGroup& group = m_groups[g];
        copies += group.copiesBytes();
        auto* top = new Item(m_tree);
        top->setData(0, kGroupRole, static_cast<qulonglong>(g));
        top->setText(0, m_texts.text(RowDuplicateGroup)
                            .arg(m_texts.size(group.size))
                            .arg(group.fileCount)
                            .arg(m_texts.size(group.copiesBytes())));
        top->setFlags(Qt::ItemIsEnabled);
        for (std::size_t i = 0; i < group.rows.size(); ++i) {
            const std::uint32_t stored = group.rows[i];
            QString text = ShownText(PathText(m_files->fullPath(stored)));
            if (group.hasLinks(i)) {
                text += " [" + m_texts.text(RowHardLinkMark) + "]";
            }
            if (group.sharedExtents[i] != 0) {
                text += " [" + m_texts.text(RowSharedExtentsMark) + "]";
            }
            auto* item = new Item(top);
            const FoundRow& found = m_files->row(stored);
            item->setData(0, kDateRole,
                          static_cast<qlonglong>(found.modifiedSeconds * 1000000000LL +
                                                 found.modifiedNanoseconds));
            item->setText(0, text);
            item->setText(1, m_texts.date(m_files->row(stored)));
            item->setData(0, kGroupRole, static_cast<qulonglong>(g));
            item->setData(0, kIndexRole, static_cast<qulonglong>(i));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    m_tree->setSortingEnabled(true);
    m_tree->expandAll();
    m_summary->setText(m_texts.text(RowDuplicatesSummary)
                           .arg(static_cast<qsizetype>(m_groups.size()))
                           .arg(m_texts.size(copies)));
    m_filling = false;
    showMarks();
}

void DuplicatesView::showMarks() {
    m_filling = true;
    // By the place each item keeps: a sorted tree shows the files in another order.
    for (int t = 0; t < m_tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem* top = m_tree->topLevelItem(t);
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* item = top->child(c);
            const bool marked = m_marks[item->data(0, kGroupRole).toULongLong()].marked(
                item->data(0, kIndexRole).toULongLong());
            item->setCheckState(0, marked ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_filling = false;
}

void DuplicatesView::keep(KeepRule rule, const std::string& folder) {
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        m_marks[g].keepOnly(KeptIndex(*m_files, m_groups[g], rule, folder));
    }
    showMarks();
}

bool DuplicatesView::setMarked(std::size_t g, std::size_t i, bool marked) {
    const bool done = g < m_marks.size() && m_marks[g].set(i, marked);
    showMarks();
    return done;
}

void DuplicatesView::itemChanged(QTreeWidgetItem* item, int column) {
    if (m_filling || column != 0 || item->parent() == nullptr) {
        return;
    }
    // The box of a file's other names follows, and a box that would mark the last copy of its
    // group springs back.
    (void)setMarked(item->data(0, kGroupRole).toULongLong(),
                    item->data(0, kIndexRole).toULongLong(), item->checkState(0) == Qt::Checked);
}

void DuplicatesView::dropRows(const std::function<bool(std::uint32_t)>& listed) {
    std::vector<DuplicateGroup> kept;
    std::vector<DuplicateMarks> keptMarks;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const DuplicateGroup& group = m_groups[g];
        DuplicateGroup left = group;
        left.rows.clear();
        left.file.clear();
        left.sharedExtents.clear();
        std::vector<bool> marked;
        for (std::size_t i = 0; i < group.rows.size(); ++i) {
            if (listed(group.rows[i])) {
                left.rows.push_back(group.rows[i]);
                left.file.push_back(group.file[i]);
                left.sharedExtents.push_back(group.sharedExtents[i]);
                marked.push_back(m_marks[g].marked(i));
            }
        }
        std::vector<std::uint32_t> distinct = left.file;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        left.fileCount = static_cast<std::uint32_t>(distinct.size());
        if (left.fileCount < 2) {
            continue;
        }
        DuplicateMarks marks(left);
        for (std::size_t i = 0; i < marked.size(); ++i) {
            if (marked[i]) {
                (void)marks.set(i, true);
            }
        }
        kept.push_back(std::move(left));
        keptMarks.push_back(std::move(marks));
    }
    // Still the largest space taken by copies first, as the run ordered them.
    std::vector<std::size_t> order(kept.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    std::stable_sort(order.begin(), order.end(), [&kept](std::size_t a, std::size_t b) {
        return kept[a].copiesBytes() > kept[b].copiesBytes();
    });
    m_groups.clear();
    m_marks.clear();
    for (const std::size_t k : order) {
        m_groups.push_back(std::move(kept[k]));
        m_marks.push_back(std::move(keptMarks[k]));
    }
    fill();
}
