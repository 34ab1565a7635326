// Decoding a JPEG or PNG picture as far as its bytes allow: a deleted picture is often cut short
// or has a damaged cluster, and the part before the damage is still worth seeing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

enum class PictureFormat { Other, Jpeg, Png };

// The format by the file's first bytes, whatever its name says.
PictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes);

struct DecodedPicture {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  // Width x Height pixels of 4 bytes (R, G, B, A), top row first. Pixels that could not be
  // decoded are transparent.
  std::vector<std::uint8_t> Rgba;
  // The data ended early or was damaged: only part of the picture is right.
  bool Damaged = false;
};

// Largest picture decoded, in bytes of Rgba; larger sizes in a header are taken as damage.
inline constexpr std::uint64_t kDecodedPictureLimit = std::uint64_t{256} << 20;

// Nothing when not even one row decodes (no header, no picture data, too large).
std::optional<DecodedPicture> DecodeJpegPartly(std::span<const std::uint8_t> bytes);
std::optional<DecodedPicture> DecodePngPartly(std::span<const std::uint8_t> bytes);

}  // namespace velmora
