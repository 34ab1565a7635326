#include <cstdlib>

#include "formats/byte_reader.h"
#include "formats/content_check.h"

namespace velmora {

using namespace formats;

ContentCheck CheckBmp(Bytes b) {
  if (!Matches(b, 0, "BM")) return ContentCheck::NotThisFormat();
  if (!Has(b, 0, 30)) return ContentCheck::DamagedAt(b.size());
  const std::uint32_t fileSize = Le32(b, 2);
  const std::uint32_t pixelOffset = Le32(b, 10);
  const std::uint32_t headerSize = Le32(b, 14);
  if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
      headerSize != 64 && headerSize != 108 && headerSize != 124)
    return ContentCheck::NotThisFormat();
  if (fileSize < 14 + headerSize) return ContentCheck::DamagedAt(2);
  if (pixelOffset < 14 + headerSize || pixelOffset > fileSize) return ContentCheck::DamagedAt(10);
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bits = 0;
  std::uint32_t compression = 0;
  if (headerSize == 12) {
    width = Le16(b, 18);
    height = Le16(b, 20);
    planes = Le16(b, 22);
    bits = Le16(b, 24);
  } else {
    width = static_cast<std::uint64_t>(
        std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(Le32(b, 18)))));
    height = static_cast<std::uint64_t>(
        std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(Le32(b, 22)))));
    planes = Le16(b, 26);
    bits = Le16(b, 28);
    compression = Le32(b, 30);
  }
  if (planes != 1) return ContentCheck::DamagedAt(headerSize == 12 ? 22 : 26);
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return ContentCheck::DamagedAt(headerSize == 12 ? 24 : 28);
  if (width == 0 || height == 0 || width > 0x100000 || height > 0x100000)
    return ContentCheck::DamagedAt(18);
  // Uncompressed rows are padded to four bytes; they must fit between the pixel offset and the end.
  if (compression == 0) {
    const std::uint64_t row = (width * bits + 31) / 32 * 4;
    if (row * height > fileSize - pixelOffset) return ContentCheck::DamagedAt(2);
  }
  if (!Has(b, 0, fileSize)) return ContentCheck::DamagedAt(b.size());
  return ContentCheck::Valid(fileSize);
}

}  // namespace velmora
