// The saving options' page for a burn to CD/DVD through a cache folder.
#pragma once

#include <sys/stat.h>

#include <QStringList>
#include <optional>

#include "ui/saving_page.h"

namespace velmora::ui {

class CBurnPage : public CSavingPage {
  Q_OBJECT

 public:
  CBurnPage(QWidget* parent, dev_t sourceDevice, SaveSettings& settings);

  QComboBox* RecorderList() const { return recorders_; }
  CFolderList* CacheList() const { return cache_; }
  // The address of the recorder chosen; empty when there is none.
  QString Recorder() const;
  // The source being recovered from, which no image file may be.
  void SetSource(const struct stat& source) { source_ = source; }
  // Chooses the image file at `path` as the recorder; false (after telling the user why) when
  // it is the source or an existing file that is no ISO image.
  bool ChooseImageFile(const QString& path);

 signals:
  void RecordersListed();

 protected:
  // The recorder scan takes a moment: it runs when the page is first shown, not for every save.
  void showEvent(QShowEvent* event) override;

 private:
  void ListRecorderDevices();
  // The last entry, "Image file...", asks for an ISO image to write instead of a disc.
  int ImageFileIndex() const;
  void OnRecorderActivated(int index);

  std::optional<struct stat> source_;
  bool listed_ = false;
  int last_ = 0;
  QComboBox* recorders_ = nullptr;
  CFolderList* cache_ = nullptr;
};

}  // namespace velmora::ui
