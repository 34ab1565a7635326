// A private temporary copy of one item's content, for the picture preview: a folder made with
// mkdtemp under $TMPDIR (or /tmp), the file created there by CreateUniqueOutput and written by
// the content reader. The file and the folder go when the copy is destroyed or Remove()d.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

// Largest copy made: a picture claiming more is damaged or no picture worth decoding.
inline constexpr std::uint64_t kTemporaryCopyLimit = std::uint64_t{256} << 20;

enum class CopyRefusal {
  None,
  TooLarge,  // above kTemporaryCopyLimit
  NoRoom,    // above the free space of the temporary folder
};

// Whether a copy of `size` bytes is made where `freeBytes` are free.
CopyRefusal RefuseTemporaryCopy(std::uint64_t size, std::uint64_t freeBytes);

// The folder the copies are made in: $TMPDIR, or /tmp.
std::string TemporaryFolder();

class TemporaryCopy {
 public:
  // Null when the item is refused by its size (with the reason in `refused`) or the folder or
  // the file cannot be created. Content the reader could not get is not reported: the copy is
  // whatever was written (the decoder judges it).
  static std::unique_ptr<TemporaryCopy> Make(const VolumeState& volume, const RecoveredItem& item,
                                             CopyRefusal* refused = nullptr);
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
