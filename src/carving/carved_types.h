// What a carve makes of a checked format: the type a carved file is named and filed by, and the
// most bytes one file of the format may span.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "formats/content_check.h"

namespace velmora {

// The file-name extension and subfolder of a carved file of `format` whose bytes are `file`:
// "jpg", "png", "docx" (a ZIP holding word/), "wav" (a RIFF WAVE), "mov" (a QuickTime brand)...
std::string_view CarvedTypeName(ContentFormat format, std::span<const std::uint8_t> file);

// The largest file of `format` a carve reads: a bound on the bytes held for one check.
std::uint64_t CarveMaxBytes(ContentFormat format);

}  // namespace velmora
