#include "ui/local_drive_page.h"

#include <QGridLayout>
#include <QLabel>

#include "ui/ui_resources.h"

namespace velmora::ui {

CLocalDrivePage::CLocalDrivePage(QWidget* parent, dev_t sourceDevice, SaveSettings& settings)
    : CSavingPage(parent, settings) {
  auto* label = new QLabel(UiString(182), this);
  drives_ = new CFolderList(this, sourceDevice);
  drives_->setObjectName(QStringLiteral("localDrives"));
  TopRow()->addWidget(label, 0, 0);
  TopRow()->addWidget(drives_, 1, 0);
  TopRow()->setColumnStretch(0, 1);
  label->setBuddy(drives_);
}

}  // namespace velmora::ui
