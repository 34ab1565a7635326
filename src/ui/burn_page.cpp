#include "ui/burn_page.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "output/burning_kit.h"
#include "ui/page_chrome.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {
constexpr int kAddressRole = Qt::UserRole;
}

CBurnPage::CBurnPage(QWidget* parent, dev_t sourceDevice, SaveSettings& settings)
    : CSavingPage(parent, settings) {
  auto* recorderLabel = new QLabel(UiString(183), this);
  // An image file's whole path shows, not its first letters.
  recorders_ = new CWholeItemsComboBox(this);
  recorders_->setObjectName(QStringLiteral("recorders"));
  recorderLabel->setBuddy(recorders_);
  connect(recorders_, &QComboBox::activated, this, &CBurnPage::OnRecorderActivated);
  auto* cacheLabel = new QLabel(UiString(239), this);
  cache_ = new CFolderList(this, sourceDevice);
  cache_->setObjectName(QStringLiteral("cacheDrives"));
  TopRow()->addWidget(recorderLabel, 0, 0);
  TopRow()->addWidget(recorders_, 1, 0);
  TopRow()->addWidget(cacheLabel, 0, 1);
  TopRow()->addWidget(cache_, 1, 1);
  TopRow()->setColumnStretch(0, 1);
  TopRow()->setColumnStretch(1, 1);
  cacheLabel->setBuddy(cache_);
}

void CBurnPage::showEvent(QShowEvent* event) {
  CSavingPage::showEvent(event);
  if (!listed_) ListRecorderDevices();
}

void CBurnPage::ListRecorderDevices() {
  listed_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<RecorderInfo> found = ListRecorders();
  QApplication::restoreOverrideCursor();
  for (const RecorderInfo& recorder : found) {
    const QString address = QString::fromStdString(recorder.Address);
    const QString name = QString::fromStdString(recorder.Name);
    recorders_->addItem(name.isEmpty() ? address : UiFormat(1302, name, address), address);
  }
  // Without a recorder an ISO image file can still be written, through a pseudo drive.
  if (found.empty()) recorders_->addItem(UiString(1308));
  recorders_->addItem(UiString(1309));
  last_ = 0;
  recorders_->setCurrentIndex(0);
  // The names can be wider than the page was made for (a translation, a long drive name). The
  // layouts take the list's new width in first, or the sheet's hint would be the old one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (QWidget* sheet = window(); sheet->width() < sheet->sizeHint().width()) {
    sheet->resize(sheet->sizeHint().width(), sheet->height());
  }
  emit RecordersListed();
}

int CBurnPage::ImageFileIndex() const { return recorders_->count() - 1; }

void CBurnPage::OnRecorderActivated(int index) {
  if (index != ImageFileIndex()) {
    last_ = index;
    emit RecordersListed();
    return;
  }
  QFileDialog dialog(this, UiString(1310));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(UiString(1311));
  dialog.setDefaultSuffix(QStringLiteral("iso"));
  // An existing image gets a new session appended, so it is no file to confirm overwriting.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    ChooseImageFile(dialog.selectedFiles().first());
    return;
  }
  recorders_->setCurrentIndex(last_);
  emit RecordersListed();
}

bool CBurnPage::ChooseImageFile(const QString& path) {
  // Told now rather than after the whole cache has been written.
  const int refusal = ImageFileRefusal(path.toStdString(), source_ ? &*source_ : nullptr);
  if (refusal != 0) {
    UiMessage(this, UiFormat(refusal, path), MessageKind::Error);
  } else {
    const QString address = QString::fromStdString(PseudoDriveAddress(path.toStdString()));
    int at = recorders_->findData(address, kAddressRole);
    if (at < 0) {
      at = ImageFileIndex();
      recorders_->insertItem(at, path, address);
    }
    last_ = at;
  }
  recorders_->setCurrentIndex(last_);
  emit RecordersListed();
  return refusal == 0;
}

QString CBurnPage::Recorder() const { return recorders_->currentData(kAddressRole).toString(); }

}  // namespace velmora::ui
