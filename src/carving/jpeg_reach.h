// How far a JPEG's entropy-coded data decodes: what tells a carve where a fragmented picture's
// first part ends, and whether a cluster found further on continues it.
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

struct JpegReach {
  // The headers were read and the decoding of the picture data began.
  bool Started = false;
  // Every scanline decoded and the end of image was met with no corrupt data on the way.
  bool Complete = false;
  // Where the decoder first found corrupt data or ran out of bytes, counted from the first
  // byte (it reads a little ahead, so the fault lies at or a few bytes before this); the size
  // of the bytes when Complete.
  std::uint64_t StopsAt = 0;
};

// Decodes `bytes` (at one eighth of the size: the entropy data is decoded whole all the same)
// up to the first fault.
JpegReach DecodeJpegReach(std::span<const std::uint8_t> bytes);

// Whether `bytes` may be entropy-coded JPEG data: every 0xFF is stuffed (followed by 0x00), a
// restart marker or the end of image, where the test stops. Noise and other files' bytes fail
// it within a few hundred bytes.
bool LooksLikeEntropyData(std::span<const std::uint8_t> bytes);

}  // namespace velmora
