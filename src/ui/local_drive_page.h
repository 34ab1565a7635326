// The saving options' page for a save into a folder of this computer.
#pragma once

#include "ui/saving_page.h"

namespace velmora::ui {

class CLocalDrivePage : public CSavingPage {
  Q_OBJECT

 public:
  CLocalDrivePage(QWidget* parent, dev_t sourceDevice, SaveSettings& settings);

  CFolderList* DriveList() const { return drives_; }
  // "Write a report beside the saved folder": ticked unless the user unticked it before.
  QCheckBox* ReportBox() const { return report_; }

 private:
  CFolderList* drives_ = nullptr;
  QCheckBox* report_ = nullptr;
};

}  // namespace velmora::ui
