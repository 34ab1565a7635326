// LZNT1: the chunk-chain check and the decoder on staged unit bytes. The first input byte picks
// the output's capacity (0: one whole 64 KiB unit, else a small one, to meet its edge).
#include <vector>

#include "ntfs/lznt1.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> staged(data + 1, size - 1);
  const std::size_t capacity = data[0] == 0 ? 65536 : std::size_t{data[0]} * 37;
  static std::vector<std::uint8_t> output;
  output.assign(capacity, 0);
  LooksLznt1(staged);
  const Lznt1Result r = Lznt1Decode(staged, output);
  if (r.Length > capacity) __builtin_trap();
  return 0;
}
