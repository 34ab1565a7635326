// The saving options: where and how the ticked items are saved or burned.
#pragma once

#include <sys/types.h>

#include <QDialog>
#include <cstdint>

#include "output/save_settings.h"
#include "volume/volume_context.h"

class QPushButton;
class QTabWidget;

namespace velmora::ui {

class CBurnPage;
class CLocalDrivePage;

class CSavingOptionsSheet : public QDialog {
  Q_OBJECT

 public:
  // `source` is the volume recovered from, which the destination lists warn about. The pages
  // start from `settings` (the choices of the save before); OK writes the choices made into
  // Settings().
  explicit CSavingOptionsSheet(const VolumeState& source, QWidget* parent = nullptr,
                               SaveSettings settings = {});

  // What the save would write (BytesToWrite), held against the chosen folder's free space on OK.
  void SetSelectedBytes(std::uint64_t bytes) { selectedBytes_ = bytes; }

  // MODE_SAVE or MODE_BURN, by the page that was confirmed.
  int Mode() const { return mode_; }
  const SaveSettings& Settings() const { return settings_; }

  QTabWidget* Tabs() const { return tabs_; }
  CLocalDrivePage* LocalPage() const { return local_; }
  CBurnPage* BurnPage() const { return burn_; }
  QPushButton* OkButton() const { return ok_; }

 public slots:
  void accept() override;

 private:
  void UpdateOk();
  bool ConfirmLocal();
  bool ConfirmBurn();

  SaveSettings settings_;
  QTabWidget* tabs_ = nullptr;
  CLocalDrivePage* local_ = nullptr;
  CBurnPage* burn_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool ConfirmFreeSpace(const QString& folder);

  int mode_ = 0;
  std::uint64_t selectedBytes_ = 0;
  dev_t source_ = 0;  // the block device recovered from; 0 for an image file
};

}  // namespace velmora::ui
