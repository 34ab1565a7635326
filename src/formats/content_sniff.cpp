#include "formats/content_sniff.h"

#include "formats/byte_reader.h"

namespace velmora {

using namespace formats;

std::optional<ContentFormat> SniffContentFormat(std::span<const std::uint8_t> head) {
  if (!Has(head, 0, 4)) return std::nullopt;
  const std::uint32_t first = Be32(head, 0);
  // A start of image followed by a marker.
  if ((first & 0xFFFFFF00u) == 0xFFD8FF00u && (first & 0xFF) >= 0xC0) return ContentFormat::Jpeg;
  if (Matches(head, 0, "\x89PNG\r\n\x1a\n")) return ContentFormat::Png;
  if (Matches(head, 0, "%PDF-")) return ContentFormat::Pdf;
  if (first == 0x504B0304u) return ContentFormat::Zip;
  if (Matches(head, 0, "GIF87a") || Matches(head, 0, "GIF89a")) return ContentFormat::Gif;
  if (Matches(head, 0, "RIFF") && IsFourCc(head, 8)) return ContentFormat::Riff;
  if (Matches(head, 4, "ftyp") && IsFourCc(head, 8)) return ContentFormat::IsoMedia;
  if (Matches(head, 0, std::string_view("II*\0", 4)) ||
      Matches(head, 0, std::string_view("MM\0*", 4)))
    return ContentFormat::Tiff;
  if (first >> 8 == 0x1F8B08u) return ContentFormat::Gzip;
  if (Matches(head, 0, std::string_view("SQLite format 3\0", 16))) return ContentFormat::Sqlite;
  // "BM", a file size and four reserved zero bytes: two letters alone would match too often.
  if (Matches(head, 0, "BM") && Has(head, 0, 14) && Le32(head, 6) == 0 && Le32(head, 2) >= 26)
    return ContentFormat::Bmp;
  return std::nullopt;
}

}  // namespace velmora
