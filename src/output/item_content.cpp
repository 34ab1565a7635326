#include "output/item_content.h"

#include "carving/carved_item.h"
#include "exfat/exfat_content.h"
#include "fat/fat_content.h"
#include "ntfs/ntfs_content.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

namespace velmora {

namespace {

// Passes the hold gate between blocks and refuses the next block once the worker is stopped; the
// readers end at a refused write. The first block goes out unchecked: the item's own check came
// just before it, and a file of one block is then never cut short.
class WorkerGatedSink final : public OutputSink {
 public:
  WorkerGatedSink(WorkerPage& page, OutputSink& out) : page_(page), out_(out) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    if (started_ && page_.TestWorkerActive() == 0) {
      stopped_ = true;
      return false;
    }
    started_ = true;
    return out_.Write(bytes);
  }
  // A stopped worker gets no hole: the zeros then go to Write, which refuses them.
  bool Hole(std::uint64_t count) override {
    if (started_ && page_.TestWorkerActive() == 0) return false;
    if (!out_.Hole(count)) return false;
    started_ = true;
    return true;
  }
  bool Stopped() const { return stopped_; }

 private:
  WorkerPage& page_;
  OutputSink& out_;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace

bool CopyItemContent(const VolumeState& volume, const RecoveredItem& item, OutputSink& sink,
                     ContentGaps* gaps) {
  if (IsCarvedItem(item)) return CopyCarvedItem(volume, item, sink, gaps);
  switch (volume.Partition.FileSystem) {
    case FS_FAT12:
    case FS_FAT16:
    case FS_FAT32:
      return CopyFatItem(volume, item, sink, gaps);
    case FS_EXFAT:
      return CopyExfatItem(volume, item, sink, gaps);
    default:
      return CopyNtfsItem(volume, item, sink, gaps);
  }
}

ContentCopy CopyItemForWorker(const VolumeState& volume, WorkerPage& page,
                              const RecoveredItem& item, OutputSink& sink, ContentGaps* gaps) {
  WorkerGatedSink gated(page, sink);
  if (CopyItemContent(volume, item, gated, gaps)) return ContentCopy::Written;
  return gated.Stopped() ? ContentCopy::Stopped : ContentCopy::Failed;
}

}  // namespace velmora
