// Checks of a file's content by its format. Each check walks the format's own structure over
// the bytes it is given, trusting no length or offset in them, and tells whether the file holds
// together, where it stops holding, or that the bytes are not of that format at all. The bytes
// may run past the file's end (a carved file within free space): a valid file's End says where
// the structure ends, counted from the first byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmora {

enum class ContentVerdict { Valid, Damaged, NotThisFormat };

struct ContentCheck {
  ContentVerdict Verdict = ContentVerdict::NotThisFormat;
  // Valid: the end of the file; Damaged: the first byte at which the structure fails.
  std::uint64_t Offset = 0;

  static ContentCheck Valid(std::uint64_t end) { return {ContentVerdict::Valid, end}; }
  static ContentCheck DamagedAt(std::uint64_t at) { return {ContentVerdict::Damaged, at}; }
  static ContentCheck NotThisFormat() { return {}; }
  bool operator==(const ContentCheck&) const = default;
};

enum class ContentFormat {
  Jpeg,
  Png,
  Pdf,
  Zip,
  Gif,
  Bmp,
  Riff,
  IsoMedia,
  Tiff,
  Gzip,
  Sqlite,
  Text,
  Mp3,
  Flac,
  Ogg,
  Rtf,
  SevenZip,
  CompoundFile,  // the old Office documents (DOC, XLS, PPT) and others built on it
  Rar,
};

// The last of the formats, for loops over all of them.
inline constexpr ContentFormat kLastContentFormat = ContentFormat::Rar;

ContentCheck CheckJpeg(std::span<const std::uint8_t> bytes);
ContentCheck CheckPng(std::span<const std::uint8_t> bytes);
ContentCheck CheckPdf(std::span<const std::uint8_t> bytes);
ContentCheck CheckZip(std::span<const std::uint8_t> bytes);
ContentCheck CheckGif(std::span<const std::uint8_t> bytes);
ContentCheck CheckBmp(std::span<const std::uint8_t> bytes);
ContentCheck CheckRiff(std::span<const std::uint8_t> bytes);
ContentCheck CheckIsoMedia(std::span<const std::uint8_t> bytes);
ContentCheck CheckTiff(std::span<const std::uint8_t> bytes);
ContentCheck CheckGzip(std::span<const std::uint8_t> bytes);
ContentCheck CheckSqlite(std::span<const std::uint8_t> bytes);
ContentCheck CheckText(std::span<const std::uint8_t> bytes);
ContentCheck CheckMp3(std::span<const std::uint8_t> bytes);
ContentCheck CheckFlac(std::span<const std::uint8_t> bytes);
ContentCheck CheckOgg(std::span<const std::uint8_t> bytes);
ContentCheck CheckRtf(std::span<const std::uint8_t> bytes);
ContentCheck CheckSevenZip(std::span<const std::uint8_t> bytes);
ContentCheck CheckCompoundFile(std::span<const std::uint8_t> bytes);
ContentCheck CheckRar(std::span<const std::uint8_t> bytes);

ContentCheck CheckContent(ContentFormat format, std::span<const std::uint8_t> bytes);

// The short name shown with a verdict ("JPEG", "ZIP").
std::string_view ContentFormatName(ContentFormat format);

// The format a file name's extension promises, if one is checked ("photo.JPG" -> JPEG).
std::optional<ContentFormat> ContentFormatForName(std::string_view fileName);

// The format whose signature the first bytes carry, for finding files by their content. Text
// has no signature and is never the answer; an MP3 without an ID3 tag needs two frame headers in
// a row.
std::optional<ContentFormat> SniffContentFormat(std::span<const std::uint8_t> bytes);

}  // namespace velmora
