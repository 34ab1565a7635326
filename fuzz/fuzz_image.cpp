// A whole volume: a fixture image, cut to the part that holds its structures and files, with the
// input's bytes laid over it. The scan runs in both modes and every found item is read back.
// Input: one byte choosing the image (low three bits, modulo the number of images) and, when its
// upper five bits k are not 0, making sectors 16k to 16k + 3 unreadable; then patches, each a
// length byte (n + 1 bytes follow the offset), a 24-bit little-endian offset (taken modulo the
// image size) and the bytes.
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
  const char* FileSystem;  // as the system would report it
  std::size_t Limit;       // bytes kept: every structure and file of the image lies below
  std::unique_ptr<MemoryDevice> Device;
};

std::vector<Seed>& Seeds() {
  static std::vector<Seed> seeds = [] {
    std::vector<Seed> s;
    s.push_back({"sample.img", "FAT", 192 << 10, nullptr});
    s.push_back({"fat16.img", "FAT", 448 << 10, nullptr});
    s.push_back({"fat32.img", "FAT32", 1152 << 10, nullptr});
    s.push_back({"fat32_lost.img", "FAT32", 704 << 10, nullptr});
    s.push_back({"ntfs.img", "NTFS", 21 << 20, nullptr});
    s.push_back({"ntfs_compressed.img", "NTFS", 11 << 20, nullptr});
    s.push_back({"fat12.img", "FAT", 1440 << 10, nullptr});
    s.push_back({"fat16_root1024.img", "FAT", 1536 << 10, nullptr});
    for (Seed& seed : s) {
      std::vector<std::uint8_t> whole = fuzz::LoadFixture(seed.Name);
      std::vector<std::uint8_t> bytes(whole.begin(),
                                      whole.begin() + static_cast<std::ptrdiff_t>(seed.Limit));
      // Keep the NTFS backup boot sector where a volume of the cut size would have it.
      std::copy(whole.end() - 512, whole.end(), bytes.end() - 512);
      seed.Device = std::make_unique<MemoryDevice>(std::move(bytes));
    }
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
      recovery, std::make_unique<fuzz::BorrowedDevice>(*seed.Device, badFirst, badFirst ? 4 : 0),
      seed.Name, seed.FileSystem);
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
  Seed& seed = Seeds()[(data[0] & 7) % Seeds().size()];
  const std::uint64_t badFirst = std::uint64_t{data[0]} / 8 * 16;
  std::vector<std::uint8_t>& image = seed.Device->Bytes();

  std::vector<Patch> patches;
  for (std::size_t at = 1; at + 4 <= size;) {
    std::size_t length = std::size_t{data[at]} + 1;
    std::size_t offset = (std::size_t{data[at + 1]} | std::size_t{data[at + 2]} << 8 |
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

  // Put the image back for the next input, last patch first.
  for (auto it = patches.rbegin(); it != patches.rend(); ++it) {
    std::copy(it->Original.begin(), it->Original.end(),
              image.begin() + static_cast<std::ptrdiff_t>(it->Offset));
  }
  return 0;
}
