/*
 * Reduces a source to a few comparable values and converts digests to and from text.
 * IdentifySource copies the volume's facts from the partition record and hashes two ranges through
 * DigestRange, while DigestHex and ParseDigestHex are exact inverses.
 */
#include "saved_scan/source_identity.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// The bytes at `offset`, as much of `length` as the source holds, digested.
bool DigestRange(Device& device, std::uint64_t offset, std::uint64_t length, Sha256Digest& out) {
  const std::uint64_t size = device.Size();
  // Testing the offset first keeps size - offset from wrapping. A source of 1000 bytes asked for
  // 32768 from offset 0 digests 1000; an offset at or past the end digests none.
  const std::uint64_t available = offset < size ? std::min(length, size - offset) : 0;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(available));
  if (!bytes.empty() && !device.ReadAt(offset, bytes)) return false;
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  sha256_digest(&context, out.size(), out.data());
  return true;
}

// Upper-case digits give -1 as well, so each digest has just one accepted spelling.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool IdentifySource(Device& device, const PartitionRecord& partition, const std::string& path,
                    SourceIdentity& identity) {
  identity.Path = path;
  identity.Size = device.Size();
  identity.FileSystem = partition.FileSystem;
  identity.SerialNumber = partition.SerialNumber;
  // A failed first read skips the second, leaving `identity` partly filled; use it only after
  // true.
  return DigestRange(device, 0, kIdentitySectors * kSectorSize, identity.FirstSectors) &&
         DigestRange(device, partition.StartSector * kSectorSize, kSectorSize, identity.BootSector);
}

std::string DigestHex(const Sha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    // High half first: byte 0xA7 becomes "a7".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

bool ParseDigestHex(const std::string& text, Sha256Digest& digest) {
  // The exact length is checked first, which keeps both indexes below within the text.
  if (text.size() != digest.size() * 2) return false;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    // Checked before the halves are joined, as -1 would corrupt the byte. Bytes already parsed
    // stay in `digest` on failure.
    if (high < 0 || low < 0) return false;
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace velmora
