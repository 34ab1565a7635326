// The physical-disk list of the lost-partition search: the user picks a disk (or a whole-disk
// image file, perhaps with its rescue map) and the search of it runs.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/disk_list.h"
#include "platform/system_roots.h"
#include "scan/recovery.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;

namespace velmora::ui {

class CHoverButton;
class CStateIconTree;

class CPhysicalDrivesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CPhysicalDrivesDialog(Recovery& recovery, QWidget* parent = nullptr);
  // The disks of the machine whose sysfs and /dev are under `roots`.
  CPhysicalDrivesDialog(Recovery& recovery, SystemRoots roots, QWidget* parent = nullptr);

  // Adds a whole-disk image file as a disk and chooses it; false (after telling the user) when it
  // cannot be opened.
  bool AddImageFile(const QString& path);
  // Reads the chosen image through the GNU ddrescue map file `path` from now on; false (after
  // telling the user) when it is no map, or not this image's. An empty path drops the map.
  bool UseRescueMap(const QString& path);

  // The heads count of the disk opened on OK, for its search.
  std::uint32_t Heads() const { return heads_; }
  // The rescue map the disk opened on OK is read through; empty when none.
  const std::string& RescueMap() const { return rescueMap_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Lists the disks (last found first) and the added images; false when there are none.
  bool FillList();
  void ChooseDisk(int row);
  void OnOpenImage();
  void OnRescueMap();
  // The chosen entry's image, or null when a disk (or nothing) is chosen.
  PhysicalDiskInfo* ChosenImage();
  void OnOk();
  void OnHelp();

  SystemRoots roots_;
  std::vector<PhysicalDiskInfo> disks_;   // as listed, top to bottom
  std::vector<PhysicalDiskInfo> images_;  // image files the user added, in that order
  int chosen_ = -1;
  std::uint32_t heads_ = 0;
  std::string rescueMap_;
  bool checkedEmpty_ = false;

  QLabel* prompt_ = nullptr;
  CStateIconTree* tree_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QStandardItem* computer_ = nullptr;
  QPushButton* openImage_ = nullptr;
  QPushButton* useMap_ = nullptr;
  QLabel* mapNote_ = nullptr;
  CHoverButton* help_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  Recovery& recovery_;
};

}  // namespace velmora::ui
