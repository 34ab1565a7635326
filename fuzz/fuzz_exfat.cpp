// exFAT volumes: a fixture image with the input's bytes laid over its boot regions, FAT,
// allocation bitmap and entry sets. Recognition (main region, checksum, backup region), the
// scan in both modes and the reading of every item run on the result.
// Input: one byte choosing the image (bit 0) and, when its upper bits k are not 0, making
// sectors 64k to 64k + 63 unreadable; then patches, each a length byte (n + 1 bytes follow the
// offset), a 24-bit little-endian offset (taken modulo the image size) and the bytes.
#include <algorithm>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "scan/scan_job.h"
#include "scan/source_session.h"
#include "worker/worker_page.h"

using namespace velmora;

namespace {

struct Seed {
  const char* Name;
  std::unique_ptr<MemoryDevice> Device;
};

std::vector<Seed>& Seeds() {
  static std::vector<Seed> seeds = [] {
    std::vector<Seed> s;
    s.push_back({"exfat.img", nullptr});
    s.push_back({"exfat_4k.img", nullptr});
    for (Seed& seed : s) seed.Device = std::make_unique<MemoryDevice>(fuzz::LoadFixture(seed.Name));
    return s;
  }();
  return seeds;
}

struct Patch {
  std::size_t Offset;
  std::vector<std::uint8_t> Original;
};

void ScanAndRead(Seed& seed, std::uint64_t badFirst, bool deletedOnly) {
  Recovery recovery;
  const OpenResult opened = OpenLogicalDriveAs(
      recovery, std::make_unique<fuzz::BorrowedDevice>(*seed.Device, badFirst, badFirst ? 64 : 0),
      seed.Name, "exFAT");
  if (!opened.Ok()) return;
  SilentPage page;
  page.WorkerActive = 1;
  ScanJob(recovery, deletedOnly ? 1 : 0, page);
  fuzz::ReadEveryItem(recovery, 1 << 20, 3 << 20);
  page.WorkerActive = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Seeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Seed& seed = Seeds()[data[0] & 1];
  const std::uint64_t badFirst = std::uint64_t{data[0]} / 2 * 64;
  std::vector<std::uint8_t>& image = seed.Device->Bytes();

  std::vector<Patch> patches;
  for (std::size_t at = 1; at + 4 <= size;) {
    std::size_t length = std::size_t{data[at]} + 1;
    const std::size_t offset = (std::size_t{data[at + 1]} | std::size_t{data[at + 2]} << 8 |
                                std::size_t{data[at + 3]} << 16) %
                               image.size();
    at += 4;
    length = std::min({length, size - at, image.size() - offset});
    Patch& patch = patches.emplace_back();
    patch.Offset = offset;
    patch.Original.assign(image.begin() + static_cast<std::ptrdiff_t>(offset),
                          image.begin() + static_cast<std::ptrdiff_t>(offset + length));
    std::copy(data + at, data + at + length, image.begin() + static_cast<std::ptrdiff_t>(offset));
    at += length;
  }

  ScanAndRead(seed, badFirst, true);
  ScanAndRead(seed, badFirst, false);

  for (auto it = patches.rbegin(); it != patches.rend(); ++it) {
    std::copy(it->Original.begin(), it->Original.end(),
              image.begin() + static_cast<std::ptrdiff_t>(it->Offset));
  }
  return 0;
}
