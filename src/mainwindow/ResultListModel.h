#pragma once
// The found files of the current or last search, in the order shown: a compact store of the
// files (FoundFiles) and the order of its rows. The list view shows them through
// ResultRowDelegate. GUI thread only; a long sort runs on a pool thread and is shown when done.

#include "FoundFiles.h"
#include "TypeTotals.h"
#include "UnitFileInfo.h"

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ResultListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ResultListModel(QObject* parent = nullptr);
    ~ResultListModel() override;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    // Appends a whole batch with one row insertion.
    void appendBatch(const FoundBatch& batch);
    // No more rows are coming for a while (a search ended): lets go of memory kept ready for
    // the index to grow into.
    void dropSpareIndex();
    // Empties the list and gives its memory back.
    void clear();
    // Shows `files` (a whole list, e.g. one read back from a file) in their stored order, in
    // place of the list held so far; a sort still running for the old list is dropped.
    void adoptFiles(std::shared_ptr<FoundFiles> files);
    // Removes the rows given in ascending order, without repeats; one removal per run of
    // neighbouring rows.
    void removeFiles(const std::vector<int>& rows);
    // Reorders the rows by a sort code (see SortOrder); false for an invalid code. Lists from
    // `backgroundSortFrom()` rows on are sorted on a pool thread: rows added or removed
    // meanwhile are taken into account when the result is shown. sorted() is emitted once the
    // rows are in the new order (at once for a short list). A newer sort or clear() supersedes
    // one still running.
    [[nodiscard]] bool sort(int code, bool registeredIconsInUse);
    [[nodiscard]] bool sorting() const { return m_sortsRunning > 0; }
    void setBackgroundSortFrom(std::size_t rows) { m_backgroundSortFrom = rows; }
    // From which capacity of the index its next buffer is made ready aside (tests lower it).
    void setSpareIndexFrom(std::size_t rows) { m_spareIndexFrom = rows; }
    [[nodiscard]] std::size_t backgroundSortFrom() const { return m_backgroundSortFrom; }

    // The file of a row as a record of its own; nullopt outside the list.
    [[nodiscard]] std::optional<FileInfo> fileAt(int row) const;
    // The stored row and path of a row, without making a record; the row must exist.
    [[nodiscard]] const FoundRow& rowAt(int row) const { return m_files->row(m_order[row]); }
    [[nodiscard]] std::string pathAt(int row) const { return m_files->fullPath(m_order[row]); }
    [[nodiscard]] const FoundFiles& files() const { return *m_files; }
    // The store, for readers on other threads (the map): it lives as long as they hold it.
    [[nodiscard]] std::shared_ptr<const FoundFiles> sharedFiles() const { return m_files; }
    // The row that shows the stored file `fileRow`, or -1 when none does.
    [[nodiscard]] int rowOfFile(std::uint32_t fileRow) const;
    // What assistive technology reads for a row (Qt::AccessibleTextRole): the window says it
    // as the row shows it. Without one, the path.
    void setAccessibleText(std::function<QString(const FileInfo&)> text) {
        m_accessibleText = std::move(text);
    }
    // What assistive technology reads as a row's description (Qt::AccessibleDescriptionRole):
    // the details the window shows for the file. Without one, nothing.
    void setAccessibleDescription(std::function<QString(const FileInfo&)> description) {
        m_accessibleDescription = std::move(description);
    }
    [[nodiscard]] const std::vector<std::uint32_t>& order() const { return m_order; }

    // Only the files of one type class shown (a TypeClassIndex), or all again (NoClassFilter).
    // The rows hidden are kept, in the list's order: a sort orders them too, a removal takes
    // them out, new ones wait hidden. A new list (clear()) shows all.
    static constexpr int NoClassFilter = -1;
    void setClassFilter(int typeClass);
    [[nodiscard]] int classFilter() const { return m_classFilter; }
    // Each class's files and bytes over every row, shown or hidden, largest first; kept as rows
    // come and go, so asking costs nothing however long the list.
    [[nodiscard]] std::vector<TypeTotal> typeTotals() const { return LargestFirst(m_classTotals); }
    // Every row of the list, shown or hidden, in the list's order.
    [[nodiscard]] const std::vector<std::uint32_t>& allRows() const {
        return m_classFilter == NoClassFilter ? m_order : m_all;
    }

signals:
    void sorted();

private:
    struct SortJob;
    struct SpareIndex;
    // Room in m_order for `needed` rows; see SpareIndex.
    void reserveOrder(std::size_t needed);
    void showSorted(std::uint64_t generation, std::size_t storedRows,
                    std::vector<std::uint32_t> sortedOrder);

    [[nodiscard]] std::vector<std::uint32_t>& everyRow() {
        return m_classFilter == NoClassFilter ? m_order : m_all;
    }
    [[nodiscard]] bool shown(std::uint32_t file) const {
        return m_classFilter == NoClassFilter || m_files->row(file).typeClass == m_classFilter;
    }
    // The shown rows of the whole list, under the filter.
    [[nodiscard]] std::vector<std::uint32_t> filtered() const;

    std::shared_ptr<FoundFiles> m_files;
    // The rows shown, in their order; with a class filter, m_all holds every row.
    std::vector<std::uint32_t> m_order;
    std::vector<std::uint32_t> m_all;
    int m_classFilter = NoClassFilter;
    ClassTotals m_classTotals = NoClassTotals();
    void count(std::uint32_t file, int sign);
    std::size_t m_backgroundSortFrom = 100000;
    std::uint64_t m_generation =
        0; // counts sorts and clears: a late result of an older one is dropped
    int m_sortsRunning = 0;
    std::shared_ptr<SortJob> m_job;      // how a pool thread reaches this model, while it lives
    std::shared_ptr<SpareIndex> m_spare; // the index's next buffer, made on a pool thread
    std::size_t m_spareIndexFrom = std::size_t{1} << 20; // below, faulting it in costs little
    std::function<QString(const FileInfo&)> m_accessibleText;
    std::function<QString(const FileInfo&)> m_accessibleDescription;
};
