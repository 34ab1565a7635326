/*
 * Adds two choices to the saving page: the recorder to burn with and the drive of the cache
 * folder. The constructor builds the controls; the first show looks up the recorders and then
 * emits RecordersListed. Recorder() takes an enabled list as the sign that a real recorder is in
 * it.
 */
#include "ui/burn_page.h"

#include <QApplication>
#include <QLabel>

#include "output/burning_kit.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {
constexpr int kAddressRole = Qt::UserRole;
}

CBurnPage::CBurnPage(QWidget* parent, dev_t sourceDevice)
    : CSavingPage(parent, Layout{7, 17, 94, 83}) {
  auto* recorderLabel = new QLabel(UiString(183), this);
  recorderLabel->setGeometry(DialogRect(6, 10, 82, 8));
  recorders_ = new QComboBox(this);
  recorders_->setObjectName(QStringLiteral("recorders"));
  recorders_->setGeometry(DialogRect(7, 20, 77, 12));
  recorderLabel->setBuddy(recorders_);
  recorders_->setAccessibleName(UiString(183));
  auto* cacheLabel = new QLabel(UiString(239), this);
  cacheLabel->setGeometry(DialogRect(93, 10, 122, 8));
  cache_ = new CFolderList(this, sourceDevice);
  cache_->setObjectName(QStringLiteral("cacheDrives"));
  cache_->setGeometry(DialogRect(94, 20, 97, 12));
  cacheLabel->setBuddy(cache_);
  cache_->setAccessibleName(UiString(239));
  NameControls(this);
}

void CBurnPage::showEvent(QShowEvent* event) {
  CSavingPage::showEvent(event);
  if (!listed_) ListRecorderDevices();
}

void CBurnPage::ListRecorderDevices() {
  // Set before the scan, so a show event during it cannot start a second one.
  listed_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<RecorderInfo> found = ListRecorders();
  QApplication::restoreOverrideCursor();
  for (const RecorderInfo& recorder : found) {
    const QString address = QString::fromStdString(recorder.Address);
    const QString name = QString::fromStdString(recorder.Name);
    // The address is stored as item data under Qt::UserRole, where Recorder() reads it back.
    recorders_->addItem(name.isEmpty() ? address : UiFormat(1302, name, address), address);
  }
  // The placeholder has no address; disabling the list makes Recorder() return an empty string.
  if (recorders_->count() == 0) {
    recorders_->addItem(UiString(1308));
    recorders_->setEnabled(false);
  }
  emit RecordersListed();
}

QString CBurnPage::Recorder() const {
  return recorders_->isEnabled() ? recorders_->currentData(kAddressRole).toString() : QString();
}

}  // namespace velmora::ui
