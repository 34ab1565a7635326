#include "formats/byte_reader.h"
#include "formats/content_check.h"
#include "formats/mpeg_audio_frame.h"

namespace velmora {

using namespace formats;

namespace {

// Zero bytes some taggers leave between the ID3 tag and the first frame.
constexpr std::uint64_t kMaxPadding = 64 * 1024;

// The end of an ID3v2 tag at pos, 0 when there is none, or the verdict when it is cut short.
std::uint64_t Id3v2End(Bytes b, std::uint64_t pos) {
  if (!Matches(b, pos, "ID3") || !Has(b, pos, 10)) return 0;
  const std::uint8_t major = b[pos + 3];
  if (major < 2 || major > 4 || b[pos + 4] == 0xFF) return 0;
  std::uint64_t size = 0;
  for (std::uint64_t i = 6; i < 10; ++i) {
    if (b[pos + i] >= 0x80) return 0;
    size = (size << 7) | b[pos + i];
  }
  const bool footer = major == 4 && (b[pos + 5] & 0x10) != 0;
  return pos + 10 + size + (footer ? 10 : 0);
}

// The audio bytes a Xing/Info or VBRI header in the first frame gives (the frames counted from
// that one), or 0.
std::uint64_t TaggedAudioBytes(Bytes b, std::uint64_t frame, const MpegAudioFrame& header) {
  const std::uint64_t sideInfo =
      header.Version == 1 ? (header.Mono ? 17 : 32) : (header.Mono ? 9 : 17);
  const std::uint64_t xing = frame + 4 + sideInfo;
  if (header.Layer == 3 && (Matches(b, xing, "Xing") || Matches(b, xing, "Info"))) {
    const std::uint32_t flags = Be32(b, xing + 4);
    if ((flags & 2) == 0) return 0;
    return Be32(b, xing + 8 + ((flags & 1) != 0 ? 4 : 0));
  }
  if (Matches(b, frame + 36, "VBRI")) return Be32(b, frame + 36 + 10);
  return 0;
}

}  // namespace

// The ID3v2 tag, the frames chained by the lengths their headers give while they agree on
// version, layer and sample rate, then an ID3v1 tag. Without a tag in front two frames in a row
// are needed before the bytes count as MP3.
ContentCheck CheckMp3(Bytes b) {
  std::uint64_t pos = Id3v2End(b, 0);
  const bool tagged = pos != 0;
  if (tagged) {
    if (pos > b.size()) return ContentCheck::DamagedAt(b.size());
    const std::uint64_t limit = pos + kMaxPadding;
    while (pos < b.size() && pos < limit && b[pos] == 0) ++pos;
    if (pos >= b.size()) return ContentCheck::DamagedAt(b.size());
  }
  const std::optional<MpegAudioFrame> first = ReadMpegAudioFrame(b, pos);
  if (!first) {
    if (!tagged) return ContentCheck::NotThisFormat();
    return ContentCheck::DamagedAt(Has(b, pos, 4) ? pos : b.size());
  }
  if (!tagged) {
    const std::optional<MpegAudioFrame> second = ReadMpegAudioFrame(b, first->Length);
    if (!Has(b, 0, first->Length + 4)) return ContentCheck::NotThisFormat();
    if (!second || second->StreamBits != first->StreamBits) return ContentCheck::NotThisFormat();
  }
  const std::uint64_t audio = pos;
  const std::uint64_t promised = TaggedAudioBytes(b, pos, *first);
  while (true) {
    const std::optional<MpegAudioFrame> frame = ReadMpegAudioFrame(b, pos);
    if (!frame || frame->StreamBits != first->StreamBits) break;
    if (!Has(b, pos, frame->Length)) return ContentCheck::DamagedAt(pos);
    pos += frame->Length;
  }
  // The encoder's own count of the audio bytes, where it left one, says whether frames are gone
  // (some encoders count the tag in front as well).
  if (promised != 0 && pos - audio != promised && pos != promised)
    return ContentCheck::DamagedAt(pos < b.size() ? pos : b.size());
  if (Matches(b, pos, "TAG")) {
    if (!Has(b, pos, 128)) return ContentCheck::DamagedAt(pos);
    pos += 128;
  }
  return ContentCheck::Valid(pos);
}

}  // namespace velmora
