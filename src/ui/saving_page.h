// What the two pages of the saving options share: the destination folder list, the excluded
// file types with their checks, and "Compress Data".
#pragma once

#include <sys/types.h>

#include <QComboBox>
#include <QRect>
#include <QString>
#include <QWidget>

#include "output/save_settings.h"
#include "ui/page_chrome.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::ui {

// A rectangle given in the dialog units of the page layouts, in pixels.
QRect DialogRect(int x, int y, int width, int height);

// A drop-down list of destination folders: the user's home folder and the writable mounted file
// systems (none on `sourceDevice`), then "Choose folder...", which asks for any folder and adds it.
class CFolderList : public CWholeItemsComboBox {
  Q_OBJECT

 public:
  CFolderList(QWidget* parent, dev_t sourceDevice);

  // The folder chosen; empty when there is none.
  QString Folder() const;
  // Adds `path` before "Choose folder..." unless listed, and selects it.
  void AddFolder(const QString& path);

 signals:
  void FolderChanged();

 private:
  void OnActivated(int index);
  int ChooseIndex() const { return count() - 1; }

  int last_ = 0;
};

// The controls both pages have. The sheet keeps the two pages' check boxes alike, so that they
// share one choice each; the list itself is the ExcludedTypeList of the sheet's settings.
class CSavingPage : public QWidget {
  Q_OBJECT

 public:
  // `settings` (the sheet's) gives the boxes their first state and keeps the list; it must
  // outlive the page.
  CSavingPage(QWidget* parent, SaveSettings& settings);

  QCheckBox* IgnoreBox() const { return ignore_; }
  QCheckBox* CompressBox() const { return compress_; }
  QLineEdit* ExtensionEdit() const { return extension_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* ViewButton() const { return view_; }
  QPushButton* ClearButton() const { return clear_; }

 protected:
  // The page's own lists go here, above the shared controls.
  QGridLayout* TopRow() const { return top_; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnAdd();
  void OnView();
  void OnClear();

  SaveSettings& settings_;
  QGridLayout* top_ = nullptr;
  QCheckBox* ignore_ = nullptr;
  QLineEdit* extension_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* clear_ = nullptr;
  QCheckBox* compress_ = nullptr;
};

}  // namespace velmora::ui
