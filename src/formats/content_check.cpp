#include "formats/content_check.h"

#include <array>
#include <cctype>
#include <string>

namespace velmora {

ContentCheck CheckContent(ContentFormat format, std::span<const std::uint8_t> bytes) {
  switch (format) {
    case ContentFormat::Jpeg:
      return CheckJpeg(bytes);
    case ContentFormat::Png:
      return CheckPng(bytes);
    case ContentFormat::Pdf:
      return CheckPdf(bytes);
    case ContentFormat::Zip:
      return CheckZip(bytes);
    case ContentFormat::Gif:
      return CheckGif(bytes);
    case ContentFormat::Bmp:
      return CheckBmp(bytes);
    case ContentFormat::Riff:
      return CheckRiff(bytes);
    case ContentFormat::IsoMedia:
      return CheckIsoMedia(bytes);
    case ContentFormat::Tiff:
      return CheckTiff(bytes);
    case ContentFormat::Gzip:
      return CheckGzip(bytes);
    case ContentFormat::Sqlite:
      return CheckSqlite(bytes);
    case ContentFormat::Text:
      return CheckText(bytes);
    case ContentFormat::Mp3:
      return CheckMp3(bytes);
    case ContentFormat::Flac:
      return CheckFlac(bytes);
    case ContentFormat::Ogg:
      return CheckOgg(bytes);
    case ContentFormat::Rtf:
      return CheckRtf(bytes);
    case ContentFormat::SevenZip:
      return CheckSevenZip(bytes);
    case ContentFormat::CompoundFile:
      return CheckCompoundFile(bytes);
    case ContentFormat::Rar:
      return CheckRar(bytes);
  }
  return ContentCheck::NotThisFormat();
}

std::string_view ContentFormatName(ContentFormat format) {
  switch (format) {
    case ContentFormat::Jpeg:
      return "JPEG";
    case ContentFormat::Png:
      return "PNG";
    case ContentFormat::Pdf:
      return "PDF";
    case ContentFormat::Zip:
      return "ZIP";
    case ContentFormat::Gif:
      return "GIF";
    case ContentFormat::Bmp:
      return "BMP";
    case ContentFormat::Riff:
      return "RIFF";
    case ContentFormat::IsoMedia:
      return "MP4";
    case ContentFormat::Tiff:
      return "TIFF";
    case ContentFormat::Gzip:
      return "GZIP";
    case ContentFormat::Sqlite:
      return "SQLite";
    case ContentFormat::Text:
      return "text";
    case ContentFormat::Mp3:
      return "MP3";
    case ContentFormat::Flac:
      return "FLAC";
    case ContentFormat::Ogg:
      return "Ogg";
    case ContentFormat::Rtf:
      return "RTF";
    case ContentFormat::SevenZip:
      return "7z";
    case ContentFormat::CompoundFile:
      return "OLE";
    case ContentFormat::Rar:
      return "RAR";
  }
  return {};
}

std::optional<ContentFormat> ContentFormatForName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || fileName.size() - dot > 8) return std::nullopt;
  std::string ext(fileName.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Entry {
    std::string_view Extension;
    ContentFormat Format;
  };
  static constexpr std::array kExtensions{
      Entry{"jpg", ContentFormat::Jpeg},
      Entry{"jpeg", ContentFormat::Jpeg},
      Entry{"jpe", ContentFormat::Jpeg},
      Entry{"jfif", ContentFormat::Jpeg},
      Entry{"png", ContentFormat::Png},
      Entry{"pdf", ContentFormat::Pdf},
      // ZIP and the formats built on it
      Entry{"zip", ContentFormat::Zip},
      Entry{"docx", ContentFormat::Zip},
      Entry{"docm", ContentFormat::Zip},
      Entry{"xlsx", ContentFormat::Zip},
      Entry{"xlsm", ContentFormat::Zip},
      Entry{"pptx", ContentFormat::Zip},
      Entry{"pptm", ContentFormat::Zip},
      Entry{"odt", ContentFormat::Zip},
      Entry{"ods", ContentFormat::Zip},
      Entry{"odp", ContentFormat::Zip},
      Entry{"odg", ContentFormat::Zip},
      Entry{"epub", ContentFormat::Zip},
      Entry{"jar", ContentFormat::Zip},
      Entry{"apk", ContentFormat::Zip},
      Entry{"gif", ContentFormat::Gif},
      Entry{"bmp", ContentFormat::Bmp},
      // RIFF
      Entry{"wav", ContentFormat::Riff},
      Entry{"avi", ContentFormat::Riff},
      Entry{"webp", ContentFormat::Riff},
      // ISO base media
      Entry{"mp4", ContentFormat::IsoMedia},
      Entry{"m4a", ContentFormat::IsoMedia},
      Entry{"m4v", ContentFormat::IsoMedia},
      Entry{"m4b", ContentFormat::IsoMedia},
      Entry{"mov", ContentFormat::IsoMedia},
      Entry{"3gp", ContentFormat::IsoMedia},
      Entry{"3g2", ContentFormat::IsoMedia},
      Entry{"heic", ContentFormat::IsoMedia},
      Entry{"heif", ContentFormat::IsoMedia},
      Entry{"avif", ContentFormat::IsoMedia},
      // TIFF and the camera raw formats built on it
      Entry{"tif", ContentFormat::Tiff},
      Entry{"tiff", ContentFormat::Tiff},
      Entry{"cr2", ContentFormat::Tiff},
      Entry{"nef", ContentFormat::Tiff},
      Entry{"nrw", ContentFormat::Tiff},
      Entry{"arw", ContentFormat::Tiff},
      Entry{"dng", ContentFormat::Tiff},
      Entry{"gz", ContentFormat::Gzip},
      Entry{"tgz", ContentFormat::Gzip},
      Entry{"sqlite", ContentFormat::Sqlite},
      Entry{"db", ContentFormat::Sqlite},
      Entry{"txt", ContentFormat::Text},
      Entry{"csv", ContentFormat::Text},
      Entry{"log", ContentFormat::Text},
      Entry{"md", ContentFormat::Text},
      Entry{"mp3", ContentFormat::Mp3},
      Entry{"flac", ContentFormat::Flac},
      Entry{"ogg", ContentFormat::Ogg},
      Entry{"oga", ContentFormat::Ogg},
      Entry{"ogv", ContentFormat::Ogg},
      Entry{"opus", ContentFormat::Ogg},
      // The old Office documents in a compound file
      Entry{"doc", ContentFormat::CompoundFile},
      Entry{"dot", ContentFormat::CompoundFile},
      Entry{"xls", ContentFormat::CompoundFile},
      Entry{"xlt", ContentFormat::CompoundFile},
      Entry{"ppt", ContentFormat::CompoundFile},
      Entry{"pps", ContentFormat::CompoundFile},
      Entry{"msg", ContentFormat::CompoundFile},
      Entry{"rtf", ContentFormat::Rtf},
      Entry{"7z", ContentFormat::SevenZip},
      Entry{"rar", ContentFormat::Rar},
  };
  for (const Entry& entry : kExtensions) {
    if (entry.Extension == ext) return entry.Format;
  }
  return std::nullopt;
}

}  // namespace velmora
