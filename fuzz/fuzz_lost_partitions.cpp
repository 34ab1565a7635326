// The lost-partition sweep's reading of a probed sector: every probe role on one boot sector at
// a chosen sector number, then a whole sweep of a small disk holding that sector in several
// probe places. Input: heads (1 byte), the sector number (8 bytes, little-endian), the sector.
#include <array>
#include <cstring>
#include <map>
#include <memory>

#include "fuzz_support.h"
#include "partitions/found_volume.h"
#include "partitions/lost_partition_list.h"
#include "partitions/lost_partition_search.h"
#include "scan/source_session.h"
#include "volume/volume_context.h"
#include "worker/worker_page.h"

using namespace velmora;

namespace {

constexpr std::size_t kHeader = 9;

// Zeros, with the input's sector at a few places.
class PlacedSectorDisk final : public Device {
 public:
  PlacedSectorDisk(std::uint64_t sectors, const std::array<std::uint8_t, 512>& sector,
                   std::initializer_list<std::uint64_t> at)
      : size_(sectors * kSectorSize), sector_(sector) {
    for (const std::uint64_t s : at) places_[s % sectors] = true;
  }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    if (offset >= size_) return false;
    for (const auto& [s, unused] : places_) {
      const std::uint64_t at = s * kSectorSize;
      if (at >= offset && at + kSectorSize <= offset + buffer.size()) {
        std::memcpy(buffer.data() + (at - offset), sector_.data(), kSectorSize);
      }
    }
    return true;
  }
  std::uint64_t Size() const override { return size_; }

 private:
  std::uint64_t size_;
  std::array<std::uint8_t, 512> sector_;
  std::map<std::uint64_t, bool> places_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::uint32_t heads = data[0];
  std::uint64_t c = 0;
  for (int i = 0; i < 8; ++i) c |= std::uint64_t{data[1 + i]} << (8 * i);
  std::array<std::uint8_t, 512> sector{};
  std::memcpy(sector.data(), data + kHeader, std::min(size - kHeader, sector.size()));

  for (int role = 0; role <= static_cast<int>(ProbeRole::AlignedNtfsBackup); ++role) {
    const Probe probe{c, static_cast<ProbeRole>(role)};
    const auto found = FoundVolume(BootSector(sector), probe);
    if (!found) continue;
    // A volume never begins after the sector that revealed it, nor before sector 0.
    if (found->StartSector > c || found->TotalSectors == 0) __builtin_trap();
    PartitionRecord known = *found;
    if (!IsDuplicateVolume(*found, known)) __builtin_trap();
  }

  Recovery recovery;
  const std::uint64_t sectors = 8192 + c % 65536;
  OpenPhysicalDisk(recovery,
                   std::make_unique<PlacedSectorDisk>(sectors, sector,
                                                      std::initializer_list<std::uint64_t>{
                                                          63, 69, 2047, 2048, 2054, 4095, 6143, c}),
                   "fuzz");
  SilentPage page;
  page.WorkerActive = 1;
  SearchLostPartitions(recovery.VolumeContext, recovery.LostPartitionList, page, heads);
  page.WorkerActive = 0;
  for (const PartitionRecord& p : recovery.LostPartitionList) {
    if (p.FileSystem == FS_NONE || p.TotalSectors == 0) __builtin_trap();
  }
  return 0;
}
