// The found-data page's two models over the indexed recovered-item tree: the folder tree and the
// list of one folder's children. Neither copies an item; both read the index and the items.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "output/content_checks.h"
#include "volume/find_search.h"
#include "volume/tree_index.h"

namespace velmora::ui {

// The item a row stands for (a RecoveredItem*, as quintptr).
inline constexpr int kItemRole = Qt::UserRole + 1;
// The check state index as the views show it: tree 1, 2, 3; list 1, 4.
inline constexpr int kStateIndexRole = Qt::UserRole + 2;

class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // `onTick` runs for a click on a folder's check box, with the folder's node.
  FolderTreeModel(const TreeIndex& index, std::function<void(std::uint32_t)> onTick,
                  QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  QModelIndex IndexOfNode(std::uint32_t node) const;
  static std::uint32_t NodeOfIndex(const QModelIndex& index) {
    return static_cast<std::uint32_t>(index.internalId());
  }
  // Tells the view that the states of `nodes`, and of every node below `subtree`, changed. Below
  // `subtree` only the children of expanded folders are announced: the view asks for the others
  // when it expands them, and a tick of a whole tree would otherwise send a signal per folder.
  void StatesChanged(const std::vector<std::uint32_t>& nodes, std::uint32_t subtree,
                     const std::function<bool(const QModelIndex&)>& expanded);

 private:
  const TreeIndex& index_;
  std::function<void(std::uint32_t)> onTick_;
  QIcon icons_[2];  // live, deleted: each with its open image as the selected one
};

// The persistent indexes `before`, whose items were `kept` (in the same order), at the rows those
// items hold after a sort; `itemAt(row)` gives row's item now. One pass over the rows finds
// every kept item's new row, however many the view keeps.
template <class ItemAt>
QModelIndexList IndexesAfterSort(const QAbstractItemModel& model, const QModelIndexList& before,
                                 std::span<const RecoveredItem* const> kept, std::size_t rows,
                                 ItemAt&& itemAt) {
  std::unordered_map<const RecoveredItem*, int> newRows;
  newRows.reserve(kept.size());
  for (const RecoveredItem* item : kept) newRows.emplace(item, -1);
  if (!newRows.empty()) {
    for (std::size_t row = 0; row < rows; ++row) {
      const auto found = newRows.find(itemAt(row));
      if (found != newRows.end()) found->second = static_cast<int>(row);
    }
  }
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype k = 0; k < before.size(); ++k) {
    after.push_back(model.index(newRows[kept[static_cast<std::size_t>(k)]], before[k].column()));
  }
  return after;
}

class FolderListModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // `onTick` runs for a click on a row's check box, with the row.
  // `find` tells the row reported last.
  FolderListModel(const TreeIndex& index, const FindState& find, std::function<void(int)> onTick,
                  QObject* parent = nullptr);

  // Lists the children of `node` in sibling order.
  void ShowFolder(std::uint32_t node);
  std::uint32_t Folder() const { return folder_; }
  // Sorts the rows by `column`, keeping the view's selection on the same items.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  RecoveredItem* ItemAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // Row of `item`; -1 when it is not listed.
  int RowOf(const RecoveredItem* item) const;
  // The content verdicts the condition column shows once they arrive; null for none.
  void SetContentChecks(const BackgroundContentChecks* checks);
  // Shows the first `checked` verdicts and tells the views the conditions may read differently.
  void ConditionsChanged(std::size_t checked);
  // Tells the views the check state of `row`, or of every row when -1, may have changed.
  void ChecksChanged(int row);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  const TreeIndex& index_;
  const FindState& find_;
  std::function<void(int)> onTick_;
  std::uint32_t folder_ = kNoNode;
  std::optional<ItemContentVerdict> Verdict(const RecoveredItem& item) const;

  std::vector<RecoveredItem*> rows_;
  const BackgroundContentChecks* checks_ = nullptr;
  std::size_t checksShown_ = 0;
  QIcon icons_[4];  // live folder, live file, deleted folder, deleted file
};

}  // namespace velmora::ui
