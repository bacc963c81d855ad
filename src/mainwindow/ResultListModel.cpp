#include "ResultListModel.h"

#include "SortList.h"
#include "TypeClasses.h"

#include <QMetaObject>
#include <QString>
#include <QThreadPool>
#include <algorithm>
#include <malloc.h>
#include <mutex>

// The model as the pool threads see it: null once the model is going, so that no result is
// posted to a model that no longer exists.
struct ResultListModel::SortJob {
    std::mutex mutex;
    ResultListModel* model = nullptr;
};

ResultListModel::ResultListModel(QObject* parent)
    : QAbstractListModel(parent), m_files(std::make_shared<FoundFiles>()),
      m_job(std::make_shared<SortJob>()) {
    m_job->model = this;
}

ResultListModel::~ResultListModel() {
    std::lock_guard lock(m_job->mutex);
    m_job->model = nullptr;
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= m_order.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromUtf8(pathAt(index.row()));
    case Qt::AccessibleTextRole:
        if (m_accessibleText) {
            return m_accessibleText(*fileAt(index.row()));
        }
        return QString::fromUtf8(pathAt(index.row()));
    case Qt::AccessibleDescriptionRole:
        if (m_accessibleDescription) {
            return m_accessibleDescription(*fileAt(index.row()));
        }
        return {};
    default:
        return {};
    }
}

std::optional<FileInfo> ResultListModel::fileAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_order.size()) {
        return std::nullopt;
    }
    return m_files->file(m_order[static_cast<std::size_t>(row)]);
}

int ResultListModel::rowOfFile(std::uint32_t fileRow) const {
    const auto at = std::find(m_order.begin(), m_order.end(), fileRow);
    return at == m_order.end() ? -1 : static_cast<int>(at - m_order.begin());
}

// The index of shown rows doubles as rows stream in. At ten million rows the doubled buffer is
// 64 MB, and the page faults that zero it (on first touch, as the rows are copied over) held
// the GUI thread for about 150 ms. So once the index is mostly full, its next buffer is made and
// touched on a pool thread; the GUI thread then only copies into memory that is there already.
// If the buffer is not ready in time, the index grows as any vector does.
struct ResultListModel::SpareIndex {
    std::mutex mutex;
    std::vector<std::uint32_t> rows; // empty, with its capacity faulted in
    bool ready = false;
};

void ResultListModel::reserveOrder(std::size_t needed) {
    const std::size_t capacity = m_order.capacity();
    if (needed <= capacity) {
        if (!m_spare && capacity >= m_spareIndexFrom && needed > capacity / 4 * 3) {
            auto spare = std::make_shared<SpareIndex>();
            m_spare = spare;
            QThreadPool::globalInstance()->start([spare, size = 2 * capacity] {
                std::vector<std::uint32_t> rows(size); // written: its pages are faulted in
                rows.clear();                          // the capacity and the pages stay
                const std::lock_guard lock(spare->mutex);
                spare->rows = std::move(rows);
                spare->ready = true;
            });
        }
        return;
    }
    std::vector<std::uint32_t> next;
    if (m_spare) {
        const std::lock_guard lock(m_spare->mutex);
        if (m_spare->ready) {
            next.swap(m_spare->rows);
        }
    }
    m_spare.reset();
    if (next.capacity() < needed) {
        return; // not ready: m_order grows on its own
    }
    next.assign(m_order.begin(), m_order.end());
    m_order.swap(next);
}

void ResultListModel::dropSpareIndex() {
    m_spare.reset();
}

void ResultListModel::appendBatch(const FoundBatch& batch) {
    if (batch.empty()) {
        return;
    }
    const std::size_t stored = m_files->size();
    if (!m_files->append(batch) && m_files->size() == stored) {
        return;
    }
    for (std::size_t i = stored; i < m_files->size(); ++i) {
        count(static_cast<std::uint32_t>(i), 1);
        if (m_classFilter != NoClassFilter) {
            m_all.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::size_t added = 0;
    for (std::size_t i = stored; i < m_files->size(); ++i) {
        added += shown(static_cast<std::uint32_t>(i)) ? 1 : 0;
    }
    if (added == 0) {
        return;
    }
    const int first = static_cast<int>(m_order.size());
    reserveOrder(m_order.size() + added);
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added) - 1);
    for (std::size_t i = stored; i < m_files->size(); ++i) {
        if (shown(static_cast<std::uint32_t>(i))) {
            m_order.push_back(static_cast<std::uint32_t>(i));
        }
    }
    endInsertRows();
}

void ResultListModel::count(std::uint32_t file, int sign) {
    const FoundRow& r = m_files->row(file);
    TypeTotal& t = m_classTotals[TypeClassRowOf(r.typeClass).typeClass];
    t.count = sign > 0 ? t.count + 1 : t.count - 1;
    t.bytes += sign > 0 ? r.size : -r.size;
}

std::vector<std::uint32_t> ResultListModel::filtered() const {
    std::vector<std::uint32_t> rows;
    for (const std::uint32_t r : allRows()) {
        if (shown(r)) {
            rows.push_back(r);
        }
    }
    return rows;
}

void ResultListModel::setClassFilter(int typeClass) {
    if (typeClass < NoClassFilter || typeClass >= TypeClassCount) {
        typeClass = NoClassFilter;
    }
    if (typeClass == m_classFilter) {
        return;
    }
    beginResetModel();
    if (m_classFilter == NoClassFilter) {
        m_all = std::move(m_order);
    }
    m_classFilter = typeClass;
    if (typeClass == NoClassFilter) {
        m_order = std::move(m_all);
        m_all = {};
    } else {
        m_order = filtered();
    }
    endResetModel();
}

void ResultListModel::clear() {
    beginResetModel();
    ++m_generation;
    // A sort still running holds the old list until it ends; then it goes.
    m_files = std::make_shared<FoundFiles>();
    std::vector<std::uint32_t>().swap(m_order);
    std::vector<std::uint32_t>().swap(m_all);
    m_classFilter = NoClassFilter;
    m_classTotals = NoClassTotals();
    m_spare.reset();
    endResetModel();
    // Large blocks went back to the system when freed; this returns what the small ones left.
    malloc_trim(0);
}

void ResultListModel::adoptFiles(std::shared_ptr<FoundFiles> files) {
    beginResetModel();
    ++m_generation;
    m_files = std::move(files);
    m_order.resize(m_files->size());
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        m_order[i] = static_cast<std::uint32_t>(i);
    }
    endResetModel();
}

void ResultListModel::removeFiles(const std::vector<int>& rows) {
    for (const int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < m_order.size()) {
            count(m_order[static_cast<std::size_t>(row)], -1);
        }
    }
    if (m_classFilter != NoClassFilter) {
        // The hidden list loses the same files.
        std::vector<bool> gone(m_files->size(), false);
        for (const int row : rows) {
            if (row >= 0 && static_cast<std::size_t>(row) < m_order.size()) {
                gone[m_order[static_cast<std::size_t>(row)]] = true;
            }
        }
        std::erase_if(m_all, [&gone](std::uint32_t r) { return gone[r]; });
    }
    // From the last run to the first, so that the rows still to remove keep their numbers.
    auto end = rows.rbegin();
    while (end != rows.rend()) {
        const int last = *end;
        int first = last;
        for (++end; end != rows.rend() && *end == first - 1; ++end) {
            first = *end;
        }
        if (first < 0 || static_cast<std::size_t>(last) >= m_order.size()) {
            continue;
        }
        beginRemoveRows(QModelIndex(), first, last);
        const auto at = m_order.begin() + first;
        m_order.erase(at, at + (last - first + 1));
        endRemoveRows();
    }
}

bool ResultListModel::sort(int code, bool registeredIconsInUse) {
    if (!IsValidSortCode(code)) {
        return false;
    }
    const std::uint64_t generation = ++m_generation;
    if (allRows().size() < m_backgroundSortFrom) {
        std::vector<std::uint32_t> order = allRows();
        (void)SortOrder(*m_files, order, code, registeredIconsInUse);
        showSorted(generation, m_files->size(), std::move(order));
        return true;
    }
    ++m_sortsRunning;
    QThreadPool::globalInstance()->start([job = m_job, files = m_files, order = allRows(),
                                          stored = m_files->size(), code, registeredIconsInUse,
                                          generation]() mutable {
        (void)SortOrder(*files, order, code, registeredIconsInUse);
        std::lock_guard lock(job->mutex);
        if (job->model != nullptr) {
            QMetaObject::invokeMethod(
                job->model,
                [model = job->model, generation, stored, order = std::move(order)]() mutable {
                    --model->m_sortsRunning;
                    model->showSorted(generation, stored, std::move(order));
                },
                Qt::QueuedConnection);
        }
    });
    return true;
}

void ResultListModel::showSorted(std::uint64_t generation, std::size_t storedRows,
                                 std::vector<std::uint32_t> sortedOrder) {
    if (generation != m_generation) {
        return; // a newer sort, or a new list, came since
    }
    const std::vector<std::uint32_t>& all = allRows();
    if (sortedOrder.size() != all.size() || storedRows != m_files->size()) {
        // Rows went or came while sorting: keep the sorted ones still listed, then the ones
        // added since, in the order they came.
        std::vector<bool> listed(m_files->size(), false);
        for (const std::uint32_t r : all) {
            listed[r] = true;
        }
        std::vector<std::uint32_t> merged;
        merged.reserve(all.size());
        for (const std::uint32_t r : sortedOrder) {
            if (listed[r]) {
                merged.push_back(r);
            }
        }
        for (const std::uint32_t r : all) {
            if (r >= storedRows) {
                merged.push_back(r);
            }
        }
        sortedOrder = std::move(merged);
    }
    // Rows keep their positions as rows; only the files in them move, so persistent indexes
    // (the selection among them) stay at the same position.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    everyRow() = std::move(sortedOrder);
    if (m_classFilter != NoClassFilter) {
        m_order = filtered();
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit sorted();
}
