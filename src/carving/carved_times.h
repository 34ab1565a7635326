// The times a carved file's own bytes hold, as FILETIME values (0: none).
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// A JPEG's (or TIFF's) EXIF DateTimeOriginal, read as UTC: cameras keep no zone.
std::uint64_t ExifOriginalTime(std::span<const std::uint8_t> file, bool tiff);

// The newest modification time of a ZIP's entries (their local headers, in file order).
std::uint64_t NewestZipEntryTime(std::span<const std::uint8_t> file);

}  // namespace velmora
