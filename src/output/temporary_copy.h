// A private temporary copy of one item's content, for the picture preview: a folder made with
// mkdtemp under $TMPDIR (or /tmp), the file created there by CreateUniqueOutput and written by
// the content reader. The file and the folder go when the copy is destroyed or Remove()d.
#pragma once

#include <memory>
#include <string>

#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

class TemporaryCopy {
 public:
  // Null when the folder or the file cannot be created. Content the reader could not get is
  // not reported: the copy is whatever was written (the decoder judges it).
  static std::unique_ptr<TemporaryCopy> Make(const VolumeState& volume, const RecoveredItem& item);
  ~TemporaryCopy();
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  // Full path of the copy.
  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_; }
  // Deletes the file and the folder now; idempotent.
  void Remove();

 private:
  TemporaryCopy(std::string folder, std::string path)
      : folder_(std::move(folder)), path_(std::move(path)) {}
  std::string folder_;
  std::string path_;
};

}  // namespace velmora
