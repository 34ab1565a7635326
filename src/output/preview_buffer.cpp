/*
 * Allocates and releases the hex preview's buffer and appends reader output to it; AllocatePreview
 * must come before Write, which otherwise finds no room.
 */
#include "output/preview_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace velmora {

bool PreviewData::AllocatePreview(std::uint64_t bytes) {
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

void PreviewData::FreePreview() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(PreviewBuffer);
  PreviewLength = 0;
}

std::span<const std::uint8_t> PreviewData::Filled() const {
  return {PreviewBuffer.data(), std::min<std::size_t>(PreviewBuffer.size(), PreviewLength)};
}

bool PreviewSink::Write(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t>& buffer = preview_.PreviewBuffer;
  std::uint64_t& length = preview_.PreviewLength;
  const std::uint64_t end = std::min({limit_, std::uint64_t{buffer.size()}, kPreviewLimit});
  // With a limit of 10000 and 8192 bytes filled, room is 1808: a 4096-byte write stores that much
  // and returns false.
  const std::uint64_t room = end - std::min(end, length);
  const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), room);
  if (n > 0) std::memcpy(buffer.data() + length, bytes.data(), n);
  length += n;
  return n == bytes.size();
}

}  // namespace velmora
