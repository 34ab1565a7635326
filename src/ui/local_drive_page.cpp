/*
 * Adds a labelled folder list and a report check box to the controls of the shared saving page.
 * The constructor does all the work, taking the box's first state from the settings.
 */
#include "ui/local_drive_page.h"

#include <QBoxLayout>
#include <QCheckBox>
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
  report_ = new QCheckBox(UiString(1612), this);
  report_->setObjectName(QStringLiteral("writeReport"));
  // Ticked until the choice has been offered once; after that the stored value decides. Offered
  // with WriteReport 0 starts unticked.
  report_->setChecked(!settings.ReportOffered || settings.WriteReport != 0);
  // Right below "Compress Data", the last of the shared controls, above the page's stretch.
  if (auto* page = qobject_cast<QBoxLayout*>(layout())) {
    // Inserting at count - 1 puts the box before the last item: with 5 items it goes in at index
    // 4.
    page->insertWidget(page->count() - 1, report_, 0, Qt::AlignLeft);
  }
}

}  // namespace velmora::ui
