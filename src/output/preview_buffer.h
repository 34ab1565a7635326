// The bytes the hex preview shows: one process-wide buffer, sized once per item, and the sink
// the content readers fill it through.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/output_file.h"

namespace velmora {

// Items above this size are not previewed.
inline constexpr std::uint64_t kPreviewLimit = 0x1E00000;  // 30 MiB

// The buffer's size is its capacity: the readers never grow it. Empty when no preview is open.
// Owned by the preview: filled on the UI thread, freed when the preview closes.
extern std::vector<std::uint8_t> PreviewBuffer;
// Bytes filled so far, from the start of PreviewBuffer.
extern std::uint64_t PreviewLength;

// Allocates a zeroed buffer of `bytes`, replacing any earlier one; false (buffer empty) when the
// memory is not there.
bool AllocatePreview(std::uint64_t bytes);

// Releases the buffer and sets PreviewLength to 0.
void FreePreview();

// Appends to PreviewBuffer at PreviewLength, never past `limit` (the item's size), the buffer
// or kPreviewLimit. A write that does not fit whole takes what fits and returns false, which
// ends the read.
class PreviewSink final : public OutputSink {
 public:
  explicit PreviewSink(std::uint64_t limit) : limit_(limit) {}
  bool Write(std::span<const std::uint8_t> bytes) override;
  bool IsPreview() const override { return true; }

 private:
  std::uint64_t limit_;
};

}  // namespace velmora
