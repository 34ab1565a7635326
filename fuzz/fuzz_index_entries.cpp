// One $I30 index block as the search for lost names reads it: the INDX fix-ups, then every
// 8-byte step of its node, allocated part and slack, matched against a few nameless records.
// Input: the block (any size; the usual one is 4096 bytes).
#include <vector>

#include "fuzz_support.h"
#include "ntfs/index_names.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> block(data, data + size);
  static const std::vector<NamelessRecord> nameless = {
      {nullptr, 64, 2}, {nullptr, 65, 1}, {nullptr, 0x123456, 0xFFFF}};
  static const std::vector<std::pair<std::uint32_t, std::size_t>> byNumber = {
      {64, 0}, {65, 1}, {0x123456, 2}};
  std::vector<IndexName> names(nameless.size());
  // The node as the resident $INDEX_ROOT gives it (no fix-ups), then as an INDX block.
  CollectIndexNames(block, nameless, byNumber, names);
  if (ApplyIndexFixups(block) && block.size() > 0x18) {
    CollectIndexNames(std::span<const std::uint8_t>(block).subspan(0x18), nameless, byNumber,
                      names);
  }
  return 0;
}
