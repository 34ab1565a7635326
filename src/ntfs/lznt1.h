// LZNT1, the compression of NTFS compressed attributes: deciding whether staged clusters hold an
// LZNT1 stream, and decoding one compression unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// Walks the chunk headers of `bytes`: true when the chain of chunks ends exactly on the last
// byte, or meets an end header (low 12 bits 0) inside the bytes. Nothing else is examined.
bool LooksLznt1(std::span<const std::uint8_t> bytes);

struct Lznt1Result {
  std::size_t Length = 0;       // bytes decoded into the output
  bool StoredOverflow = false;  // a stored chunk did not fit in what was left of the output
};

// Decodes the chunks of `bytes` into `output` (one compression unit), never writing past it nor
// reading past `bytes`; what lies past the input reads as zeros. Output bytes past the decoded
// Length are unspecified. A chunk that yields fewer than
// 4096 bytes is not padded: the next chunk's output follows directly.
Lznt1Result Lznt1Decode(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> output);

}  // namespace velmora
