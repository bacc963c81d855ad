#include "ResultListModel.h"

#include "SortList.h"

#include <QString>

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_files.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    const FileInfo* f = index.isValid() ? fileAt(index.row()) : nullptr;
    if (f == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromUtf8(f->FullPath);
    case FileInfoRole:
        return QVariant::fromValue(static_cast<const void*>(f));
    default:
        return {};
    }
}

const FileInfo* ResultListModel::fileAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < m_files.size()
               ? &m_files[static_cast<std::size_t>(row)]
               : nullptr;
}

void ResultListModel::appendBatch(std::vector<FileInfo>&& batch) {
    if (batch.empty()) {
        return;
    }
    const int first = static_cast<int>(m_files.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.size()) - 1);
    m_files.insert(m_files.end(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
    endInsertRows();
}

void ResultListModel::clear() {
    beginResetModel();
    FileList().swap(m_files);
    endResetModel();
}

void ResultListModel::removeFiles(const std::vector<int>& rows) {
    // From the last run to the first, so that the rows still to remove keep their numbers.
    auto end = rows.rbegin();
    while (end != rows.rend()) {
        const int last = *end;
        int first = last;
        for (++end; end != rows.rend() && *end == first - 1; ++end) {
            first = *end;
        }
        if (first < 0 || static_cast<std::size_t>(last) >= m_files.size()) {
            continue;
        }
        beginRemoveRows(QModelIndex(), first, last);
        const auto at = m_files.begin() + first;
        m_files.erase(at, at + (last - first + 1));
        endRemoveRows();
    }
}

bool ResultListModel::sort(int code, bool registeredIconsInUse) {
    if (!IsValidSortCode(code)) {
        return false;
    }
    // Rows keep their positions as rows; only the files in them move, so persistent indexes
    // (the selection among them) stay at the same position.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const bool sorted = SortList(m_files, code, registeredIconsInUse);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return sorted;
}
