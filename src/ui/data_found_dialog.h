// The found-data page: the folder tree and the list of one folder over the recovered-item tree,
// the totals and the ticked counts, Find, the previews, Back and Exit.
#pragma once

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "output/content_checks.h"
#include "output/save_run.h"
#include "scan/recovery.h"
#include "ui/wizard_steps.h"
#include "volume/item_filter.h"
#include "volume/tree_index.h"

class QBoxLayout;
class QLabel;
class QSplitter;
class QPushButton;
class QTreeView;
class QStyle;

namespace velmora {
class TreeSelection;
}

namespace velmora::ui {

class CHoverButton;
class CTXListCtrl;
class CMainFrame;
class FolderTreeModel;
class FolderListModel;
class FlatViewModel;

class CVelmoraDataFoundDialog : public QDialog {
  Q_OBJECT

 public:
  // How the page ended: Exit, Back to a new drive page, or Save confirmed in the options.
  enum class Ending { Exit, Back, Save };

  // `save` carries the saving choices and archive numbers on to the page's next save.
  explicit CVelmoraDataFoundDialog(Recovery& recovery, QWidget* parent = nullptr,
                                   SaveRun save = {});
  ~CVelmoraDataFoundDialog() override;

  Ending End() const { return ending_; }
  // MODE_SAVE or MODE_BURN, as the saving options gave it.
  int SaveMode() const { return saveMode_; }
  // The save confirmed with Save: its run, with the options' settings.
  SaveRun TakeSaveRun() { return std::move(saveRun_); }

  // How the tree was made, for "Save scan..." and for finding a saved scan's source.
  void SetScanRecord(ScanRecord record);
  // Saves the tree with its ticks to `path` (given the saved-scan extension when it has none);
  // false after telling the user why not.
  bool SaveScanTo(const QString& path);
  // Opens `path` as the source of the saved scan the tree came from; false (after telling the
  // user) when it is not that source.
  bool LocateSource(const QString& path);

  // A name counts as a picture when its extension (the text after the last ".", or the whole
  // name) is a format Qt's image readers know, without regard to case; "pdf" never does.
  static bool IsPictureName(const QString& name);

  // What the page shows, for tests and the screenshots.
  QTreeView* Tree() const { return tree_; }
  QSplitter* Splitter() const { return splitter_; }
  CTXListCtrl* List() const { return list_; }
  FolderTreeModel* TreeModel() const { return treeModel_.get(); }
  FolderListModel* ListModel() const { return listModel_.get(); }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* SaveScanButton() const { return saveScan_; }
  QPushButton* LocateSourceButton() const { return locate_; }
  // Why the content cannot be read, shown while it cannot.
  QLabel* SourceNote() const { return sourceNote_; }
  CHoverButton* FindNextButton() const { return findNext_; }
  // The filter and its flat view of every matching file.
  QPushButton* FilterButton() const { return filterButton_; }
  FlatViewModel* FlatModel() const { return flatModel_.get(); }
  bool FlatShown() const;
  QLabel* MatchingLabel() const { return matching_; }
  QPushButton* TickShownButton() const { return tickShown_; }
  QPushButton* UntickShownButton() const { return untickShown_; }
  QPushButton* ShowFoldersButton() const { return showFolders_; }
  const ItemFilter& Filter() const { return filter_; }
  // The preview window, while one is open.
  CMainFrame* OpenPreview() const;
  // What the next save starts from.
  const SaveRun& NextSave() const { return nextSave_; }

  void done(int result) override;

 public slots:
  void OnFind();
  void OnFindNext();
  // Opens the filter; confirmed, the list shows every matching file of the tree.
  void OnFilter();

 protected:
  void accept() override;
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  // The list's columns sized to their headers and the texts they show, in the page's language.
  void SizeColumns();
  void OpenWideEnough();
  void FillTree();                                      // 0x8011
  void ListFolder(std::uint32_t node);                  // 0x8012
  void RefreshListChecks(const RecoveredItem* item);    // 0x8013
  void RevealChildFolder(const RecoveredItem* folder);  // 0x8015
  void RevealFolder(const RecoveredItem* folder);       // 0x8016
  void SelectTreeNode(std::uint32_t node);
  void TickTreeNode(std::uint32_t node);
  void TickListRow(int row);
  void WriteSelectionLabels();
  void OnTreeClicked(const QModelIndex& index);
  void OnHeaderClicked(int column);
  void OnListContextMenu(const QPoint& at, int row);
  void OnListDoubleClick(const QPoint& at);
  void OnTreeCurrentChanged(const QModelIndex& current);
  bool OnListKey(const QKeyEvent& key);
  void TickSelectedRows();
  void OpenListMenuAtSelection();
  std::vector<int> SelectedRows() const;
  int LastSelectedRow() const;
  void OnExit();
  // A file row chosen for preview by a double-click or Enter.
  void PreviewChosen(int row);
  void Preview(int row);
  void PreviewPicture(RecoveredItem& item, const QString& name);
  void PreviewCharacters(RecoveredItem& item, const QString& name);
  bool PreviewsAllowed() const;
  void ReportHit(const RecoveredItem* hit);
  void OnBack();
  void OnSave();
  void OnSaveScan();
  void OnLocateSource();
  // Shows why content cannot be read, when it cannot; true when it can.
  bool ContentReadable();
  void UpdateSourceNote();
  // The open preview window, or a new one shown centred on the page.
  CMainFrame* PreviewWindow();
  void ClosePreviews();
  void ReleaseTree();
  // The flat view (data_found_flat_view.cpp).
  QWidget* CreateFlatViewControls();
  void ShowMatching();
  void LeaveFlatView();
  void MarkShown(std::uint8_t mark);
  void TickFlatRows(const std::vector<int>& rows, std::uint8_t mark);
  void OnFlatHeaderClicked(int column);
  // The item of a row of the list, whichever view it shows.
  RecoveredItem* ListItemAt(int row) const;
  void StartContentChecks();
  void FitConditionColumn();

  SaveRun nextSave_;
  ScanRecord scan_;
  bool keepTicks_ = false;
  std::unique_ptr<TreeIndex> index_;
  std::unique_ptr<TreeSelection> ticks_;
  std::unique_ptr<FolderTreeModel> treeModel_;
  std::unique_ptr<FolderListModel> listModel_;
  std::unique_ptr<FlatViewModel> flatModel_;
  ItemFilter filter_;
  int flatSortColumn_ = -1;
  Qt::SortOrder flatSortOrder_ = Qt::AscendingOrder;
  // Made after the models, gone before them: it calls back into this page.
  std::unique_ptr<BackgroundContentChecks> contentChecks_;
  std::atomic<bool> contentRefreshPosted_{false};
  std::unique_ptr<QStyle> checkStyle_;
  Ending ending_ = Ending::Exit;
  int saveMode_ = 0;
  SaveRun saveRun_;
  std::uint32_t currentNode_ = 0;
  int shortNameWidth_ = 0;  // the name column's width on a narrow screen
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool programOnRemovable_ = false;
  // Every preview shows in this one window while it is open.
  QPointer<CMainFrame> preview_;

  QSplitter* splitter_ = nullptr;
  QTreeView* tree_ = nullptr;
  CTXListCtrl* list_ = nullptr;
  QLabel* totalFiles_ = nullptr;
  QLabel* totalFolders_ = nullptr;
  QLabel* selectedFiles_ = nullptr;
  QLabel* selectedFolders_ = nullptr;
  QLabel* totalData_ = nullptr;
  QLabel* selectedData_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* saveScan_ = nullptr;
  QPushButton* locate_ = nullptr;
  QLabel* sourceNote_ = nullptr;
  QPushButton* exit_ = nullptr;
  QPushButton* back_ = nullptr;
  CHoverButton* find_ = nullptr;
  CHoverButton* findNext_ = nullptr;
  CHoverButton* help_ = nullptr;
  QPushButton* filterButton_ = nullptr;
  QWidget* flatBar_ = nullptr;
  QLabel* matching_ = nullptr;
  QPushButton* tickShown_ = nullptr;
  QPushButton* untickShown_ = nullptr;
  QPushButton* showFolders_ = nullptr;
  Recovery& recovery_;
};

}  // namespace velmora::ui
