/*
 * Compares the start of a buffer with one signature after another and returns the format of the
 * first that fits, or nullopt when none does. BMP, ISO media and MP3 begin too loosely for a plain
 * comparison, so their helpers also test header fields for plausible values. No state outlives a
 * call.
 */
#include "formats/byte_reader.h"
#include "formats/content_check.h"
#include "formats/mpeg_audio_frame.h"

namespace velmora {

using namespace formats;

namespace {

bool LooksLikeBmp(Bytes b) {
  if (!Matches(b, 0, "BM") || !Has(b, 0, 18)) return false;
  const std::uint32_t header = Le32(b, 14);
  const bool knownHeader = header == 12 || header == 40 || header == 52 || header == 56 ||
                           header == 64 || header == 108 || header == 124;
  // The pixel offset at byte 10 has to clear the 14-byte file header and the info header, so it is
  // 54 or more for a 40-byte one, and it has to lie inside the stated file size.
  return knownHeader && Le32(b, 6) == 0 && Le32(b, 10) >= 14 + header && Le32(b, 2) > Le32(b, 10);
}

bool LooksLikeIsoMedia(Bytes b) {
  if (!Matches(b, 4, "ftyp")) return false;
  const std::uint32_t size = Be32(b, 0);
  // Sixteen bytes is the least that holds size, type, major brand and minor version at four bytes
  // each.
  return size >= 16 && size <= 4096 && IsFourCc(b, 8);
}

bool LooksLikeMp3(Bytes b) {
  if (Matches(b, 0, "ID3") && Has(b, 0, 10) && b[3] >= 2 && b[3] <= 4 && b[6] < 0x80 &&
      b[7] < 0x80 && b[8] < 0x80 && b[9] < 0x80)
    return true;
  const auto first = ReadMpegAudioFrame(b, 0);
  if (!first) return false;
  const auto second = ReadMpegAudioFrame(b, first->Length);
  return second && second->StreamBits == first->StreamBits;
}

}  // namespace

std::optional<ContentFormat> SniffContentFormat(Bytes b) {
  if (U8(b, 0) == 0xFF && U8(b, 1) == 0xD8 && U8(b, 2) == 0xFF) return ContentFormat::Jpeg;
  if (Matches(b, 0, "\x89PNG\r\n\x1A\n")) return ContentFormat::Png;
  if (Matches(b, 0, "%PDF-")) return ContentFormat::Pdf;
  if (Le32(b, 0) == 0x04034B50) return ContentFormat::Zip;
  if (Matches(b, 0, "GIF87a") || Matches(b, 0, "GIF89a")) return ContentFormat::Gif;
  if (LooksLikeBmp(b)) return ContentFormat::Bmp;
  if (Matches(b, 0, "RIFF") &&
      (Matches(b, 8, "WAVE") || Matches(b, 8, "AVI ") || Matches(b, 8, "WEBP")))
    return ContentFormat::Riff;
  if (LooksLikeIsoMedia(b)) return ContentFormat::IsoMedia;
  if ((Matches(b, 0, "II*") && U8(b, 3) == 0) ||
      (Matches(b, 0, "MM") && U8(b, 2) == 0 && U8(b, 3) == 42))
    return ContentFormat::Tiff;
  if (U8(b, 0) == 0x1F && U8(b, 1) == 0x8B && U8(b, 2) == 8) return ContentFormat::Gzip;
  // The explicit length keeps the final NUL in the comparison; a view built from the bare literal
  // would stop before it.
  if (Matches(b, 0, std::string_view("SQLite format 3\0", 16))) return ContentFormat::Sqlite;
  if (Matches(b, 0, "fLaC")) return ContentFormat::Flac;
  if (Matches(b, 0, "OggS") && U8(b, 4) == 0 && (U8(b, 5) & 0x02) != 0) return ContentFormat::Ogg;
  if (Matches(b, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return ContentFormat::CompoundFile;
  if (Matches(b, 0, "{\\rtf")) return ContentFormat::Rtf;
  if (Matches(b, 0, "7z\xBC\xAF\x27\x1C")) return ContentFormat::SevenZip;
  if (Matches(b, 0, std::string_view("Rar!\x1A\x07\x00", 7)) ||
      Matches(b, 0, std::string_view("Rar!\x1A\x07\x01\x00", 8)))
    return ContentFormat::Rar;
  // An untagged frame is marked by only eleven set bits, so this loosest test comes after the
  // fixed signatures.
  if (LooksLikeMp3(b)) return ContentFormat::Mp3;
  return std::nullopt;
}

}  // namespace velmora
