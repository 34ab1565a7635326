/*
 * Lets the user pick a physical disk or an added image file and opens it for the search. FillList
 * builds disks_ from the machine's disks followed by images_, and one tree row per entry, so a row
 * number is also an index into disks_. ChooseDisk records that row in chosen_, and the map and OK
 * handlers work from it. A change to images_ reaches disks_ and the tree through another FillList,
 * which clears the choice, so callers choose the row again. OnOk opens the disk into recovery_ and
 * leaves the heads count and map for the caller to read.
 */
#include "ui/physical_drives_dialog.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <algorithm>

#include "scan/source_session.h"
#include "ui/hover_button.h"
#include "ui/page_chrome.h"
#include "ui/rescue_map_choice.h"
#include "ui/state_icon_tree.h"
#include "ui/udisks_opener.h"
#include "ui/ui_resources.h"
#include "volume/volume_context.h"

namespace velmora::ui {

namespace {
constexpr QSize kPageSize(440, 420);
constexpr char kHelpTopic[] = "selectlostpartitionforscan.htm";

QString Text(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

CPhysicalDrivesDialog::CPhysicalDrivesDialog(Recovery& recovery, QWidget* parent)
    : CPhysicalDrivesDialog(recovery, SystemRoots{}, parent) {}

// `recovery` is kept by reference and must outlive the dialog.
CPhysicalDrivesDialog::CPhysicalDrivesDialog(Recovery& recovery, SystemRoots roots, QWidget* parent)
    : QDialog(parent),
      roots_(std::move(roots)),
      model_(new QStandardItemModel(this)),
      recovery_(recovery) {
  setWindowTitle(UiString(215));
  setWindowIcon(AppIcon());

  prompt_ = new QLabel(UiString(214), this);
  tree_ = new CStateIconTree(this);
  tree_->setModel(model_);
  tree_->setIconSize(QSize(16, 16));
  tree_->SetExtraRowHeight(4);
  NameByLabel(prompt_, tree_);

  openImage_ = new QPushButton(UiString(1006), this);
  openImage_->setIcon(QIcon(ButtonImage(QStringLiteral("open"))));
  openImage_->setIconSize(QSize(24, 24));
  openImage_->setMinimumHeight(34);
  // Without this, Enter could press this button when it has the focus, instead of the dialog's
  // default one.
  openImage_->setAutoDefault(false);
  useMap_ = new QPushButton(RescueMapButtonText(), this);
  useMap_->setIcon(QIcon(ButtonImage(QStringLiteral("open"))));
  useMap_->setIconSize(QSize(24, 24));
  useMap_->setMinimumHeight(34);
  useMap_->setAutoDefault(false);
  useMap_->setEnabled(false);
  mapNote_ = new QLabel(this);
  mapNote_->setObjectName(QStringLiteral("rescueMapNote"));
  mapNote_->setWordWrap(true);
  mapNote_->setTextFormat(Qt::PlainText);

  help_ = new CHoverButton(this);
  help_->LoadBitmap(QStringLiteral("help_strip"));
  help_->SetToolTipText(UiString(160));

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setIcon(QIcon(ButtonImage(QStringLiteral("ok"))));
  buttons_->button(QDialogButtonBox::Cancel)->setIcon(QIcon(ButtonImage(QStringLiteral("cancel"))));
  for (QAbstractButton* button : buttons_->buttons()) {
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(96, 34);
  }
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);

  auto* open = new QHBoxLayout;
  open->addWidget(openImage_);
  open->addWidget(useMap_);
  open->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(help_);
  bottom->addStretch(1);
  bottom->addWidget(buttons_);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(12, 12, 12, 8);
  page->setSpacing(8);
  page->addWidget(prompt_);
  page->addWidget(tree_, 1);
  page->addLayout(open);
  page->addWidget(mapNote_);
  page->addSpacing(2);
  page->addWidget(new CEtchedLine(this));
  page->addLayout(bottom);
  KeepPageSize(this, kPageSize);

  connect(tree_, &CStateIconTree::Chosen, this, [this](const QModelIndex& index) {
    // The computer item has no parent index, so choosing it changes nothing; its row 0 would
    // otherwise be taken for the first disk.
    if (index.parent().isValid()) ChooseDisk(index.row());  // never the root
  });
  connect(openImage_, &QPushButton::clicked, this, &CPhysicalDrivesDialog::OnOpenImage);
  connect(useMap_, &QPushButton::clicked, this, &CPhysicalDrivesDialog::OnRescueMap);
  connect(help_, &CHoverButton::clicked, this, &CPhysicalDrivesDialog::OnHelp);
  connect(buttons_, &QDialogButtonBox::accepted, this, &CPhysicalDrivesDialog::OnOk);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Comes last because it uses the buttons, the note and the tree made above.
  FillList();
}

bool CPhysicalDrivesDialog::FillList() {
  disks_.clear();
  // The rows are about to be rebuilt, so the old choice and all that depends on it are dropped
  // first. OK stays off until ChooseDisk runs.
  chosen_ = -1;
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
  useMap_->setEnabled(false);
  mapNote_->clear();
  // Last found first, then the image files in the order they were added.
  std::vector<PhysicalDiskInfo> found = ListPhysicalDisks(roots_);
  // Disks found as A, B with images X, Y are listed as B, A, X, Y. ChosenImage relies on the
  // images being last.
  disks_.assign(found.rbegin(), found.rend());
  disks_.insert(disks_.end(), images_.begin(), images_.end());

  // Deletes the old items, the one computer_ points to included, so computer_ is set anew straight
  // away.
  model_->clear();
  computer_ = new QStandardItem(ComputerIcon(), UiString(166));
  computer_->setEditable(false);
  for (const PhysicalDiskInfo& disk : disks_) {
    auto* item = new QStandardItem(DiskIcon(), Text(disk.DisplayName + " [" + disk.Label + " ]"));
    item->setEditable(false);
    // The mark is the item's check state; ChooseDisk moves it so that one row at most carries it.
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    item->setToolTip(Text(disk.DevicePath));
    computer_->appendRow(item);
  }
  model_->appendRow(computer_);
  tree_->expandAll();
  tree_->setCurrentIndex(computer_->index());
  return !disks_.empty();
}

void CPhysicalDrivesDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (checkedEmpty_) return;
  // Set on the first showing, so hiding and showing the dialog again does not repeat the message.
  checkedEmpty_ = true;
  if (disks_.empty()) {
    // Told once the dialog is up; it stays open, as a disk image can still be searched.
    QTimer::singleShot(0, this, [this] { UiMessage(this, 167, MessageKind::Error); });
  }
}

void CPhysicalDrivesDialog::ChooseDisk(int row) {
  // Rows outside the list leave the choice as it was: with 3 entries, 0 to 2 are taken.
  if (computer_ == nullptr || row < 0 || row >= computer_->rowCount()) return;
  for (int i = 0; i < computer_->rowCount(); ++i)
    computer_->child(i)->setData(i == row ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  chosen_ = row;
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(true);
  // A map belongs to an image file the user added.
  const PhysicalDiskInfo* image = ChosenImage();
  useMap_->setEnabled(image != nullptr);
  if (image != nullptr && !image->RescueMap.empty()) {
    mapNote_->setText(RescueMapNote(image->RescueMap));
  } else {
    mapNote_->clear();
  }
}

// Points into images_, not into the copy in disks_, so a change made through it lasts over a
// refill. Adding to images_ may move the elements and make the pointer invalid.
PhysicalDiskInfo* CPhysicalDrivesDialog::ChosenImage() {
  // With 5 entries and 2 images, the images start at row 3, and row 4 is images_[1].
  const std::size_t firstImage = disks_.size() - images_.size();
  // The test for a negative value must precede the casts, which would turn -1 into a huge index.
  if (chosen_ < 0 || static_cast<std::size_t>(chosen_) < firstImage ||
      static_cast<std::size_t>(chosen_) >= disks_.size()) {
    return nullptr;
  }
  return &images_[static_cast<std::size_t>(chosen_) - firstImage];
}

void CPhysicalDrivesDialog::OnRescueMap() {
  const PhysicalDiskInfo* image = ChosenImage();
  if (image == nullptr) return;
  const QString path = AskForRescueMap(this, image->DevicePath);
  // An empty answer keeps the present map; it does not reach UseRescueMap, where an empty path
  // would drop it.
  if (!path.isEmpty()) UseRescueMap(path);
}

bool CPhysicalDrivesDialog::UseRescueMap(const QString& path) {
  PhysicalDiskInfo* image = ChosenImage();
  if (image == nullptr) return false;
  // Checked against the image now, so that a wrong file is told at once, not on OK.
  if (!path.isEmpty() && !CheckRescueMap(this, image->DevicePath, path)) return false;
  // Stored before the refill, so that the entry copied into disks_, which OnOk reads, carries the
  // map too.
  image->RescueMap = path.toStdString();
  // FillList resets chosen_ to -1, so the row is saved to be chosen again.
  const int row = chosen_;
  FillList();
  tree_->setCurrentIndex(computer_->child(row)->index());
  ChooseDisk(row);
  return true;
}

bool CPhysicalDrivesDialog::AddImageFile(const QString& path) {
  int error = 0;
  auto info = DescribeDiskImage(path.toStdString(), error);
  if (!info) {
    UiMessage(this, UiText(OpenFailureText(error)), MessageKind::Error);
    return false;
  }
  // The same file opened again stays one entry.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  auto same = std::find_if(images_.begin(), images_.end(), [&](const PhysicalDiskInfo& image) {
    return QFileInfo(Text(image.DevicePath)).canonicalFilePath() == canonical;
  });
  // Taken before push_back, which may invalidate `same`. For a new file it equals the old count,
  // which is the index the file gets: with 2 images, the third has index 2.
  const auto index = static_cast<std::size_t>(same - images_.begin());
  if (same == images_.end()) images_.push_back(*info);
  FillList();
  // Counted after the refill, from the current number of disks: 5 entries, 2 of them images, and
  // index 1 give row 4.
  const int row = static_cast<int>(disks_.size() - images_.size() + index);
  tree_->setCurrentIndex(computer_->child(row)->index());
  ChooseDisk(row);
  return true;
}

void CPhysicalDrivesDialog::OnOpenImage() {
  const QString path =
      QFileDialog::getOpenFileName(this, UiString(1007), QString(), UiString(1008));
  if (!path.isEmpty()) AddImageFile(path);
}

void CPhysicalDrivesDialog::OnOk() {
  if (chosen_ < 0) return;
  // A copy, so the entry used below does not depend on disks_ staying unchanged while message
  // boxes are open.
  const PhysicalDiskInfo disk = disks_[static_cast<std::size_t>(chosen_)];
  QString failure;
  auto device = OpenForReading(disk.DevicePath, this, failure);
  if (!device) {
    UiMessage(this, failure, MessageKind::Error);
    // A failed open ends the dialog as a cancel does, rather than returning to the list.
    reject();
    return;
  }
  // The device is handed over and comes back, read through the map if there is one. A null result
  // closes the dialog with no message from this method.
  device = ReadThroughRescueMap(this, std::move(device), disk.DevicePath, disk.RescueMap);
  if (!device) {
    reject();
    return;
  }
  const OpenResult result = OpenPhysicalDisk(recovery_, std::move(device), disk.DevicePath);
  if (!result.Ok()) {
    UiMessage(this, UiText(result.MessageText()), MessageKind::Error);
    reject();
    return;
  }
  // The disk is open: the wizard runs its search once this dialog is gone.
  heads_ = disk.Heads;
  rescueMap_ = disk.RescueMap;
  accept();
}

void CPhysicalDrivesDialog::OnHelp() { ShowHelp(this, QString::fromLatin1(kHelpTopic)); }

void CPhysicalDrivesDialog::keyPressEvent(QKeyEvent* event) {
  // F1 stops here; other keys go on to QDialog, which handles Escape and Enter.
  if (HelpKeyPressed(this, event, QString::fromLatin1(kHelpTopic))) return;
  QDialog::keyPressEvent(event);
}

}  // namespace velmora::ui
