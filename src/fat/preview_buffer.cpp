/*
 * Holds the preview bytes in one global buffer that is allocated first and then filled front to
 * back by appends.
 */
#include "fat/preview_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace velmora {

std::vector<std::uint8_t> PreviewBuffer;
std::uint64_t PreviewLength = 0;

bool AllocatePreview(std::uint64_t bytes) {
  // Released before allocating, so the old and new buffers never take memory together.
  FreePreview();
  try {
    PreviewBuffer.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    FreePreview();
    return false;
  } catch (const std::length_error&) {
    FreePreview();
    return false;
  }
  return true;
}

std::uint64_t AppendPreview(std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  // With limit 10000, 8192 bytes filled and 4096 offered, 1808 are taken.
  const std::uint64_t end = std::min<std::uint64_t>(limit, PreviewBuffer.size());
  if (PreviewLength >= end) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), end - PreviewLength);
  if (n > 0) std::memcpy(PreviewBuffer.data() + PreviewLength, bytes.data(), n);
  PreviewLength += n;
  return n;
}

void FreePreview() {
  // Swapping gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(PreviewBuffer);
  PreviewLength = 0;
}

}  // namespace velmora
