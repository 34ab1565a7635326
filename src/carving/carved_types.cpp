/*
 * Maps a checked format to the short name a carved file is filed under, and to the size limit for
 * reading it. Most formats have one fixed name; ZIP, RIFF, ISO media and compound files are
 * containers, so their bytes are searched for marks of the kind inside. A container with no known
 * mark falls back to a general name. The bytes must be those of the file alone, as the ZIP search
 * relies on where the file ends.
 */
#include "carving/carved_types.h"

#include <algorithm>
#include <string>

#include "formats/byte_reader.h"

namespace velmora {

using namespace formats;

namespace {

bool Contains(Bytes b, std::string_view text) {
  return std::search(b.begin(), b.end(), text.begin(), text.end(), [](std::uint8_t a, char c) {
           return a == static_cast<std::uint8_t>(c);
         }) != b.end();
}

// A ZIP's kind from its first entry: ODF and EPUB start with "mimetype" stored uncompressed,
// OOXML names its parts under word/, xl/ or ppt/.
std::string_view ZipTypeName(Bytes b) {
  const std::uint16_t nameLength = Le16(b, 26);
  const std::uint16_t extraLength = Le16(b, 28);
  if (Matches(b, 30, "mimetype") && nameLength == 8) {
    // The first entry's data follows its header, name and extra field: at 38 when the name is 8
    // bytes and there is no extra field. Only the start of the type is compared, so a text
    // template also counts as "odt".
    const std::uint64_t data = 30 + nameLength + extraLength;
    if (Matches(b, data, "application/vnd.oasis.opendocument.text")) return "odt";
    if (Matches(b, data, "application/vnd.oasis.opendocument.spreadsheet")) return "ods";
    if (Matches(b, data, "application/vnd.oasis.opendocument.presentation")) return "odp";
    if (Matches(b, data, "application/epub+zip")) return "epub";
    return "zip";
  }
  // OOXML part names sit in the central directory at the end, and in the local headers.
  const Bytes tail = b.size() > 65536 ? b.last(65536) : b;
  // Only the last 64 KiB are searched: in a file of 200000 bytes, a name that appears only before
  // offset 134464 is missed and the result is "zip".
  if (Contains(tail, "word/document.xml")) return "docx";
  if (Contains(tail, "xl/workbook.xml")) return "xlsx";
  if (Contains(tail, "ppt/presentation.xml")) return "pptx";
  if (Contains(tail, "META-INF/MANIFEST.MF")) return "jar";
  return "zip";
}

// The major brand is at offset 8, after the box size and "ftyp". Brands not listed, such as
// "isom", count as "mp4".
std::string_view IsoTypeName(Bytes b) {
  if (Matches(b, 8, "qt  ")) return "mov";
  if (Matches(b, 8, "3gp") || Matches(b, 8, "3g2")) return "3gp";
  if (Matches(b, 8, "heic") || Matches(b, 8, "heix") || Matches(b, 8, "mif1")) return "heic";
  if (Matches(b, 8, "M4A ")) return "m4a";
  return "mp4";
}

// A compound file's kind from the name of its main stream, in UTF-16 in its directory.
std::string_view CompoundTypeName(Bytes b) {
  const auto utf16 = [&](std::string_view name) {
    std::string wide;
    // ASCII in little-endian UTF-16 is each character followed by a zero byte, so "Book" is
    // searched for as 8 bytes.
    for (const char c : name) wide += c, wide += '\0';
    return Contains(b, wide);
  };
  if (utf16("WordDocument")) return "doc";
  // Both names are needed because the search is case-sensitive: "Workbook" does not contain
  // "Book". The order of the tests matters too, as a document that embeds a workbook can hold both
  // stream names and is then "doc".
  if (utf16("Workbook") || utf16("Book")) return "xls";
  if (utf16("PowerPoint Document")) return "ppt";
  return "ole";
}

}  // namespace

std::string_view CarvedTypeName(ContentFormat format, std::span<const std::uint8_t> file) {
  switch (format) {
    case ContentFormat::Jpeg:
      return "jpg";
    case ContentFormat::Png:
      return "png";
    case ContentFormat::Pdf:
      return "pdf";
    case ContentFormat::Zip:
      return ZipTypeName(file);
    case ContentFormat::Gif:
      return "gif";
    case ContentFormat::Bmp:
      return "bmp";
    case ContentFormat::Riff:
      // The form type follows the "RIFF" mark and the 4-byte size.
      if (Matches(file, 8, "WAVE")) return "wav";
      if (Matches(file, 8, "AVI ")) return "avi";
      if (Matches(file, 8, "WEBP")) return "webp";
      return "riff";
    case ContentFormat::IsoMedia:
      return IsoTypeName(file);
    case ContentFormat::Tiff:
      return "tif";
    case ContentFormat::Gzip:
      return "gz";
    case ContentFormat::Sqlite:
      return "sqlite";
    case ContentFormat::Text:
      return "txt";
    case ContentFormat::Mp3:
      return "mp3";
    case ContentFormat::Flac:
      return "flac";
    case ContentFormat::Ogg:
      return "ogg";
    case ContentFormat::Rtf:
      return "rtf";
    case ContentFormat::SevenZip:
      return "7z";
    case ContentFormat::CompoundFile:
      return CompoundTypeName(file);
    case ContentFormat::Rar:
      return "rar";
  }
  return "bin";
}

// The carver's window starts at 1 MiB and grows fourfold up to this limit, so 64 MiB is reached in
// the steps 1, 4, 16 and 64. A higher limit finds longer files but lets the window take that much
// more memory.
std::uint64_t CarveMaxBytes(ContentFormat format) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  switch (format) {
    case ContentFormat::Jpeg:
    case ContentFormat::Png:
    case ContentFormat::Gif:
    case ContentFormat::Bmp:
    case ContentFormat::Rtf:
      return 64 * kMiB;
    case ContentFormat::Mp3:
    case ContentFormat::Flac:
    case ContentFormat::Ogg:
      return 256 * kMiB;
    case ContentFormat::SevenZip:
    case ContentFormat::Rar:
      return 1024 * kMiB;
    case ContentFormat::CompoundFile:
      return 256 * kMiB;
    case ContentFormat::Pdf:
    case ContentFormat::Tiff:
    case ContentFormat::Gzip:
      return 256 * kMiB;
    case ContentFormat::Zip:
    case ContentFormat::Riff:
    case ContentFormat::IsoMedia:
    case ContentFormat::Sqlite:
      return 1024 * kMiB;
    case ContentFormat::Text:
      // Text takes the 16 MiB below. With no default case, compilers can warn when a new format is
      // not handled here.
      break;
  }
  return 16 * kMiB;
}

}  // namespace velmora
