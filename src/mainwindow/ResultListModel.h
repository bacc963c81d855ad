#pragma once
// The found files of the current or last search, in the order shown. Owns the FileInfo values;
// the list view shows them through ResultRowDelegate. GUI thread only.

#include "UnitFileInfo.h"

#include <QAbstractListModel>
#include <vector>

class ResultListModel : public QAbstractListModel {
public:
    // The FileInfo of a row, as a const pointer (valid until the model changes).
    static constexpr int FileInfoRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    // Appends a whole batch with one row insertion.
    void appendBatch(std::vector<FileInfo>&& batch);
    void clear();
    // Removes the rows given in ascending order, without repeats; one removal per run of
    // neighbouring rows.
    void removeFiles(const std::vector<int>& rows);
    // Reorders the rows by a sort code (see SortList); announces one layout change.
    [[nodiscard]] bool sort(int code, bool registeredIconsInUse);

    [[nodiscard]] const FileList& files() const { return m_files; }
    [[nodiscard]] const FileInfo* fileAt(int row) const;

private:
    FileList m_files;
};
