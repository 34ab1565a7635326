// The found-data page's flat view: every file of the tree the filter lets pass, one row each,
// with the folder it is in as a Path column. Reads the items; copies none.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <functional>
#include <unordered_map>
#include <vector>

#include "volume/item_filter.h"
#include "volume/tree_index.h"

namespace velmora::ui {

class FlatViewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Name = 0, Path = 1, Size = 2, Condition = 3, Modified = 4, ColumnCount = 5 };

  // `onTick` runs for a click on a row's check box, with the row.
  FlatViewModel(const TreeIndex& index, std::function<void(int)> onTick, QObject* parent = nullptr);

  // Shows `files` in their order.
  void ShowFiles(std::vector<FilteredFile> files);
  const std::vector<FilteredFile>& Files() const { return rows_; }
  RecoveredItem* ItemAt(int row) const { return rows_[static_cast<std::size_t>(row)].Item; }
  const FilteredFile& FileAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // The folder a row's file is in, "/"-separated from below the root ("" at the root).
  QString PathOf(const FilteredFile& file) const;

  // Sorts as the folder list does; by Path, folder by folder and by name within one. Stable,
  // keeping the view's selection on the same files.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // Tells the views the check state of `row`, or of every row when -1, may have changed.
  void ChecksChanged(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const TreeIndex& index_;
  std::function<void(int)> onTick_;
  std::vector<FilteredFile> rows_;
  QIcon icons_[2];  // live file, deleted file
};

}  // namespace velmora::ui
