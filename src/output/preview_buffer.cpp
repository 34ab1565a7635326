/*
 * Holds the preview bytes and clips each append to the space left.
 */
#include "output/preview_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace velmora {

std::vector<std::uint8_t> PreviewBuffer;
std::uint64_t PreviewLength = 0;

bool AllocatePreview(std::uint64_t bytes) {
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

void FreePreview() {
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<std::uint8_t>().swap(PreviewBuffer);
  PreviewLength = 0;
}

bool PreviewSink::Write(std::span<const std::uint8_t> bytes) {
  const std::uint64_t end = std::min({limit_, std::uint64_t{PreviewBuffer.size()}, kPreviewLimit});
  // The inner min keeps the subtraction from wrapping: with end 100 and PreviewLength 90, room is
  // 10, so a 16-byte write copies 10 and returns false.
  const std::uint64_t room = end - std::min(end, PreviewLength);
  const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), room);
  if (n > 0) std::memcpy(PreviewBuffer.data() + PreviewLength, bytes.data(), n);
  PreviewLength += n;
  return n == bytes.size();
}

}  // namespace velmora
