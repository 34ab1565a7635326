// A JPEG cut in two by the file system: its first part decodes up to a cluster boundary, and its
// rest lies in free clusters further on. Found the way PhotoRec does: the boundary from where the
// entropy data stops decoding (and the cluster before it, as the decoder reads ahead), then each
// following free cluster that may be entropy data is tried as the continuation until one makes
// the whole picture decode. Bounded in time per file.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "carving/carve_area.h"
#include "volume/volume_context.h"

namespace velmora {

// One contiguous part of a carved file.
struct CarvedRun {
  std::uint64_t Sector = 0;  // absolute
  std::uint64_t Bytes = 0;
  bool operator==(const CarvedRun&) const = default;
};

// The longest a search for one picture's continuation may take.
inline constexpr std::chrono::milliseconds kJpegJoinBudget{1000};

// The JPEG at `sector` whose bytes `first` (as read on from there) do not decode whole: its two
// runs, and its bytes in `file`, when a continuation is found in `area`'s free clusters after
// the first part; none otherwise.
std::optional<std::vector<CarvedRun>> JoinJpegFragments(const VolumeState& volume,
                                                        const CarveArea& area, std::uint64_t sector,
                                                        std::span<const std::uint8_t> first,
                                                        std::vector<std::uint8_t>& file);

}  // namespace velmora
