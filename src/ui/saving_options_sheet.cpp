/*
 * Builds a dialog of two tabs, saving to a folder and burning to a disc, whose pages work on one
 * shared settings object. Changes of tab, folder or recorder decide whether OK is enabled. OK runs
 * the checks of the tab in front, which may ask the user about the source device and free space;
 * only when these pass are destination and mode written, the check boxes copied and the dialog
 * closed.
 */
#include "ui/saving_options_sheet.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "output/burning_kit.h"
#include "output/destination_space.h"
#include "platform/device.h"
#include "platform/same_device.h"
#include "ui/burn_page.h"
#include "ui/local_drive_page.h"
#include "ui/ui_resources.h"
#include "ui/wizard_steps.h"
#include "volume/volume_context.h"

namespace velmora::ui {

namespace {

// The block device the recovery reads from, by its open descriptor (a lost partition's label
// names no path); 0 for an image file, whose bytes no save can overwrite.
dev_t SourceBlockDevice(const VolumeState& source) {
  struct stat st {};
  if (const auto* file = dynamic_cast<const FileDevice*>(source.DeviceHandle.get())) {
    // st_rdev is the device that a node stands for; st_dev would name the file system the node
    // lies on.
    if (::fstat(file->Descriptor(), &st) == 0 && S_ISBLK(st.st_mode)) return st.st_rdev;
    // An open descriptor settles the matter: the path is tried only when the handle is not a
    // FileDevice.
    return 0;
  }
  if (::stat(source.DevicePath.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) return st.st_rdev;
  return 0;
}

// Keeps a check box of one page and its twin on the other alike.
void Pair(QCheckBox* a, QCheckBox* b) {
  // The two connections cannot loop: setChecked emits toggled only on a change, so the echo ends
  // at the box that started it.
  QObject::connect(a, &QCheckBox::toggled, b, &QCheckBox::setChecked);
  QObject::connect(b, &QCheckBox::toggled, a, &QCheckBox::setChecked);
}

// Tabs at least their default size, and always as large as their pages need: a size set on the
// widget itself would let the sheet's layout squeeze a page below its longest folder or recorder.
class SheetTabs : public QTabWidget {
 public:
  SheetTabs(QWidget* parent, QSize least) : QTabWidget(parent), least_(least) {}
  QSize minimumSizeHint() const override {
    return QTabWidget::minimumSizeHint().expandedTo(least_);
  }
  QSize sizeHint() const override { return QTabWidget::sizeHint().expandedTo(least_); }

 private:
  QSize least_;
};

}  // namespace

CSavingOptionsSheet::CSavingOptionsSheet(const VolumeState& volume, QWidget* parent,
                                         SaveSettings settings)
    : QDialog(parent), settings_(std::move(settings)) {
  setWindowTitle(UiString(178));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  source_ = SourceBlockDevice(volume);
  const dev_t source = source_;
  auto* layout = new QVBoxLayout(this);
  const QRect page = DialogRect(0, 0, 216, 113);
  // The page's 216 by 113 dialog units come to 432 by 211 pixels, so the tabs measure at least 440
  // by 243.
  tabs_ = new SheetTabs(this, QSize(page.width() + 8, page.height() + 32));
  tabs_->setObjectName(QStringLiteral("savingPages"));
  local_ = new CLocalDrivePage(tabs_, source, settings_);
  burn_ = new CBurnPage(tabs_, source, settings_);
  // Unlike source_, this also covers an image file: its stat goes to the burn page whether or not
  // it is a block device.
  if (const auto* file = dynamic_cast<const FileDevice*>(volume.DeviceHandle.get())) {
    struct stat opened {};
    if (::fstat(file->Descriptor(), &opened) == 0) burn_->SetSource(opened);
  }
  tabs_->addTab(local_, UiString(180));
  tabs_->addTab(burn_, UiString(179));
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSavingOptionsSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Pair passes on changes only. The boxes start alike because both pages read their first state
  // from the same settings.
  Pair(local_->IgnoreBox(), burn_->IgnoreBox());
  Pair(local_->CompressBox(), burn_->CompressBox());
  connect(tabs_, &QTabWidget::currentChanged, this, &CSavingOptionsSheet::UpdateOk);
  connect(local_->DriveList(), &CFolderList::FolderChanged, this, &CSavingOptionsSheet::UpdateOk);
  connect(burn_->CacheList(), &CFolderList::FolderChanged, this, &CSavingOptionsSheet::UpdateOk);
  connect(burn_, &CBurnPage::RecordersListed, this, &CSavingOptionsSheet::UpdateOk);
  // The lists were filled before the signals were connected, so the first state of OK has to be
  // worked out here.
  UpdateOk();
}

void CSavingOptionsSheet::UpdateOk() {
  // A save needs a folder; a burn a recorder and a folder for its cache.
  const bool ready = tabs_->currentWidget() == local_
                         ? !local_->DriveList()->Folder().isEmpty()
                         : !burn_->Recorder().isEmpty() && !burn_->CacheList()->Folder().isEmpty();
  ok_->setEnabled(ready);
}

bool CSavingOptionsSheet::ConfirmFreeSpace(const QString& folder) {
  // An empty question means there is nothing to ask and counts as consent. selectedBytes_ stays 0
  // until SetSelectedBytes is called, so that call belongs before OK.
  const TableText question = FreeSpaceQuestion(folder.toStdString(), selectedBytes_);
  return question.empty() || UiMessage(this, UiText(question), MessageKind::Confirm,
                                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool CSavingOptionsSheet::ConfirmLocal() {
  const QString folder = local_->DriveList()->Folder();
  // accept() is a public slot and can be reached without the OK button, so its condition is tested
  // again.
  if (folder.isEmpty()) return false;
  if (FolderOnDevice(folder.toStdString(), source_) &&
      UiMessage(this, 237, MessageKind::Confirm, QMessageBox::Yes | QMessageBox::No) !=
          QMessageBox::Yes) {
    return false;
  }
  if (!ConfirmFreeSpace(folder)) return false;
  // Written only after the last question, so that a No leaves destination and mode as they were.
  settings_.DestinationDrive = folder.toStdString();
  settings_.DestinationText = settings_.DestinationDrive;
  settings_.BurnToDisc = 0;
  settings_.WriteReport = local_->ReportBox()->isChecked() ? 1 : 0;
  settings_.ReportOffered = true;
  settings_.ReportPath.clear();  // beside the save root, named after it
  mode_ = MODE_SAVE;
  return true;
}

bool CSavingOptionsSheet::ConfirmBurn() {
  const QString folder = burn_->CacheList()->Folder();
  if (folder.isEmpty() || burn_->Recorder().isEmpty()) return false;
  if (FolderOnDevice(folder.toStdString(), source_) &&
      UiMessage(this, 247, MessageKind::Confirm, QMessageBox::Yes | QMessageBox::No) !=
          QMessageBox::Yes) {
    return false;
  }
  if (!ConfirmFreeSpace(folder)) return false;
  // The recorder goes to Burner(), not into the settings. These keep the cache folder as
  // DestinationDrive and the recorder's list text as DestinationText.
  Burner().SetRecorder(burn_->Recorder().toStdString());
  settings_.DestinationDrive = folder.toStdString();
  settings_.DestinationText = burn_->RecorderList()->currentText().toStdString();
  settings_.BurnToDisc = 1;
  mode_ = MODE_BURN;
  return true;
}

void CSavingOptionsSheet::accept() {
  // A refusal leaves the sheet open, so the user can pick another folder or tab.
  if (!(tabs_->currentWidget() == local_ ? ConfirmLocal() : ConfirmBurn())) return;
  // Reading the local page is enough even for a burn, since Pair keeps the burn page's boxes the
  // same.
  settings_.CompressOutput = local_->CompressBox()->isChecked() ? 1 : 0;
  settings_.ExcludeTypes = local_->IgnoreBox()->isChecked() ? 1 : 0;
  QDialog::accept();
}

}  // namespace velmora::ui
