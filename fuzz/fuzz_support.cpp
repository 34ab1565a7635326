/*
 * Unpacks the gzip seed images for the fuzz targets and reads back the files of a recovered tree,
 * trapping when a result breaks a size rule. ReadEveryItem gathers the files first, then sends
 * each one through the copy path into a sink that only counts, and through the preview path. The
 * trap turns a wrong length into a crash that the fuzzer can report.
 */
#include "fuzz_support.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "output/item_content.h"
#include "output/item_preview.h"
#include "output/preview_buffer.h"
#include "platform/output_file.h"
#include "scan/source_session.h"
#include "volume/recovered_item.h"
#include "volume/tree_totals.h"
#include "volume/tree_walk.h"
#include "volume/volume_context.h"

namespace velmora::fuzz {

namespace {

// Counts what it is given and keeps none of it.
class CountingSink final : public OutputSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    written += bytes.size();
    return true;
  }
  std::uint64_t written = 0;
};

}  // namespace

std::vector<std::uint8_t> LoadFixture(const std::string& name, std::size_t limit) {
  std::string path = std::string(VELMORA_FIXTURE_ARCHIVES) + "/" + name + ".gz";
  if (name == "sample.img") path = std::string(VELMORA_SAMPLE_ARCHIVE) + "/" + name + ".gz";
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::abort();
  }
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(1 << 20);
  while (bytes.size() < limit) {
    const int n = gzread(in, chunk.data(), static_cast<unsigned>(chunk.size()));
    // gzread gives 0 at the end and -1 on an error, so a damaged archive yields the bytes unpacked
    // up to there.
    if (n <= 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  gzclose(in);
  // The limit is tested only between chunks, so the last chunk can overshoot it by up to 1 MiB.
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

void ReadEveryItem(const Recovery& recovery, std::uint64_t maxBytes, std::uint64_t budget) {
  std::vector<const RecoveredItem*> files;
  WalkTree(recovery.Tree.RootItem, [&](const RecoveredItem* item, int) {
    if (!item->IsFolder() && item->Size <= maxBytes) files.push_back(item);
    return true;
  });
  const bool ntfs = recovery.VolumeContext.Partition.FileSystem == FS_NTFS;
  for (const RecoveredItem* item : files) {
    // Skips rather than stops, and keeps the subtraction from wrapping: with a budget of 100 and
    // sizes 60, 50 and 40, the first and third are read.
    if (item->Size > budget) continue;
    budget -= item->Size;
    CountingSink sink;
    const bool copied = CopyItemContent(recovery.VolumeContext, *item, sink);
    // A copy never delivers more than the item's size; on FAT it delivers all of it, zeros
    // where the disk cannot be read.
    if (sink.written > item->Size || (!ntfs && copied && sink.written != item->Size)) {
      __builtin_trap();
    }
    PreviewData preview;
    if (ReadItemForPreview(recovery.VolumeContext, *item, preview) &&
        preview.PreviewLength > item->Size) {
      __builtin_trap();
    }
  }
}

}  // namespace velmora::fuzz
