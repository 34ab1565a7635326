// The bytes the hex preview shows: one process-wide buffer, sized once per item, filled by the
// content readers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// Items above this size are not previewed.
inline constexpr std::uint64_t kPreviewLimit = 0x1E00000;  // 30 MiB

// The buffer's size is its capacity: the readers never grow it. Empty when no preview is open.
extern std::vector<std::uint8_t> PreviewBuffer;
// Bytes filled so far, from the start of PreviewBuffer.
extern std::uint64_t PreviewLength;

// Allocates a zeroed buffer of `bytes`, replacing any earlier one; false (buffer empty) when the
// memory is not there.
bool AllocatePreview(std::uint64_t bytes);

// Appends `bytes` at PreviewLength, cut so that PreviewLength stays within both `limit` and the
// buffer; returns how many bytes were taken.
std::uint64_t AppendPreview(std::span<const std::uint8_t> bytes, std::uint64_t limit);

// Releases the buffer and sets PreviewLength to 0.
void FreePreview();

}  // namespace velmora
