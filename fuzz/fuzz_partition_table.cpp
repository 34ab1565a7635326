// The MBR and GPT readers on a sparse disk: the input places sectors, every other one reads as
// zeros. Input: the disk's size in sectors (4 bytes, little-endian), then records of a sector
// number (4 bytes) and that sector's 512 bytes; later records win.
#include <array>
#include <cstring>
#include <map>

#include "images/disk_volumes.h"
#include "images/partition_table.h"
#include "platform/device.h"

using namespace velmora;

namespace {

constexpr std::size_t kRecord = 4 + 512;

std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class SparseDisk final : public Device {
 public:
  explicit SparseDisk(std::uint64_t sectors) : sectors_(sectors) {}
  void Place(std::uint64_t sector, const std::uint8_t* bytes) {
    std::memcpy(placed_[sector % sectors_].data(), bytes, 512);
  }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= sectors_ * 512) return false;
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    const std::uint64_t end = offset + buffer.size();
    for (auto it = placed_.lower_bound(offset / 512); it != placed_.end() && it->first * 512 < end;
         ++it) {
      const std::uint64_t at = it->first * 512;
      const std::uint64_t from = std::max(at, offset);
      const std::uint64_t to = std::min(at + 512, end);
      std::memcpy(buffer.data() + (from - offset), it->second.data() + (from - at), to - from);
    }
    return true;
  }
  std::uint64_t Size() const override { return sectors_ * 512; }

 private:
  std::uint64_t sectors_;
  std::map<std::uint64_t, std::array<std::uint8_t, 512>> placed_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint64_t sectors = 1 + Read32(data) % (1u << 24);
  SparseDisk disk(sectors);
  for (std::size_t at = 4; at + kRecord <= size; at += kRecord) {
    disk.Place(Read32(data + at), data + at + 4);
  }
  PartitionTable table;
  const std::vector<DiskVolume> volumes = ListDiskVolumes(disk, &table);
  if (volumes.size() != table.Entries.size()) __builtin_trap();
  for (const TableEntry& e : table.Entries) {
    // Every entry lies on the disk: it starts there and was cut at its end.
    if (e.TotalSectors == 0 || e.StartSector >= sectors || e.TotalSectors > sectors - e.StartSector)
      __builtin_trap();
  }
  if (table.Kind == TableKind::None && !table.Entries.empty()) __builtin_trap();
  return 0;
}
