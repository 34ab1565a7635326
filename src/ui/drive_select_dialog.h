// The first page of the wizard: the logical drives (or the volumes a lost-partition search found)
// and disk images to recover from, the chosen entry's information, and Next into the scan.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "partitions/lost_partition_list.h"
#include "platform/drive_list.h"
#include "platform/system_roots.h"
#include "scan/recovery.h"
#include "ui/wizard_steps.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QStandardItem;

class QCheckBox;

namespace velmora::ui {

class CHoverButton;
class CStateIconTree;

// What the drive pages of one run share: where the drive list is read from (the real machine
// unless a test points it at a made-up tree), the disk images opened so far, which every later
// page lists too, and the volumes the last lost-partition search found, with the disk they lie
// on (opened again to scan one, through the same rescue map), which the lost-partition view lists
// for the rest of the run.
struct DriveListState {
  SystemRoots Roots;
  std::vector<DriveInfo> OpenedImages;
  std::string FoundOnDisk;
  std::string FoundOnDiskMap;  // the rescue map it was read through; empty when none
  LostPartitions FoundVolumes;
};

class CDriveSelectDialog : public QDialog {
  Q_OBJECT

 public:
  // How the page ended: Exit, Next on a prepared source, the lost-partition search asked for, or
  // a saved scan opened (its tree in the recovery, its source open when it was found).
  enum class Ending { Exit, Scan, SearchLostPartitions, OpenScan };

  // The images given are listed beside the drives, the last one chosen, ready to scan. Every
  // image opened in this run (`shared`) is listed too. With `lostPartitions` the page lists the
  // volumes of the last search (shared.FoundVolumes), or the drives again when it found none.
  CDriveSelectDialog(Recovery& recovery, DriveListState& shared, const QStringList& imageFiles = {},
                     bool lostPartitions = false, QWidget* parent = nullptr);
  // A page of its own, over the real machine.
  explicit CDriveSelectDialog(Recovery& recovery, const QStringList& imageFiles = {},
                              QWidget* parent = nullptr);
  ~CDriveSelectDialog() override;

  // One listed entry: a drive, a disk image, or a volume of the lost-partition list.
  struct Entry {
    DriveInfo Info;
    bool IsImage = false;
    std::optional<std::size_t> LostIndex;   // set for a found volume
    std::optional<std::size_t> ImageIndex;  // of the opened images; each volume of one has it
  };

  // Lists the drives and images, or the lost partitions; false (after telling the user) when
  // there is nothing to list.
  bool RefreshDriveTree();
  // Makes entry `row` (under "My Computer") the chosen one.
  void ChooseEntry(int row);
  // Adds a disk image file as an entry (for this page and the ones after it) and chooses it; false
  // (after telling the user) when it cannot be opened.
  bool AddImageFile(const QString& path);
  // Reads the chosen image through the GNU ddrescue map file `path` from now on; false (after
  // telling the user) when it is no map, or not this image's. An empty path drops the map.
  bool UseRescueMap(const QString& path);

  // Reads the saved scan at `path` into the recovery and ends the page with OpenScan; false (after
  // telling the user) when the file cannot be read.
  bool OpenScanFile(const QString& path);
  // The saved scan OpenScanFile read.
  const ScanRecord& OpenedScan() const { return openedScan_; }

  Ending End() const { return ending_; }
  // What Next chose, for the processing page.
  const ScanSource& Source() const { return source_; }

  bool ShowingLostPartitions() const { return showingLostPartitions_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  int ChosenRow() const { return chosen_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build(const QStringList& imageFiles);
  void LoadDrives();  // WM_LOAD_DRIVES
  void PostLoadDrives();
  void DisableNext();
  void OnNext();
  void OnLostPartitionSwitch();
  void OnOpenImage();
  void OnOpenScan();
  void OnRescueMap();
  void UpdateRescueMapButton();
  void OnHelp();
  std::size_t RememberImage(const DriveInfo& info);
  void ChooseImage(std::size_t index);  // of the opened images
  void SetPanelText(const QString& text, bool loading = false);
  QString EntryInformation(const Entry& entry) const;

  std::unique_ptr<DriveListState> ownState_;  // for a page made without shared state
  DriveListState& shared_;
  Ending ending_ = Ending::Exit;
  ScanSource source_;
  ScanRecord openedScan_;
  std::vector<Entry> entries_;
  bool showingLostPartitions_ = false;
  int chosen_ = -1;
  std::optional<std::size_t> startImage_;  // the image to choose once the list is loaded
  bool dragging_ = false;
  QPoint dragOffset_;

  QStandardItemModel* model_;
  QStandardItem* computer_ = nullptr;
  QLabel* treeLabel_;
  CStateIconTree* tree_;
  QLabel* panel_;
  QPushButton* next_;
  QPushButton* exit_;
  QPushButton* refresh_;
  QPushButton* openImage_;
  QPushButton* openScan_;
  QPushButton* rescueMap_;
  QCheckBox* carve_;  // "Also search free space for files by their content"
  QPushButton* lostSwitch_;
  CHoverButton* help_;
  QLabel* banner_;
  Recovery& recovery_;
};

}  // namespace velmora::ui
