/*
 * Supplies the folder list and the shared controls of the saving pages. The folder list keeps each
 * path as item data and reserves its last entry for choosing another folder; a choice by the user
 * or an added folder ends in FolderChanged, after which Folder() gives the new state. The page
 * edits the excluded types directly in the caller's settings, so additions and clearing take
 * effect at once, without waiting for the sheet's OK.
 */
#include "ui/saving_page.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "output/excluded_types.h"
#include "output/save_settings.h"
#include "platform/destination_folders.h"
#include "platform/same_device.h"
#include "ui/excluded_types_dialog.h"
#include "ui/ui_resources.h"

namespace velmora::ui {

namespace {
// Holds the bare path of an entry, whose visible text may be a formatted one.
constexpr int kFolderRole = Qt::UserRole;
}

QRect DialogRect(int x, int y, int width, int height) {
  // The layouts' dialog units, for the metrics of an 8-point dialog font.
  const auto cx = [](int v) { return v * 2; };
  // Multiplying first keeps the fraction until the end: 7 units give 105 / 8 = 13, while 15 / 8
  // taken first would give 7.
  const auto cy = [](int v) { return v * 15 / 8; };
  return {cx(x), cy(y), cx(width), cy(height)};
}

CFolderList::CFolderList(QWidget* parent, dev_t sourceDevice) : CWholeItemsComboBox(parent) {
  const QString home = QDir::homePath();
  if (!FolderOnDevice(home.toStdString(), sourceDevice)) {
    addItem(UiFormat(1301, home), home);
  }
  for (const DestinationFolder& folder : WritableMountPoints(sourceDevice)) {
    const QString path = QString::fromStdString(folder.Path);
    // A home folder that is a mount point of its own would otherwise be listed twice.
    if (path == home) continue;
    addItem(UiFormat(1302, path, QString::fromStdString(folder.Source)), path);
  }
  // This entry must stay last, because ChooseIndex() is count() - 1. It carries no path.
  addItem(UiString(1300));
  // With no folder to offer, index 0 is the choosing entry itself, and Folder() is empty.
  setCurrentIndex(0);
  // activated comes only from the user, and also when the current entry is picked again. So the
  // choosing entry works even while it is selected, and setCurrentIndex in this class does not
  // call back.
  connect(this, &QComboBox::activated, this, &CFolderList::OnActivated);
}

QString CFolderList::Folder() const {
  // With nothing selected (index -1) there is no item data, which gives an empty string too.
  return currentIndex() == ChooseIndex() ? QString() : currentData(kFolderRole).toString();
}

void CFolderList::AddFolder(const QString& path) {
  int at = findData(path, kFolderRole);
  if (at < 0) {
    // Inserting at the choosing entry's index pushes that entry on by one: with three entries the
    // new folder takes index 2 and the choosing entry moves to 3.
    at = ChooseIndex();
    insertItem(at, path, path);
  }
  setCurrentIndex(at);
  last_ = at;
  emit FolderChanged();
}

void CFolderList::OnActivated(int index) {
  if (index != ChooseIndex()) {
    last_ = index;
    emit FolderChanged();
    return;
  }
  QFileDialog dialog(this, UiString(1307),
                     Folder().isEmpty() ? QDir::homePath() : itemData(last_).toString());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    AddFolder(QDir::cleanPath(dialog.selectedFiles().first()));
    return;
  }
  // After a cancel the earlier folder is selected again. last_ reaches ChooseIndex() only when the
  // list has no folders (both are 0); then nothing is selected.
  setCurrentIndex(last_ < ChooseIndex() ? last_ : -1);
  // Folder() was empty while the choosing entry was selected, so listeners have to read it again
  // even if the old folder is back.
  emit FolderChanged();
}

CSavingPage::CSavingPage(QWidget* parent, SaveSettings& settings)
    : QWidget(parent), settings_(settings) {
  ignore_ = new QCheckBox(UiString(206), this);
  ignore_->setObjectName(QStringLiteral("ignoreTypes"));
  ignore_->setChecked(settings_.ExcludeTypes != 0);
  extension_ = new QLineEdit(this);
  extension_->setObjectName(QStringLiteral("extension"));
  add_ = new QPushButton(UiString(207), this);
  add_->setObjectName(QStringLiteral("addType"));
  auto* hint = new QLabel(UiString(252), this);
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The hint below the box is all that tells what to type into it.
  NameByLabel(hint, extension_);
  view_ = new QPushButton(UiString(209), this);
  view_->setObjectName(QStringLiteral("viewTypes"));
  clear_ = new QPushButton(UiString(212), this);
  clear_->setObjectName(QStringLiteral("clearTypes"));
  compress_ = new QCheckBox(UiString(181), this);
  compress_->setObjectName(QStringLiteral("compress"));
  compress_->setChecked(settings_.CompressOutput != 0);

  top_ = new QGridLayout;
  top_->setHorizontalSpacing(18);
  top_->setVerticalSpacing(4);
  // The extension box and its hint on the left, the three list buttons in a column beside them.
  auto* types = new QGridLayout;
  types->setHorizontalSpacing(24);
  types->setVerticalSpacing(6);
  types->addWidget(extension_, 0, 0);
  types->addWidget(add_, 0, 1);
  // The hint spans two rows, beside the View and Clear buttons.
  types->addWidget(hint, 1, 0, 2, 1);
  types->addWidget(view_, 1, 1);
  types->addWidget(clear_, 2, 1);
  types->setColumnStretch(0, 3);
  types->setColumnStretch(1, 2);
  types->setColumnStretch(2, 1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(12, 14, 12, 10);
  page->setSpacing(8);
  page->addLayout(top_);
  page->addSpacing(6);
  // Check boxes as wide as their texts: a click beside the text must not tick them.
  page->addWidget(ignore_, 0, Qt::AlignLeft);
  page->addLayout(types);
  page->addWidget(compress_, 0, Qt::AlignLeft);
  page->addStretch(1);
  // Push buttons in a dialog are auto-default, and one with the focus would take Enter from the
  // sheet's OK.
  for (QPushButton* button : {add_, view_, clear_}) button->setAutoDefault(false);
  connect(add_, &QPushButton::clicked, this, &CSavingPage::OnAdd);
  connect(view_, &QPushButton::clicked, this, &CSavingPage::OnView);
  connect(clear_, &QPushButton::clicked, this, &CSavingPage::OnClear);
  extension_->installEventFilter(this);
}

bool CSavingPage::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the box adds, as the button next to it does, and must not also confirm the sheet.
  if (watched == extension_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OnAdd();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CSavingPage::OnAdd() {
  QString text = extension_->text();
  // One dot only is removed, so "..doc" goes on to the check as ".doc".
  if (text.startsWith(QLatin1Char('.'))) text.remove(0, 1);  // ".doc" means doc
  const std::string extension = text.toStdString();
  std::forward_list<ExcludedType>& list = settings_.ExcludedTypeList;
  // A refusal is the number of the message to show; 0 accepts. The refused text stays, selected,
  // so that typing replaces it.
  if (const int refusal = ExtensionRefusal(extension, list); refusal != 0) {
    UiMessage(this, refusal, MessageKind::Error);
    extension_->setFocus();
    extension_->selectAll();
    return;
  }
  // A forward_list has no access to its tail, so the list is walked to its last node. Starting
  // from before_begin() makes the insertion work for an empty list too, and the types keep the
  // order they were added in.
  auto last = list.before_begin();
  for (auto it = list.begin(); it != list.end(); ++it) last = it;
  list.insert_after(last, {extension});
  extension_->clear();
  extension_->setFocus();
}

void CSavingPage::OnView() {
  CExcludedTypesDialog dialog(settings_.ExcludedTypeList, this);
  dialog.exec();
}

// Only the list is emptied; the ignore box keeps its state.
void CSavingPage::OnClear() { settings_.ExcludedTypeList.clear(); }

}  // namespace velmora::ui
