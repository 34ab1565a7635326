/*
 * Presents a flat table of files whose rows are kept as pairs of an item pointer and the tree node
 * of its folder. ShowFiles replaces the rows, sort reorders them in place, and data builds each
 * cell's text on request from the item and, for the path, from the tree index. A click on a check
 * box goes out through the callback given to the constructor; whoever changes the marks then calls
 * ChecksChanged so that the views repaint. The items and the index belong to others and must stay
 * alive while rows refer to them.
 */
#include "ui/flat_view_model.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "ui/found_models.h"
#include "ui/found_texts.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/file_time.h"

namespace velmora::ui {

namespace {

// Covers ASCII and the Latin-1 capitals, whose small letters lie 0x20 higher: 0xC4 becomes 0xE4.
// 0xD7 is the multiplication sign in the middle of that range and has no small form. Characters
// above 0xDE stay as they are, so they compare by code unit.
char16_t FoldCase(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// Text order without regard to case, as the folder list sorts names.
bool LessWithoutCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    // The first differing character decides; the folded values are compared, not the original
    // ones.
    if (x != y) return x < y;
  }
  // With one name a prefix of the other, the shorter comes first: "abc" before "ABCD". Names equal
  // but for case compare as equivalent, which leaves their order to the stable sorts below.
  return a.size() < b.size();
}

// The condition's text and its tool tip, as the folder list gives them.
int ConditionTextId(const RecoveredItem& item) {
  switch (const ItemCondition condition = item.Condition()) {
    case ItemCondition::Conflict:
      return 1470;
    case ItemCondition::Carved:
      return 1531;
    // Both show the same cell text; the tool tip below tells them apart.
    case ItemCondition::Unknown:
    case ItemCondition::Unconfirmed:
      return 306;
    default:
      // The remaining conditions take consecutive string ids, so the enumerator values and the
      // string table must keep step: a value of 2 gives 303 here and 308 for the tool tip.
      return 301 + static_cast<int>(condition);
  }
}

int ConditionToolTipId(const RecoveredItem& item) {
  switch (const ItemCondition condition = item.Condition()) {
    case ItemCondition::Conflict:
      return 1471;
    case ItemCondition::Carved:
      return 1532;
    case ItemCondition::Unconfirmed:
      return 1472;
    case ItemCondition::Unknown:
      return 311;
    default:
      return 306 + static_cast<int>(condition);
  }
}

QString ModifiedText(const RecoveredItem& item) {
  const auto time = FileTimeToTimespec(item.ModifiedTime);
  // A time that cannot be converted leaves the cell empty.
  if (!time) return {};
  // UTC and the C locale make the text independent of the computer's time zone and regional
  // settings.
  return QLocale::c().toString(QDateTime::fromSecsSinceEpoch(time->tv_sec, Qt::UTC),
                               QStringLiteral("MM-dd-yyyy HH:mm"));
}

}  // namespace

// The index is kept by reference, not copied, so it must outlive the model.
FlatViewModel::FlatViewModel(const TreeIndex& index, std::function<void(int)> onTick,
                             QObject* parent)
    : QAbstractTableModel(parent), index_(index), onTick_(std::move(onTick)) {
  icons_[0] = ItemIcon(ICON_FILE);
  icons_[1] = ItemIcon(ICON_DELETED_FILE);
}

// A full reset, since the new rows need have nothing in common with the old ones; persistent
// indexes held by views become invalid.
void FlatViewModel::ShowFiles(std::vector<FilteredFile> files) {
  beginResetModel();
  rows_ = std::move(files);
  endResetModel();
}

QString FlatViewModel::PathOf(const FilteredFile& file) const {
  std::vector<const RecoveredItem*> chain;
  // Climbs from the file's folder to the root, node 0, which adds no part to the path. A file
  // directly in the root therefore gets an empty path.
  for (std::uint32_t at = file.FolderNode; at != kNoNode && at != 0; at = index_.Node(at).parent) {
    chain.push_back(index_.Node(at).item);
  }
  QString path;
  // The chain was gathered deepest folder first, so it is read backwards: b, then a, gives "a/b".
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.isEmpty()) path += QLatin1Char('/');
    path += QString::fromUtf16((*it)->Name.data(), static_cast<qsizetype>((*it)->Name.size()));
  }
  return path;
}

void FlatViewModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= ColumnCount) return;
  const QModelIndexList before = persistentIndexList();
  std::vector<const RecoveredItem*> kept;
  kept.reserve(static_cast<std::size_t>(before.size()));
  // Items are remembered rather than rows, because a row number means another file once rows_ is
  // reordered.
  for (const QModelIndex& at : before) kept.push_back(ItemAt(at.row()));
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const bool ascending = order == Qt::AscendingOrder;
  if (column == Path) {
    // Each folder's path once, then its rank among them: a row compares two numbers and, within
    // a folder, two names.
    std::vector<std::uint32_t> folders;
    for (const FilteredFile& file : rows_) folders.push_back(file.FolderNode);
    std::sort(folders.begin(), folders.end());
    // unique drops only neighbouring duplicates, hence the sort by node number just before.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::vector<std::u16string> paths;
    paths.reserve(folders.size());
    for (const std::uint32_t node : folders)
      paths.push_back(PathOf({nullptr, node}).toStdU16String());
    std::vector<std::size_t> byPath(folders.size());
    // byPath starts as 0, 1, 2 and so on and is sorted in place of the paths, so each position
    // still leads back to its folder.
    for (std::size_t k = 0; k < byPath.size(); ++k) byPath[k] = k;
    std::stable_sort(byPath.begin(), byPath.end(), [&](std::size_t a, std::size_t b) {
      return LessWithoutCase(paths[a], paths[b]);
    });
    std::unordered_map<std::uint32_t, std::size_t> rank;
    rank.reserve(folders.size());
    // Inverts the sorted order into a rank per node. With folders 3, 7, 9 at "b", "a", "c", byPath
    // is 1, 0, 2 and the ranks are 7: 0, 3: 1, 9: 2. Folders whose paths differ only in case still
    // get separate ranks, so their files don't mix.
    for (std::size_t k = 0; k < byPath.size(); ++k) rank.emplace(folders[byPath[k]], k);
    const auto less = [&rank](const FilteredFile& a, const FilteredFile& b) {
      const std::size_t x = rank.at(a.FolderNode);
      const std::size_t y = rank.at(b.FolderNode);
      if (x != y) return x < y;
      return LessWithoutCase(a.Item->Name, b.Item->Name);
    };
    if (ascending) {
      std::stable_sort(rows_.begin(), rows_.end(), less);
    } else {
      // Descending swaps the arguments instead of negating the result: a negated less would call
      // equal rows smaller than each other, which std::stable_sort does not allow.
      std::stable_sort(rows_.begin(), rows_.end(),
                       [&](const FilteredFile& a, const FilteredFile& b) { return less(b, a); });
    }
  } else {
    // The folder list's own order for its columns; each file finds its folder's node again.
    std::unordered_map<const RecoveredItem*, std::uint32_t> nodeOf;
    std::vector<RecoveredItem*> items;
    items.reserve(rows_.size());
    for (const FilteredFile& file : rows_) {
      items.push_back(file.Item);
      nodeOf.emplace(file.Item, file.FolderNode);
    }
    // Indexed by Column. The second entry only fills the place of Path, which the branch above
    // handles.
    static constexpr SortColumn kColumns[] = {SortColumn::Name, SortColumn::Name, SortColumn::Size,
                                              SortColumn::Condition, SortColumn::Modified};
    SortItems(items, kColumns[column], ascending);
    // SortItems moves bare item pointers, so each row is put together again with the folder node
    // looked up by its item.
    for (std::size_t k = 0; k < items.size(); ++k) rows_[k] = {items[k], nodeOf.at(items[k])};
  }
  changePersistentIndexList(before,
                            IndexesAfterSort(*this, before, kept, rows_.size(),
                                             [this](std::size_t row) { return rows_[row].Item; }));
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FlatViewModel::ChecksChanged(int row) {
  // With no rows, the last row below would be -1 and give an invalid index.
  if (rows_.empty()) return;
  const QList<int> roles{Qt::CheckStateRole, kStateIndexRole};
  if (row >= 0) {
    emit dataChanged(index(row, 0), index(row, 0), roles);
  } else {
    emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 0), roles);
  }
}

int FlatViewModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is one of the rows, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FlatViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant FlatViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const FilteredFile& file = FileAt(index.row());
  const RecoveredItem& item = *file.Item;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      switch (index.column()) {
        case Name:
          return QString::fromUtf16(item.Name.data(), static_cast<qsizetype>(item.Name.size()));
        case Path:
          return PathOf(file);
        case Size:
          return QString::number(item.Size);
        case Condition:
          return UiString(ConditionTextId(item));
        default:
          return ModifiedText(item);
      }
    case Qt::DecorationRole:
      if (index.column() != Name) return {};
      return icons_[item.IsInUse() ? 0 : 1];
    case Qt::CheckStateRole:
      if (index.column() != Name) return {};
      return item.CheckMark != 0 ? Qt::Checked : Qt::Unchecked;
    case kStateIndexRole:
      // Follows CheckMark just as the check state does, so ChecksChanged announces both roles
      // together.
      return item.CheckMark != 0 ? 4 : 1;
    case Qt::ToolTipRole:
      if (index.column() == Condition) return UiString(ConditionToolTipId(item));
      if (index.column() == Path) return PathOf(file);
      return {};
    case kItemRole:
      // The item's address travels as an integer; a receiver must cast it back and must not use it
      // after the item is gone.
      return QVariant::fromValue(reinterpret_cast<quintptr>(&item));
    default:
      return {};
  }
}

// The value offered by the view is ignored and no mark is written here: onTick_ decides what the
// click does, and the repaint comes through ChecksChanged.
bool FlatViewModel::setData(const QModelIndex& index, const QVariant&, int role) {
  if (!index.isValid() || index.column() != Name || role != Qt::CheckStateRole) return false;
  onTick_(index.row());
  return true;
}

Qt::ItemFlags FlatViewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // A flat list: saying so spares the view asking every row for children at each layout.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == Name) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant FlatViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // In the order of Column; a new column needs an entry here and in the sort table.
  static constexpr int kHeaderIds[] = {172, 1634, 173, 301, found_texts::kModified};
  if (section < 0 || section >= ColumnCount) return {};
  return UiString(kHeaderIds[section]);
}

}  // namespace velmora::ui
