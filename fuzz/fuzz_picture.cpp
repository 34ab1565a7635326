// The preview's decoders of damaged pictures and its text guess, on any bytes: a deleted file's
// content is whatever its clusters hold now.
#include "output/partial_picture.h"
#include "output/preview_text.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  SniffPictureFormat(bytes);
  GuessPreviewText(bytes);
  for (const auto& picture : {DecodeJpegPartly(bytes), DecodePngPartly(bytes)}) {
    if (picture && picture->Rgba.size() != std::size_t{picture->Width} * picture->Height * 4)
      __builtin_trap();
  }
  return 0;
}
