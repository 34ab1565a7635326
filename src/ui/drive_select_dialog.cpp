#include "ui/drive_select_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QWindow>

#include "images/disk_volumes.h"
#include "images/image_source.h"
#include "images/rescue_map.h"
#include "partitions/lost_drive_info.h"
#include "partitions/lost_partition_list.h"
#include "platform/source_probe.h"
#include "presentation/string_table.h"
#include "saved_scan/scan_source.h"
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

constexpr QSize kPageSize(650, 500);
constexpr auto kHelpTopic = "undeleteselectdisk.htm";

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The free space, or the word for a volume that is not mounted in the program's language.
QString FreeSpaceText(const DriveInfo& info) {
  return info.FreeSpaceText == LoadString(1463) ? UiString(1463) : Text(info.FreeSpaceText);
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& image) {
  auto* button = new QPushButton(text, parent);
  if (!image.isEmpty()) {
    button->setIcon(QIcon(ButtonImage(image)));
    button->setIconSize(QSize(24, 24));
  }
  button->setMinimumHeight(34);
  return button;
}

}  // namespace

CDriveSelectDialog::CDriveSelectDialog(Recovery& recovery, const QStringList& imageFiles,
                                       QWidget* parent)
    : QDialog(parent),
      ownState_(std::make_unique<DriveListState>()),
      shared_(*ownState_),
      model_(new QStandardItemModel(this)),
      recovery_(recovery) {
  Build(imageFiles);
}

CDriveSelectDialog::CDriveSelectDialog(Recovery& recovery, DriveListState& shared,
                                       const QStringList& imageFiles, bool lostPartitions,
                                       QWidget* parent)
    : QDialog(parent),
      shared_(shared),
      showingLostPartitions_(lostPartitions),
      model_(new QStandardItemModel(this)),
      recovery_(recovery) {
  Build(imageFiles);
}

CDriveSelectDialog::~CDriveSelectDialog() = default;

std::size_t CDriveSelectDialog::RememberImage(const DriveInfo& info) {
  std::vector<DriveInfo>& images = shared_.OpenedImages;
  const QString canonical = QFileInfo(QString::fromStdString(info.DevicePath)).canonicalFilePath();
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (QFileInfo(QString::fromStdString(images[i].DevicePath)).canonicalFilePath() == canonical)
      return i;
  }
  images.push_back(info);
  return images.size() - 1;
}

void CDriveSelectDialog::Build(const QStringList& imageFiles) {
  setWindowTitle(UiString(150));
  setWindowIcon(AppIcon());
  const QFont arial14 = UiFont(QStringLiteral("Arial"), 14);

  treeLabel_ = new QLabel(UiString(248), this);
  treeLabel_->setFont(arial14);
  tree_ = new CStateIconTree(this);
  tree_->setModel(model_);
  tree_->setIconSize(QSize(16, 16));
  tree_->setFont(UiFont(QStringLiteral("Arial"), 13));
  tree_->setIndentation(14);
  // "My Computer" always stays open, so it needs no branch arrow.
  tree_->setRootIsDecorated(false);
  tree_->setItemsExpandable(false);
  // A long image name scrolls rather than being cut short.
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  NameByLabel(treeLabel_, tree_);

  panel_ = new QLabel(this);
  panel_->setFont(arial14);
  panel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  panel_->setWordWrap(true);
  panel_->setTextFormat(Qt::PlainText);
  panel_->setObjectName(QStringLiteral("informationPanel"));
  {
    // Wraps to the width it is given; its height follows.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    panel_->setSizePolicy(policy);
  }
  panel_->setMinimumHeight(120);
  // The heading above the panel.
  auto* heading = new QLabel(UiString(162), this);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setFont(UiFont(QStringLiteral("Arial"), 22, true));

  refresh_ = MakeButton(this, UiString(168), QStringLiteral("refresh"));
  openImage_ = MakeButton(this, UiString(1006), QStringLiteral("open"));
  openScan_ = MakeButton(this, UiString(1571), QStringLiteral("open"));
  openScan_->setObjectName(QStringLiteral("openScan"));
  lostSwitch_ = MakeButton(this, UiString(213), QStringLiteral("lost_partitions"));
  rescueMap_ = MakeButton(this, RescueMapButtonText(), QStringLiteral("open"));
  rescueMap_->setEnabled(false);
  carve_ = new QCheckBox(UiString(1533), this);
  carve_->setToolTip(UiString(1534));

  banner_ = new QLabel(this);
  // Smaller than drawn, to leave room for the rescue map's button above it; as sharp at any
  // screen scale.
  const QPixmap banner = ButtonImage(QStringLiteral("drive_banner"));
  QPixmap smaller =
      banner.scaledToHeight(qRound(54 * banner.devicePixelRatio()), Qt::SmoothTransformation);
  smaller.setDevicePixelRatio(banner.devicePixelRatio());
  banner_->setPixmap(smaller);
  banner_->setAlignment(Qt::AlignCenter);
  banner_->setAccessibleName(UiString(150));

  help_ = new CHoverButton(this);
  help_->LoadBitmap(QStringLiteral("help_strip"));
  help_->SetToolTipText(UiString(160));
  next_ = MakeButton(this, UiString(1009), QStringLiteral("next"));
  exit_ = MakeButton(this, UiString(177), QStringLiteral("exit"));
  next_->setDefault(true);
  next_->setEnabled(false);

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  left->addWidget(treeLabel_);
  left->addWidget(tree_, 1);
  // What changes the list, below it.
  auto* drives = new QHBoxLayout;
  drives->addWidget(refresh_);
  drives->addWidget(openImage_);
  left->addSpacing(4);
  left->addLayout(drives);

  auto* right = new QVBoxLayout;
  right->setSpacing(8);
  right->addWidget(heading);
  right->addWidget(new CEtchedLine(this));
  right->addWidget(panel_, 1);
  right->addWidget(lostSwitch_);
  right->addWidget(rescueMap_);
  right->addWidget(carve_);
  right->addWidget(banner_);

  auto* columns = new QHBoxLayout;
  columns->setSpacing(24);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help_);
  buttons->addWidget(openScan_);
  buttons->addStretch(1);
  buttons->addWidget(next_);
  buttons->addWidget(exit_);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(12, 12, 12, 8);
  page->setSpacing(10);
  page->addLayout(columns, 1);
  page->addWidget(new CEtchedLine(this));
  page->addLayout(buttons);
  KeepPageSize(this, kPageSize);

  connect(tree_, &CStateIconTree::Chosen, this, [this](const QModelIndex& index) {
    if (index.parent().isValid()) ChooseEntry(index.row());
  });
  connect(refresh_, &QPushButton::clicked, this, &CDriveSelectDialog::RefreshDriveTree);
  connect(openImage_, &QPushButton::clicked, this, &CDriveSelectDialog::OnOpenImage);
  connect(openScan_, &QPushButton::clicked, this, &CDriveSelectDialog::OnOpenScan);
  connect(rescueMap_, &QPushButton::clicked, this, &CDriveSelectDialog::OnRescueMap);
  connect(lostSwitch_, &QPushButton::clicked, this, &CDriveSelectDialog::OnLostPartitionSwitch);
  connect(help_, &CHoverButton::clicked, this, &CDriveSelectDialog::OnHelp);
  connect(next_, &QPushButton::clicked, this, &CDriveSelectDialog::OnNext);
  connect(exit_, &QPushButton::clicked, this, &QDialog::reject);

  // Images named at start; one that cannot be opened is told at once and left out.
  for (const QString& path : imageFiles) {
    TableText failure;
    if (auto info = DescribeImage(path.toStdString(), failure)) {
      startImage_ = RememberImage(*info);
    } else {
      UiMessage(nullptr, UiText(failure) + QStringLiteral("\n") + path, MessageKind::Error);
    }
  }
  PostLoadDrives();
}

void CDriveSelectDialog::DisableNext() {
  // A disabled Next would hand the focus on to Exit, and the next Enter would end the program.
  if (focusWidget() == next_) tree_->setFocus(Qt::OtherFocusReason);
  next_->setEnabled(false);
}

void CDriveSelectDialog::PostLoadDrives() {
  // The queued call runs from the event loop, after the caller has returned. Listing directly in
  // the constructor would hold up the page until every drive had been read.
  QMetaObject::invokeMethod(this, &CDriveSelectDialog::LoadDrives, Qt::QueuedConnection);
}

void CDriveSelectDialog::SetPanelText(const QString& text, bool loading) {
  QPalette palette = panel_->palette();
  // Blue marks the loading text. Any other text takes the dialog's own colour back, since the
  // panel's palette may still hold the blue of an earlier call.
  palette.setColor(QPalette::WindowText,
                   loading ? QColor(Qt::blue) : this->palette().color(QPalette::WindowText));
  panel_->setPalette(palette);
  panel_->setText(text);
}

void CDriveSelectDialog::LoadDrives() {
  DisableNext();
  SetPanelText(UiString(1002), true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  lostSwitch_->setEnabled(false);
  refresh_->setEnabled(false);
  openImage_->setEnabled(false);
  panel_->repaint();
  bool listed = RefreshDriveTree();
  if (showingLostPartitions_ && !listed) {
    // The search found nothing: back to the drives.
    showingLostPartitions_ = false;
    listed = RefreshDriveTree();
  }
  if (showingLostPartitions_) {
    lostSwitch_->setText(UiString(254));
  }
  // Images named at start are there to be scanned: the last one comes chosen, as if opened.
  if (listed && startImage_ && !showingLostPartitions_) ChooseImage(*startImage_);
  startImage_.reset();
  lostSwitch_->setEnabled(true);
  refresh_->setEnabled(true);
  openImage_->setEnabled(!showingLostPartitions_);
  QApplication::restoreOverrideCursor();
  if (panel_->text() == UiString(1002)) SetPanelText({});
}

bool CDriveSelectDialog::RefreshDriveTree() {
  entries_.clear();
  chosen_ = -1;
  rescueMap_->setEnabled(false);
  if (showingLostPartitions_) {
    const LostPartitions& found = shared_.FoundVolumes;
    for (std::size_t i = 0; i < found.size(); ++i) {
      const LostDriveInfo lost = DescribeLostPartition(i, found[i]);
      Entry entry;
      entry.Info.Letter = lost.Letter;
      entry.Info.SerialText = lost.SerialText;
      entry.Info.FileSystemText = lost.FileSystemText;
      entry.Info.FreeSpaceText = LoadString(1463);
      entry.Info.MediaType = kFixedMedia;
      entry.Info.SizeText = lost.SizeText;
      entry.LostIndex = i;
      entries_.push_back(std::move(entry));
    }
  } else {
    for (DriveInfo& drive : ListLogicalDrives(shared_.Roots)) {
      // A whole disk the system lists no partitions for may still hold a table of them.
      if (drive.WholeDisk && drive.FileSystemText.empty()) {
        for (DriveInfo& volume : ExpandWholeDisk(drive)) {
          entries_.push_back({std::move(volume), false, {}, {}});
        }
        continue;
      }
      entries_.push_back({std::move(drive), false, {}, {}});
    }
    for (std::size_t i = 0; i < shared_.OpenedImages.size(); ++i) {
      DriveInfo& image = shared_.OpenedImages[i];
      // Described again: the file may have grown or gone since.
      TableText failure;
      if (auto now = DescribeImage(image.DevicePath, failure)) {
        now->RescueMap = image.RescueMap;
        image = *now;
      }
      // A whole-disk image: one entry per volume in its partitions.
      for (DriveInfo& volume : ExpandWholeDisk(image)) {
        entries_.push_back({std::move(volume), true, {}, i});
      }
    }
  }

  model_->clear();
  computer_ = nullptr;
  DisableNext();
  if (entries_.empty()) {
    UiMessage(this, 167, MessageKind::Error);
    return false;
  }
  SetPanelText(UiString(showingLostPartitions_ ? 255 : 249));

  computer_ = new QStandardItem(ComputerIcon(), UiString(166));
  computer_->setEditable(false);
  for (const Entry& entry : entries_) {
    auto* item = new QStandardItem(
        DiskIcon(), UiFormat(1005, Text(entry.Info.Letter), Text(entry.Info.FileSystemText)));
    item->setEditable(false);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    item->setToolTip(Text(entry.Info.DevicePath));
    computer_->appendRow(item);
  }
  model_->appendRow(computer_);
  tree_->expandAll();
  tree_->setCurrentIndex(computer_->index());
  return true;
}

QString CDriveSelectDialog::EntryInformation(const Entry& entry) const {
  const DriveInfo& info = entry.Info;
  // Windows shows an exFAT serial in two groups of four, as the system's tools print it.
  QString serial = Text(info.SerialText);
  if (info.FileSystemText == "exFAT" && serial.size() == 8) serial.insert(4, QLatin1Char('-'));
  const QString media = entry.IsImage ? UiString(1013) : UiString(MediaTypeTextId(info.MediaType));
  // With a rescue map's note the lines close up, so that the note fits below them.
  const bool mapped = !info.RescueMap.empty();
  const QString gap = mapped ? QStringLiteral("\n") : QStringLiteral("\n\n");
  QString text = UiString(141) + Text(info.Letter) + gap + UiString(142) + media + gap +
                 UiString(143) + Text(info.SizeText) + gap + UiString(144) + serial + gap +
                 UiString(145) + Text(info.FileSystemText) + gap + UiString(146) +
                 FreeSpaceText(info);
  // A container's format and the hashes its acquisition stored, close together so that they fit
  // below the rest; a raw image says nothing more.
  if (!info.ImageFormat.empty() && info.ImageFormat != "raw") {
    text += QStringLiteral("\n\n") + UiString(1373) + Text(info.ImageFormat);
    if (!info.StoredMd5.empty())
      text += QStringLiteral("\n") + UiString(1374) + Text(info.StoredMd5);
    if (!info.StoredSha1.empty()) {
      text += QStringLiteral("\n") + UiString(1375) + Text(info.StoredSha1);
    }
  }
  if (mapped) text += QStringLiteral("\n\n") + RescueMapNote(info.RescueMap);
  return text;
}

void CDriveSelectDialog::ChooseEntry(int row) {
  if (computer_ == nullptr || row < 0 || row >= computer_->rowCount()) return;
  for (int i = 0; i < computer_->rowCount(); ++i) {
    computer_->child(i)->setData(i == row ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  chosen_ = row;
  next_->setEnabled(true);
  UpdateRescueMapButton();
  SetPanelText(EntryInformation(entries_[static_cast<std::size_t>(row)]));
}

bool CDriveSelectDialog::AddImageFile(const QString& path) {
  TableText failure;
  auto info = DescribeImage(path.toStdString(), failure);
  if (!info) {
    UiMessage(this, UiText(failure), MessageKind::Error);
    return false;
  }
  // The same file opened twice stays one entry.
  const std::size_t index = RememberImage(*info);
  if (!RefreshDriveTree()) return false;
  ChooseImage(index);
  return true;
}

void CDriveSelectDialog::ChooseImage(std::size_t index) {
  // An image's first volume is the one chosen.
  for (std::size_t row = 0; row < entries_.size(); ++row) {
    if (entries_[row].ImageIndex != index) continue;
    tree_->setCurrentIndex(computer_->child(static_cast<int>(row))->index());
    ChooseEntry(static_cast<int>(row));
    return;
  }
}

void CDriveSelectDialog::OnOpenImage() {
  const QString path =
      QFileDialog::getOpenFileName(this, UiString(1007), QString(), UiString(1008));
  if (!path.isEmpty()) AddImageFile(path);
}

void CDriveSelectDialog::OnOpenScan() {
  const QString path =
      QFileDialog::getOpenFileName(this, UiString(1583), QString(), UiString(1573));
  if (!path.isEmpty()) OpenScanFile(path);
}

bool CDriveSelectDialog::OpenScanFile(const QString& path) {
  ScanRecord opened;
  opened.File = path.toStdString();
  ReopenedSource source;
  const TableText failure = OpenSavedScan(recovery_, opened.File, opened.Info, source, {}, {},
                                          [this](const std::string& at) {
                                            QString why;
                                            return OpenForReading(at, this, why);
                                          });
  if (!failure.empty()) {
    UiMessage(this, UiText(failure), MessageKind::Error);
    DisableNext();
    return false;
  }
  openedScan_ = std::move(opened);
  source_.DeletedOnly = openedScan_.Info.DeletedOnly;
  // The found-data page follows over the saved tree; it tells when the source was not found.
  ending_ = Ending::OpenScan;
  done(QDialog::Accepted);
  return true;
}

void CDriveSelectDialog::UpdateRescueMapButton() {
  // A map belongs to an image file the user opened.
  const bool image = !showingLostPartitions_ && chosen_ >= 0 &&
                     static_cast<std::size_t>(chosen_) < entries_.size() &&
                     entries_[static_cast<std::size_t>(chosen_)].ImageIndex.has_value();
  rescueMap_->setEnabled(image);
}

void CDriveSelectDialog::OnRescueMap() {
  if (!rescueMap_->isEnabled()) return;
  const DriveInfo& image =
      shared_.OpenedImages[*entries_[static_cast<std::size_t>(chosen_)].ImageIndex];
  const QString path = AskForRescueMap(this, image.DevicePath);
  if (!path.isEmpty()) UseRescueMap(path);
}

bool CDriveSelectDialog::UseRescueMap(const QString& path) {
  if (chosen_ < 0 || static_cast<std::size_t>(chosen_) >= entries_.size()) return false;
  const Entry entry = entries_[static_cast<std::size_t>(chosen_)];
  if (!entry.ImageIndex) return false;
  DriveInfo& image = shared_.OpenedImages[*entry.ImageIndex];
  // Checked against the image now, so that a wrong file is told at once, not at Next.
  if (!path.isEmpty() && !CheckRescueMap(this, image.DevicePath, path)) return false;
  image.RescueMap = path.toStdString();
  // Its volumes are listed again through the map, which may hide some of them: the same
  // volume stays chosen when it is still there, else the image's first entry.
  const std::uint32_t volume = entry.Info.VolumeNumber;
  const std::size_t index = *entry.ImageIndex;
  if (!RefreshDriveTree()) return false;
  for (std::size_t row = 0; row < entries_.size(); ++row) {
    if (entries_[row].ImageIndex == index && entries_[row].Info.VolumeNumber == volume) {
      tree_->setCurrentIndex(computer_->child(static_cast<int>(row))->index());
      ChooseEntry(static_cast<int>(row));
      return true;
    }
  }
  ChooseImage(index);
  return true;
}

void CDriveSelectDialog::OnNext() {
  // Next acts on the chosen entry, and not while "My Computer" is the selection.
  const QModelIndex current = tree_->currentIndex();
  if (chosen_ < 0 || !current.isValid() || !current.parent().isValid()) return;
  const Entry entry = entries_[static_cast<std::size_t>(chosen_)];
  bool deletedOnly = true;
  if (entry.LostIndex) {
    // The search left its disk open; once another source was opened, it is opened again.
    if (recovery_.LostPartitionList.empty()) {
      QString failure;
      auto device = OpenForReading(shared_.FoundOnDisk, this, failure);
      if (!device) {
        UiMessage(this, failure, MessageKind::Error);
        DisableNext();
        return;
      }
      // Through the rescue map it was searched with.
      device = ReadThroughRescueMap(this, std::move(device), shared_.FoundOnDisk,
                                    shared_.FoundOnDiskMap);
      if (!device) {
        DisableNext();
        return;
      }
      const OpenResult disk = OpenPhysicalDisk(recovery_, std::move(device), shared_.FoundOnDisk);
      if (!disk.Ok()) {
        UiMessage(this, UiText(disk.MessageText()), MessageKind::Error);
        DisableNext();
        return;
      }
      recovery_.LostPartitionList = shared_.FoundVolumes;
    }
    const OpenResult result = PrepareLostPartition(recovery_, *entry.LostIndex);
    if (!result.Ok()) {
      UiMessage(this, UiText(result.MessageText()), MessageKind::Error);
      DisableNext();
      RefreshDriveTree();
      return;
    }
    deletedOnly = false;
  } else {
    QString failure;
    auto file = OpenForReading(entry.Info.DevicePath, this, failure);
    if (!file) {
      UiMessage(this, failure, MessageKind::Error);
      DisableNext();
      return;
    }
    // What the system says of the source itself, before a map wraps it.
    const SourceInfo probed =
        entry.Info.VolumeNumber == 0 ? ProbeOpenedSource(*file) : SourceInfo{};
    const auto* raw = dynamic_cast<const FileDevice*>(file.get());
    const bool partition = raw != nullptr && IsPartitionDevice(*raw);
    std::unique_ptr<Device> device = std::move(file);
    device =
        ReadThroughRescueMap(this, std::move(device), entry.Info.DevicePath, entry.Info.RescueMap);
    if (!device) {
      DisableNext();
      return;
    }
    OpenResult result = entry.Info.VolumeNumber != 0
                            ? OpenDiskVolume(recovery_, std::move(device), entry.Info.DevicePath,
                                             entry.Info.VolumeNumber)
                            : OpenLogicalDrive(recovery_, std::move(device), entry.Info.DevicePath,
                                               probed, partition);
    // A source with no volume we read may still hold files to find by their content: all of it
    // is searched then.
    if (result.Status == OpenStatus::NotRecognized && carve_->isChecked() &&
        entry.Info.VolumeNumber == 0) {
      QString again;
      if (auto whole = OpenForReading(entry.Info.DevicePath, this, again)) {
        TableText why;
        if (!entry.Info.RescueMap.empty()) {
          whole =
              ApplyRescueMap(std::move(whole), entry.Info.DevicePath, entry.Info.RescueMap, why);
        }
        if (whole) result = OpenPhysicalDisk(recovery_, std::move(whole), entry.Info.DevicePath);
      }
    }
    if (!result.Ok()) {
      UiMessage(this, UiText(result.MessageText()), MessageKind::Error);
      DisableNext();
      RefreshDriveTree();
      return;
    }
    // A saved scan names the map too, so that it is read the same way when opened again.
    recovery_.VolumeContext.MapPath = entry.Info.RescueMap;
  }
  source_.FileSystem = Text(entry.Info.FileSystemText);
  source_.SizeText = Text(entry.Info.SizeText);
  source_.DeletedOnly = deletedOnly;
  source_.Carve = carve_->isChecked();
  // This page ends; the scan's page runs in its place.
  ending_ = Ending::Scan;
  done(QDialog::Accepted);
}

void CDriveSelectDialog::OnLostPartitionSwitch() {
  if (showingLostPartitions_) {
    showingLostPartitions_ = false;
    FreeLostPartitions(recovery_.LostPartitionList);
    PostLoadDrives();
    lostSwitch_->setText(UiString(213));
    SetPanelText(UiString(162));
    return;
  }
  // The disk list and the search run in this page's place; a new page lists what they found.
  ending_ = Ending::SearchLostPartitions;
  done(QDialog::Accepted);
}

void CDriveSelectDialog::OnHelp() { ShowHelp(this, QString::fromLatin1(kHelpTopic)); }

void CDriveSelectDialog::keyPressEvent(QKeyEvent* event) {
  if (HelpKeyPressed(this, event, QString::fromLatin1(kHelpTopic))) return;
  QDialog::keyPressEvent(event);
}

void CDriveSelectDialog::mousePressEvent(QMouseEvent* event) {
  // The page has no caption of its own to hold: anywhere on its face drags it.
  if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
  // The window system does the move where it can, and dragging_ then stays false. Otherwise the
  // page moves itself by a fixed offset: with the frame at (100, 50) and a press at (130, 70) the
  // offset is (30, 20), so a pointer at (200, 100) puts the frame at (170, 80).
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
  dragging_ = true;
  dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CDriveSelectDialog::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && (event->buttons() & Qt::LeftButton)) {
    move(event->globalPosition().toPoint() - dragOffset_);
  } else {
    QDialog::mouseMoveEvent(event);
  }
}

void CDriveSelectDialog::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QDialog::mouseReleaseEvent(event);
}

}  // namespace velmora::ui
