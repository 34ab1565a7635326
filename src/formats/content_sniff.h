// The format a file's first bytes announce, by the signature each format starts with. A sniff
// only proposes: the format's check decides whether the bytes really are one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/content_check.h"

namespace velmora {

// The most bytes a sniff looks at.
inline constexpr std::size_t kSniffBytes = 16;

// The checked format whose signature `head` starts with; none for text, which has no signature,
// and for anything else.
std::optional<ContentFormat> SniffContentFormat(std::span<const std::uint8_t> head);

}  // namespace velmora
