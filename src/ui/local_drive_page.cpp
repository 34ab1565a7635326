#include "ui/local_drive_page.h"

#include <QLabel>

#include "ui/ui_resources.h"

namespace velmora::ui {

CLocalDrivePage::CLocalDrivePage(QWidget* parent, dev_t sourceDevice, SaveSettings& settings)
    : CSavingPage(parent, Layout{8, 16, 96, 81}, settings) {
  auto* label = new QLabel(UiString(182), this);
  label->setGeometry(DialogRect(7, 10, 157, 8));
  drives_ = new CFolderList(this, sourceDevice);
  drives_->setObjectName(QStringLiteral("localDrives"));
  drives_->setGeometry(DialogRect(8, 20, 161, 12));
  label->setBuddy(drives_);
}

}  // namespace velmora::ui
