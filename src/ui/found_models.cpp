/*
 * Feeds the two panes of a folder view from one shared tree index: a tree of folders, and a list
 * of the items inside the folder last given to ShowFolder. The tree stores no rows, since each of
 * its model indexes carries a node number that leads straight back into the index; the list keeps
 * its own vector of item pointers, which it can sort freely. In both, a tick is passed to a
 * callback, and the state change is announced afterwards through StatesChanged or ChecksChanged.
 * The list can also blend background content checks into its condition column, once a checker is
 * set and a nonzero count is reported.
 */
#include "ui/found_models.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <unordered_map>

#include "ui/found_texts.h"
#include "ui/translations.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/dos_date.h"
#include "volume/file_time.h"
#include "volume/find_search.h"

namespace velmora::ui {

namespace {

// Name, size, the two dates, the condition of a deleted file, and the modification time.
constexpr int kListColumns = 6;
// ConditionsChanged repaints this column alone, and data reaches it through the default branch of
// its switch.
constexpr int kConditionColumn = 4;
constexpr int kModifiedColumn = 5;

// The modification time as a UTC date and time; invalid when unknown.
QDateTime ModifiedDateTime(const RecoveredItem& item) {
  // The conversion yields nothing for a time it cannot express; that becomes an invalid QDateTime,
  // which the callers turn into empty text.
  const auto time = FileTimeToTimespec(item.ModifiedTime);
  if (!time) return {};
  return QDateTime::fromSecsSinceEpoch(time->tv_sec, Qt::UTC);
}

// Turns a packed DOS date into a QDate, invalid when the value holds no calendar date. The month
// and day go through unsigned because the chrono types convert explicitly to that type and not to
// int.
QDate CalendarDate(std::uint16_t dosDate) {
  const auto date = DosDateToCalendar(dosDate);
  if (!date) return {};
  return QDate(static_cast<int>(date->year()), static_cast<int>(unsigned(date->month())),
               static_cast<int>(unsigned(date->day())));
}

// The date columns' cell form, with the time of day.
QString ModifiedText(const RecoveredItem& item) {
  const QDateTime time = ModifiedDateTime(item);
  // The cell has a fixed form whatever the language; the tool tip uses the interface's locale
  // instead.
  return time.isValid() ? QLocale::c().toString(time, QStringLiteral("MM-dd-yyyy HH:mm"))
                        : QString();
}

// A date cell's tool tip: the whole date, and for the modification time the time to the second.
QString DateToolTip(const RecoveredItem& item, int column) {
  if (column == kModifiedColumn) {
    const QDateTime time = ModifiedDateTime(item);
    if (!time.isValid()) return {};
    return UiLocale().toString(time, LongDateFormat(true));
  }
  // Column 2 is the access date, and any other column reaching this line is taken as the creation
  // date, so callers pass only date columns.
  const QDate date = CalendarDate(column == 2 ? item.AccessDate : item.CreationDate);
  return date.isValid() ? UiLocale().toString(date, LongDateFormat(false)) : QString();
}

// The condition's cell text and its tool tip, which says what was checked.
QString ConditionText(ItemCondition condition) {
  switch (condition) {
    case ItemCondition::Conflict:
      return UiString(1470);
    case ItemCondition::Carved:
      return UiString(1531);
    case ItemCondition::Unknown:
    case ItemCondition::Unconfirmed:
      return UiString(306);
    default:
      // Relies on the enumerator values matching the order of the strings: a value of 3 gives 304
      // here and 309 in ConditionToolTip. Conditions outside that run need a case of their own
      // above.
      return UiString(301 + static_cast<int>(condition));
  }
}

QString ConditionToolTip(ItemCondition condition) {
  switch (condition) {
    case ItemCondition::Conflict:
      return UiString(1471);
    case ItemCondition::Carved:
      return UiString(1532);
    // Unconfirmed shares its cell text with Unknown but has its own explanation here.
    case ItemCondition::Unconfirmed:
      return UiString(1472);
    case ItemCondition::Unknown:
      return UiString(311);
    default:
      return UiString(306 + static_cast<int>(condition));
  }
}

// The length is passed along with the pointer, so the name need not end in a null character.
QString FormatText(const ItemContentVerdict& verdict) {
  return QString::fromUtf8(ContentFormatName(verdict.Format).data(),
                           static_cast<qsizetype>(ContentFormatName(verdict.Format).size()));
}

// With the content's verdict: "Intact, checked JPEG", "Partial, PNG damaged at byte 111",
// "Partial, not JPEG".
QString CheckedConditionText(ItemCondition condition, const ItemContentVerdict& verdict) {
  // The content's verdict may change the condition itself, so the text begins with the combined
  // condition and not with the one passed in.
  const ItemCondition shown = CheckedCondition(condition, verdict);
  const QString format = FormatText(verdict);
  QString content;
  switch (verdict.Check.Verdict) {
    case ContentVerdict::Valid:
      content = UiFormat(1473, format);
      break;
    case ContentVerdict::Damaged:
      // The offset is given for damaged content alone; the other verdicts name just the format.
      content = UiFormat(1474, format, QString::number(verdict.Check.Offset));
      break;
    case ContentVerdict::NotThisFormat:
      content = UiFormat(1475, format);
      break;
  }
  return ConditionText(shown) + QStringLiteral(", ") + content;
}

QString CheckedConditionToolTip(ItemCondition condition, const ItemContentVerdict& verdict) {
  const ItemCondition shown = CheckedCondition(condition, verdict);
  const QString format = FormatText(verdict);
  // The first part explains the condition shown. If the check left it unchanged, its usual tip
  // serves; if the check turned it into Intact, or into something else, a separate text says so.
  QString tip = shown == condition               ? ConditionToolTip(condition)
                : shown == ItemCondition::Intact ? UiString(1476)
                                                 : UiString(1477);
  switch (verdict.Check.Verdict) {
    case ContentVerdict::Valid:
      return tip + QLatin1Char('\n') + UiFormat(1478, format);
    case ContentVerdict::Damaged:
      return tip + QLatin1Char('\n') +
             UiFormat(1479, format, QString::number(verdict.Check.Offset));
    // Leaves the switch for the shared return below, so that the function ends in a return on
    // every path.
    case ContentVerdict::NotThisFormat:
      break;
  }
  return tip + QLatin1Char('\n') + UiFormat(1480, format);
}

QString NameText(const RecoveredItem& item) {
  return QString::fromUtf16(item.Name.data(), static_cast<qsizetype>(item.Name.size()));
}

// Builds one icon from two neighbouring resources: base for the normal and hovered states, base +
// 1 for a selected row. The resource ids of such a pair must therefore stay consecutive.
QIcon FolderIcon(int base) {
  QIcon icon;
  for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active}) {
    icon.addPixmap(ItemIcon(base).pixmap(16, 16), mode);
  }
  icon.addPixmap(ItemIcon(base + 1).pixmap(16, 16), QIcon::Selected);
  return icon;
}

// Any state other than ticked or partial shows as an empty box.
Qt::CheckState TreeCheckState(std::uint8_t state) {
  switch (state) {
    case kStateTicked:
      return Qt::Checked;
    case kStatePartial:
      return Qt::PartiallyChecked;
    default:
      return Qt::Unchecked;
  }
}

}  // namespace

// Keeps a reference to the index, which must outlive the model. Two icons suffice because the tree
// shows folders only, live or deleted.
FolderTreeModel::FolderTreeModel(const TreeIndex& index, std::function<void(std::uint32_t)> onTick,
                                 QObject* parent)
    : QAbstractItemModel(parent), index_(index), onTick_(std::move(onTick)) {
  icons_[0] = FolderIcon(ICON_FOLDER);
  icons_[1] = FolderIcon(ICON_DELETED_FOLDER);
}

// The internal id of each model index is the node number, which lets the other methods go from an
// index to its node without a search.
QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  if (!parent.isValid()) {
    // The invisible top level has a single row, the root, node 0; an empty index has none.
    return row == 0 && index_.NodeCount() > 0 ? createIndex(0, 0, quintptr{0}) : QModelIndex();
  }
  const std::uint32_t node = NodeOfIndex(parent);
  // The row is checked against the folder count before ChildFolder is asked for that child.
  if (static_cast<std::uint32_t>(row) >= index_.Node(node).folderCount) return {};
  return createIndex(row, 0, quintptr{index_.ChildFolder(node, static_cast<std::uint32_t>(row))});
}

// Qt needs the parent's own row for its index, which the node stores, so no sibling search takes
// place. The root has kNoNode as parent and so ends the climb with an invalid index.
QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  const std::uint32_t parent = index_.Node(NodeOfIndex(child)).parent;
  if (parent == kNoNode) return {};
  return createIndex(static_cast<int>(index_.Node(parent).row), 0, quintptr{parent});
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return index_.NodeCount() > 0 ? 1 : 0;
  // By Qt's convention only column 0 has children.
  if (parent.column() != 0) return 0;
  return static_cast<int>(index_.Node(NodeOfIndex(parent)).folderCount);
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::uint32_t node = NodeOfIndex(index);
  const TreeNode& n = index_.Node(node);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      // The root shows a fixed caption, and testing for node 0 first keeps its item from being
      // read for a name or an icon.
      return node == 0 ? UiString(184) : NameText(*n.item);
    case Qt::DecorationRole:
      return node == 0 ? icons_[0] : icons_[n.item->IsInUse() ? 0 : 1];
    case Qt::CheckStateRole:
      return TreeCheckState(n.state);
    case kStateIndexRole:
      // The raw state goes out beside the check state derived from it, so a change must be
      // announced for both roles.
      return n.state;
    case kItemRole:
      return QVariant::fromValue(reinterpret_cast<quintptr>(n.item));
    default:
      return {};
  }
}

// The new value is ignored: the callback gets the node and works out the states, because a tick
// may affect other folders too. StatesChanged then tells the views.
bool FolderTreeModel::setData(const QModelIndex& index, const QVariant&, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole) return false;
  onTick_(NodeOfIndex(index));
  return true;
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// The way back from node to model index; a number beyond the index gives an invalid one.
QModelIndex FolderTreeModel::IndexOfNode(std::uint32_t node) const {
  if (node >= index_.NodeCount()) return {};
  return createIndex(static_cast<int>(index_.Node(node).row), 0, quintptr{node});
}

// Announces the listed nodes one by one, then the folders below subtree as far as they are
// expanded. The subtree node itself gets no signal from the second part, so it belongs in nodes if
// its own box changed.
void FolderTreeModel::StatesChanged(const std::vector<std::uint32_t>& nodes, std::uint32_t subtree,
                                    const std::function<bool(const QModelIndex&)>& expanded) {
  const QList<int> roles{Qt::CheckStateRole, kStateIndexRole};
  for (const std::uint32_t node : nodes) {
    const QModelIndex at = IndexOfNode(node);
    emit dataChanged(at, at, roles);
  }
  if (subtree == kNoNode) return;
  // One signal per expanded folder, for the run of its children.
  std::vector<std::uint32_t> pending{subtree};
  // An explicit stack replaces recursion, so deep folder trees don't use up the call stack.
  while (!pending.empty()) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    const TreeNode& n = index_.Node(at);
    // A collapsed folder is skipped with everything under it, as its children are not on display;
    // the views read their states when it is opened.
    if (n.folderCount == 0 || !expanded(IndexOfNode(at))) continue;
    // Child folders have consecutive node numbers, so first and last mark the whole run. With
    // folders 8 to 10 under subtree 5 and only 9 of them expanded, one signal covers 8 to 10 and a
    // second covers the children of 9.
    emit dataChanged(IndexOfNode(n.firstFolder), IndexOfNode(n.firstFolder + n.folderCount - 1),
                     roles);
    for (std::uint32_t k = 0; k < n.folderCount; ++k) pending.push_back(n.firstFolder + k);
  }
}

// Both the index and the find state are held by reference and must outlive the model; a later
// change of the last found item is thus visible to data without a copy to refresh.
FolderListModel::FolderListModel(const TreeIndex& index, const FindState& find,
                                 std::function<void(int)> onTick, QObject* parent)
    : QAbstractItemModel(parent), index_(index), find_(find), onTick_(std::move(onTick)) {
  icons_[0] = ItemIcon(ICON_FOLDER);
  icons_[1] = ItemIcon(ICON_FILE);
  icons_[2] = ItemIcon(ICON_DELETED_FOLDER);
  icons_[3] = ItemIcon(ICON_DELETED_FILE);
}

// Copies the item pointers, so sorting the list leaves the index untouched. The rows start in the
// index's order, whatever sort was in force for the previous folder.
void FolderListModel::ShowFolder(std::uint32_t node) {
  beginResetModel();
  folder_ = node;
  const auto children = index_.Children(node);
  rows_.assign(children.begin(), children.end());
  endResetModel();
}

void FolderListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kListColumns) return;
  const QModelIndexList before = persistentIndexList();
  std::vector<const RecoveredItem*> kept;
  kept.reserve(static_cast<std::size_t>(before.size()));
  // Kept as items, since the row numbers change their meaning when rows_ is sorted.
  for (const QModelIndex& at : before) kept.push_back(ItemAt(at.row()));
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The column number is cast directly, so the SortColumn values must follow the order of the
  // list's columns.
  SortItems(rows_, static_cast<SortColumn>(column), order == Qt::AscendingOrder);
  // Each old index is mapped to the row where its item now stands, found through the lookup from
  // row to item.
  changePersistentIndexList(before,
                            IndexesAfterSort(*this, before, kept, rows_.size(),
                                             [this](std::size_t row) { return rows_[row]; }));
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Gives no verdict while no checker is set or the reported count is 0; the cell and its tool tip
// then fall back to the plain condition.
std::optional<ItemContentVerdict> FolderListModel::Verdict(const RecoveredItem& item) const {
  return checks_ && checksShown_ != 0 ? checks_->Verdict(item, checksShown_) : std::nullopt;
}

// The checker is not owned and must stay alive until it is replaced or cleared with null. The
// count goes back to 0, so verdicts appear only after the next ConditionsChanged with a nonzero
// count.
void FolderListModel::SetContentChecks(const BackgroundContentChecks* checks) {
  checks_ = checks;
  ConditionsChanged(0);
}

void FolderListModel::ConditionsChanged(std::size_t checked) {
  // Stored before the test for rows, so that a folder shown later uses the current count even if
  // the list is empty now.
  checksShown_ = checked;
  if (rows_.empty()) return;
  emit dataChanged(index(0, kConditionColumn),
                   index(static_cast<int>(rows_.size()) - 1, kConditionColumn),
                   {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::ToolTipRole});
}

// A linear search by address; -1 when the item is not in the folder shown.
int FolderListModel::RowOf(const RecoveredItem* item) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row] == item) return static_cast<int>(row);
  }
  return -1;
}

// A negative row stands for the whole list. Only column 0 is announced, as it alone has a check
// box.
void FolderListModel::ChecksChanged(int row) {
  if (rows_.empty()) return;
  const QList<int> roles{Qt::CheckStateRole, kStateIndexRole};
  if (row >= 0) {
    emit dataChanged(index(row, 0), index(row, 0), roles);
  } else {
    emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 0), roles);
  }
}

QModelIndex FolderListModel::index(int row, int column, const QModelIndex& parent) const {
  // Rows have no children, so a valid parent gives no index. The bounds are tested here because
  // ItemAt is later called with the row of any valid index.
  if (parent.isValid() || row < 0 || column < 0 || column >= kListColumns ||
      static_cast<std::size_t>(row) >= rows_.size()) {
    return {};
  }
  return createIndex(row, column);
}

QModelIndex FolderListModel::parent(const QModelIndex&) const { return {}; }

int FolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kListColumns;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const RecoveredItem& item = *ItemAt(index.row());
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      switch (column) {
        case 0:
          return NameText(item);
        case 1:
          return QString::number(item.Size);
        case 2:
          return QString::fromStdString(FormatDosDate(item.AccessDate));
        case 3:
          return QString::fromStdString(FormatDosDate(item.CreationDate));
        case kModifiedColumn:
          return ModifiedText(item);
        default:
          // The condition column stays empty for folders, and no content verdict is sought for
          // them.
          if (item.IsFolder()) return QString();
          if (const auto verdict = Verdict(item)) {
            return CheckedConditionText(item.Condition(), *verdict);
          }
          return ConditionText(item.Condition());
      }
    case Qt::DecorationRole:
      if (column != 0) return {};
      // Deleted adds 2 and file adds 1, matching the order filled in the constructor: a live file
      // is 0 + 1 = 1, a deleted folder 2 + 0 = 2, a deleted file 2 + 1 = 3.
      return icons_[(item.IsInUse() ? 0 : 2) + (item.IsFolder() ? 0 : 1)];
    case Qt::CheckStateRole:
      if (column != 0) return {};
      return item.CheckMark != 0 ? Qt::Checked : Qt::Unchecked;
    case kStateIndexRole:
      return item.CheckMark != 0 ? 4 : 1;
    case Qt::ToolTipRole:
      // Tested before the folder case below, so folders get date tool tips as well.
      if (column == 2 || column == 3 || column == kModifiedColumn) {
        return DateToolTip(item, column);
      }
      if (item.IsFolder()) return {};
      // For files, the name and size columns share one general tip.
      if (column != kConditionColumn) return UiString(250);
      if (const auto verdict = Verdict(item)) {
        return CheckedConditionToolTip(item.Condition(), *verdict);
      }
      return ConditionToolTip(item.Condition());
    case kLastFoundRole:
      // Compares addresses, not names, so just the one item found is marked. The signals sent in
      // this model don't name this role; a change of the last found item needs a repaint from
      // elsewhere.
      return &item == find_.LastFoundItem;
    case kItemRole:
      return QVariant::fromValue(reinterpret_cast<quintptr>(&item));
    default:
      return {};
  }
}

// Accepts ticks in the name column alone and hands the row to the callback without touching
// CheckMark; the answer true means the click was taken, not that the mark changed.
bool FolderListModel::setData(const QModelIndex& index, const QVariant&, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
  onTick_(index.row());
  return true;
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // A flat list: saying so spares the view asking every row for children at each layout.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Matches data and setData, which deal with the check state in column 0 only.
  if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // One id per column in display order; the array must have as many entries as kListColumns, which
  // bounds the access below.
  static constexpr int kHeaderIds[] = {172, 173, 174, 200, 301, found_texts::kModified};
  if (section < 0 || section >= kListColumns) return {};
  return UiString(kHeaderIds[section]);
}

}  // namespace velmora::ui
