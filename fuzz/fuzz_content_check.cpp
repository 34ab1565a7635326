// The format checks on any bytes: the first byte picks the check, the rest is the file. A
// deleted file's clusters may hold anything, and a carved file's span runs on into other data.
#include "formats/content_check.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr int kFormats = static_cast<int>(kLastContentFormat) + 1;
  const auto format = static_cast<ContentFormat>(data[0] % kFormats);
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const ContentCheck check = CheckContent(format, bytes);
  (void)SniffContentFormat(bytes);
  if (check.Verdict != ContentVerdict::NotThisFormat && check.Offset > bytes.size())
    __builtin_trap();
  return 0;
}
