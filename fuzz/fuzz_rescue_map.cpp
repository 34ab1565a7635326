// The ddrescue map parser on any text, and the source read through what it accepts: reads must
// fail exactly where the map leaves bytes unrescued.
#include <string_view>
#include <vector>

#include "images/rescue_map.h"
#include "platform/device.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TableText error;
  const auto map = ParseRescueMap(text, "fuzz.map", error);
  if (!map) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::uint64_t end = 0;
  for (const RescueBlock& block : map->Blocks) {
    if (block.Size == 0 || (end != 0 && block.Position != end)) __builtin_trap();
    end = block.Position + block.Size;
  }
  RescueMapDevice device(std::make_unique<MemoryDevice>(std::vector<std::uint8_t>(4096)), *map);
  std::vector<std::uint8_t> buffer(512);
  for (const RescueBlock& block : map->Blocks) {
    const bool inside = block.Position + buffer.size() <= block.Position + block.Size &&
                        block.Position + buffer.size() <= 4096;
    if (!inside) continue;
    // A read wholly inside one block works exactly when the block was rescued.
    if (device.ReadAt(block.Position, buffer) != (block.Status == '+')) __builtin_trap();
  }
  return 0;
}
