// The bytes the hex preview shows: one buffer per preview, sized once per item, and the sink the
// content readers fill it through.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/output_file.h"

namespace velmora {

// Items above this size are not previewed.
inline constexpr std::uint64_t kPreviewLimit = 0x1E00000;  // 30 MiB

// Owned by the preview that shows it: made when the preview starts, filled on the UI thread,
// freed with the preview.
struct PreviewData {
  // The buffer's size is its capacity: the readers never grow it. Empty when nothing is read.
  std::vector<std::uint8_t> PreviewBuffer;
  // Bytes filled so far, from the start of PreviewBuffer.
  std::uint64_t PreviewLength = 0;

  // Allocates a zeroed buffer of `bytes`, replacing any earlier one; false (buffer empty) when
  // the memory is not there.
  bool AllocatePreview(std::uint64_t bytes);
  // Releases the buffer and sets PreviewLength to 0.
  void FreePreview();
  // The bytes filled so far.
  std::span<const std::uint8_t> Filled() const;
};

// Appends to the preview's PreviewBuffer at PreviewLength, never past `limit` (the item's size),
// the buffer or kPreviewLimit. A write that does not fit whole takes what fits and returns false,
// which ends the read.
class PreviewSink final : public OutputSink {
 public:
  PreviewSink(PreviewData& preview, std::uint64_t limit) : preview_(preview), limit_(limit) {}
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool IsPreview() const override { return true; }

 private:
  PreviewData& preview_;
  std::uint64_t limit_;
};

}  // namespace velmora
