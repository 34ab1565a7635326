// The saving options' page for a save into a folder of this computer.
#pragma once

#include "ui/saving_page.h"

namespace velmora::ui {

class CLocalDrivePage : public CSavingPage {
  Q_OBJECT

 public:
  CLocalDrivePage(QWidget* parent, dev_t sourceDevice, SaveSettings& settings);

  CFolderList* DriveList() const { return drives_; }

 private:
  CFolderList* drives_ = nullptr;
};

}  // namespace velmora::ui
