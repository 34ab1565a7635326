// MPEG audio frame headers (the frames of an MP3), shared by the MP3 check and the signature sniff.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/byte_reader.h"

namespace velmora::formats {

struct MpegAudioFrame {
  int Version = 0;  // 1, 2, or 25 for MPEG 2.5
  int Layer = 0;    // 1 to 3
  std::uint32_t SampleRate = 0;
  bool Mono = false;
  std::uint64_t Length = 0;  // the whole frame, header included
  // What must stay the same from frame to frame: version, layer, sample rate.
  std::uint32_t StreamBits = 0;
};

// The frame whose header starts at off, if the four bytes there are one (free-format frames,
// whose length the header does not give, are not).
inline std::optional<MpegAudioFrame> ReadMpegAudioFrame(Bytes b, std::uint64_t off) {
  if (!Has(b, off, 4)) return std::nullopt;
  const std::uint32_t h = Be32(b, off);
  if ((h & 0xFFE00000u) != 0xFFE00000u) return std::nullopt;
  const std::uint32_t versionBits = (h >> 19) & 3;
  const std::uint32_t layerBits = (h >> 17) & 3;
  const std::uint32_t bitrateIndex = (h >> 12) & 15;
  const std::uint32_t rateIndex = (h >> 10) & 3;
  const std::uint32_t padding = (h >> 9) & 1;
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
      rateIndex == 3 || (h & 3) == 2)
    return std::nullopt;
  MpegAudioFrame frame;
  frame.Version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
  frame.Layer = 4 - static_cast<int>(layerBits);
  frame.Mono = ((h >> 6) & 3) == 3;
  frame.StreamBits = h & 0xFFFE0C00u;
  static constexpr std::uint32_t kRates[3] = {44100, 48000, 32000};
  frame.SampleRate = kRates[rateIndex] / (frame.Version == 1 ? 1 : frame.Version == 2 ? 2 : 4);
  static constexpr std::uint16_t kBitrates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1 layer 1
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1 layer 2
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1 layer 3
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 layer 1
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2 layers 2, 3
  };
  const int table = frame.Version == 1 ? frame.Layer - 1 : frame.Layer == 1 ? 3 : 4;
  const std::uint64_t bitrate = std::uint64_t{kBitrates[table][bitrateIndex]} * 1000;
  if (frame.Layer == 1) {
    frame.Length = (12 * bitrate / frame.SampleRate + padding) * 4;
  } else {
    const std::uint64_t perFrame = frame.Layer == 3 && frame.Version != 1 ? 72 : 144;
    frame.Length = perFrame * bitrate / frame.SampleRate + padding;
  }
  if (frame.Length < 4) return std::nullopt;
  return frame;
}

}  // namespace velmora::formats
