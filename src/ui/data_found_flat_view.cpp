// The found-data page's filter and its flat view: every matching file of the tree in the list,
// with ticks that reach the tree and the counts as the folder list's do.
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "ui/data_found_dialog.h"
#include "ui/filter_dialog.h"
#include "ui/flat_view_model.h"
#include "ui/found_models.h"
#include "ui/found_texts.h"
#include "ui/tx_list_ctrl.h"
#include "ui/ui_resources.h"
#include "volume/tree_selection.h"

namespace velmora::ui {

// Builds the bar that goes with the flat view and returns it hidden, for the caller to place in
// its layout. ShowMatching shows it and LeaveFlatView hides it again, so its buttons can be
// clicked only while the list holds the matches.
QWidget* CVelmoraDataFoundDialog::CreateFlatViewControls() {
  flatBar_ = new QWidget(this);
  flatBar_->setObjectName(QStringLiteral("flatViewBar"));
  matching_ = new QLabel(flatBar_);
  matching_->setObjectName(QStringLiteral("matchingFiles"));
  const auto button = [this](int textId, const char* name) {
    auto* b = new QPushButton(UiString(textId), flatBar_);
    b->setObjectName(QString::fromLatin1(name));
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it.
    b->setAutoDefault(false);
    return b;
  };
  tickShown_ = button(1632, "tickShown");
  untickShown_ = button(1633, "untickShown");
  showFolders_ = button(1635, "showFolders");
  auto* row = new QHBoxLayout(flatBar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(matching_, 1);
  row->addWidget(tickShown_);
  row->addWidget(untickShown_);
  row->addWidget(showFolders_);
  connect(tickShown_, &QPushButton::clicked, this, [this] { MarkShown(1); });
  connect(untickShown_, &QPushButton::clicked, this, [this] { MarkShown(0); });
  // Nothing in the flat view changes currentNode_, so this lists the folder that was current
  // before the filter.
  connect(showFolders_, &QPushButton::clicked, this, [this] { ListFolder(currentNode_); });
  flatBar_->hide();
  return flatBar_;
}

// The list's own model tells which view is up, so there is no separate flag to keep in step. The
// null test matters: a list with no model would otherwise equal a flat model not yet made.
bool CVelmoraDataFoundDialog::FlatShown() const {
  return flatModel_ && list_->model() == flatModel_.get();
}

RecoveredItem* CVelmoraDataFoundDialog::ListItemAt(int row) const {
  return FlatShown() ? flatModel_->ItemAt(row) : listModel_->ItemAt(row);
}

// Cancelling leaves the list as it is, whichever view it shows.
void CVelmoraDataFoundDialog::OnFilter() {
  if (!index_ || !flatModel_) return;
  CFilterDialog dialog(filter_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  ShowMatching();
}

// Serves both the first filtering and a new one while the flat view is already up. The second case
// only swaps the files, so column widths the user has dragged stay.
void CVelmoraDataFoundDialog::ShowMatching() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  flatModel_->ShowFiles(CollectMatches(*index_, filter_));
  if (!FlatShown()) {
    list_->setModel(flatModel_.get());
    list_->setAccessibleName(UiString(1636));
    // The header has sections to resize only once the model is set.
    list_->header()->resizeSection(FlatViewModel::Name, 150);
    list_->header()->resizeSection(FlatViewModel::Path, 160);
    list_->header()->resizeSection(FlatViewModel::Size, 90);
    list_->header()->resizeSection(FlatViewModel::Condition, 90);
    list_->header()->resizeSection(FlatViewModel::Modified, 120);
  }
  // -1 means no header was clicked yet: the files then stay in the order they were collected.
  // Otherwise the new files are sorted by the column chosen earlier.
  list_->header()->setSortIndicatorShown(flatSortColumn_ >= 0);
  if (flatSortColumn_ >= 0) {
    list_->header()->setSortIndicator(flatSortColumn_, flatSortOrder_);
    flatModel_->sort(flatSortColumn_, flatSortOrder_);
  }
  matching_->setText(UiFormat(1631, flatModel_->rowCount()));
  flatBar_->show();
  QApplication::restoreOverrideCursor();
}

// Undoes ShowMatching: the folder list has its own columns and its own sort, kept in sortColumn_
// and sortOrder_ apart from the flat view's.
void CVelmoraDataFoundDialog::LeaveFlatView() {
  flatBar_->hide();
  list_->setModel(listModel_.get());
  list_->setAccessibleName(UiString(found_texts::kFolderContents));
  SizeColumns();
  list_->header()->setSortIndicatorShown(sortColumn_ >= 0);
  if (sortColumn_ >= 0) list_->header()->setSortIndicator(sortColumn_, sortOrder_);
}

// Rows are turned into files first, as MarkFiles works on the tree and not on the list. The
// folders it reports as changed then go to the tree's model.
void CVelmoraDataFoundDialog::TickFlatRows(const std::vector<int>& rows, std::uint8_t mark) {
  std::vector<FilteredFile> files;
  files.reserve(rows.size());
  for (const int row : rows) files.push_back(flatModel_->FileAt(row));
  const std::vector<std::uint32_t> changed = MarkFiles(*index_, recovery_.Tree.Totals, files, mark);
  // One row is named by its number; several, or none, give -1.
  flatModel_->ChecksChanged(rows.size() == 1 ? rows.front() : -1);
  treeModel_->StatesChanged(changed, kNoNode,
                            [this](const QModelIndex& at) { return tree_->isExpanded(at); });
  WriteSelectionLabels();
  save_->setEnabled(ticks_->SaveAllowed());
}

// Like TickFlatRows, but for the whole flat list at once, whether selected or not.
void CVelmoraDataFoundDialog::MarkShown(std::uint8_t mark) {
  if (!FlatShown() || flatModel_->rowCount() == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<std::uint32_t> changed =
      MarkFiles(*index_, recovery_.Tree.Totals, flatModel_->Files(), mark);
  flatModel_->ChecksChanged(-1);
  treeModel_->StatesChanged(changed, kNoNode,
                            [this](const QModelIndex& at) { return tree_->isExpanded(at); });
  WriteSelectionLabels();
  save_->setEnabled(ticks_->SaveAllowed());
  QApplication::restoreOverrideCursor();
}

// A click on the sorted column turns the order round; another column starts ascending. From -1,
// clicking column 2 twice gives ascending, then descending; column 0 next gives ascending.
void CVelmoraDataFoundDialog::OnFlatHeaderClicked(int column) {
  if (column == flatSortColumn_) {
    flatSortOrder_ =
        flatSortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  } else {
    flatSortOrder_ = Qt::AscendingOrder;
    flatSortColumn_ = column;
  }
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setSortIndicator(flatSortColumn_, flatSortOrder_);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  flatModel_->sort(flatSortColumn_, flatSortOrder_);
  QApplication::restoreOverrideCursor();
}

}  // namespace velmora::ui
