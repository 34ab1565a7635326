#include <algorithm>

#include "formats/byte_reader.h"
#include "formats/content_check.h"
#include "formats/crc32.h"

namespace velmora {

using namespace formats;

// The signature header with its CRC, and the next header it points to, with its own CRC, at the
// end of the file: that header (plain or packed) is the archive's last part. The packed streams
// between the two are not unpacked.
ContentCheck CheckSevenZip(Bytes b) {
  static constexpr std::uint8_t kSignature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
  for (std::size_t i = 0; i < 6; ++i) {
    if (i >= b.size()) return i < 2 ? ContentCheck::NotThisFormat() : ContentCheck::DamagedAt(i);
    if (b[i] != kSignature[i])
      return i < 2 ? ContentCheck::NotThisFormat() : ContentCheck::DamagedAt(i);
  }
  if (!Has(b, 0, 32)) return ContentCheck::DamagedAt(b.size());
  if (b[6] != 0) return ContentCheck::DamagedAt(6);
  if (Crc32(b, 12, 20) != Le32(b, 8)) return ContentCheck::DamagedAt(8);
  const std::uint64_t offset = Le64(b, 12);
  const std::uint64_t size = Le64(b, 20);
  if (offset == 0 && size == 0) return ContentCheck::Valid(32);  // an empty archive
  if (size == 0) return ContentCheck::DamagedAt(20);
  if (offset > b.size() - 32 || size > b.size() - 32 - offset)
    return ContentCheck::DamagedAt(b.size());
  const std::uint64_t next = 32 + offset;
  // A plain header (1) or a packed one (0x17).
  if (b[next] != 0x01 && b[next] != 0x17) return ContentCheck::DamagedAt(next);
  if (Crc32(b, next, size) != Le32(b, 28)) return ContentCheck::DamagedAt(next);
  return ContentCheck::Valid(next + size);
}

}  // namespace velmora
