// GNU ddrescue's map file of a rescued image, and the image read through it: what the map does
// not mark as rescued ('+') reads as an unreadable sector does on a failing device.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "presentation/table_text.h"

namespace velmora {

struct RescueBlock {
  std::uint64_t Position = 0;
  std::uint64_t Size = 0;
  char Status =
      '?';  // '?' non-tried, '*' non-trimmed, '/' non-scraped, '-' bad sector, '+' rescued
};

struct RescueMap {
  std::uint64_t CurrentPosition = 0;
  char CurrentStatus = '?';
  std::vector<RescueBlock> Blocks;  // in order, each starting where the one before ends

  // One past the last byte the map describes.
  std::uint64_t End() const;
  std::uint64_t RescuedBytes() const;
  // One past the last byte marked rescued; 0 when none is.
  std::uint64_t RescuedEnd() const;
};

// Parses a map file's text strictly: comment lines ('#'), the current-position line, then one
// "pos size status" line per block (numbers in hex as 0x... or in decimal). On failure returns
// none and sets `error` to the user's message naming `shownName` and the line.
std::optional<RescueMap> ParseRescueMap(std::string_view text, const std::string& shownName,
                                        TableText& error);

// Reads and parses the map file at `path`; `error` as above, or the system's reason it could not
// be read.
std::optional<RescueMap> ReadRescueMap(const std::string& path, TableText& error);

// A source read through its rescue map: a read that touches any byte the map does not mark as
// rescued fails. Its size is the larger of the image's and the map's, since ddrescue leaves the
// image short when the end of the device was never read.
class RescueMapDevice final : public Device {
 public:
  RescueMapDevice(std::unique_ptr<Device> image, const RescueMap& map);

  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  std::uint64_t Size() const override { return size_; }
  std::uint32_t LogicalSectorSize() const override { return image_->LogicalSectorSize(); }

  // True when every byte of [first, end) is marked rescued.
  bool Rescued(std::uint64_t first, std::uint64_t end) const;
  Device& Image() { return *image_; }
  // "Rescue map: name (99.20 % rescued; ...)" for the map read from `mapPath`.
  TableText Describe(const std::string& mapPath) const;

 private:
  std::unique_ptr<Device> image_;
  std::uint64_t rescuedBytes_ = 0;
  std::uint64_t mapEnd_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> rescued_;  // merged [first, end), in order
  std::uint64_t size_;
};

// Wraps `image` (shown as `imageName`) in the map file at `mapPath`. Null with `error` set when
// the map cannot be read or parsed, or marks bytes past the end of the image as rescued (then it
// is the map of another image).
std::unique_ptr<Device> ApplyRescueMap(std::unique_ptr<Device> image, const std::string& imageName,
                                       const std::string& mapPath, TableText& error);

// "Rescue map: name (99.20 % rescued; ...)" for `map`, read from `mapPath`.
TableText DescribeRescueMap(const std::string& mapPath, const RescueMap& map);

}  // namespace velmora
