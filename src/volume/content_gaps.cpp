#include "volume/content_gaps.h"

#include <algorithm>

namespace velmora {

void ContentGaps::Add(std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return;
  Range added{offset, offset + std::min(length, ~std::uint64_t{0} - offset)};
  // Readers go forward, so the new range nearly always belongs at the end.
  auto at = std::lower_bound(ranges_.begin(), ranges_.end(), added,
                             [](const Range& a, const Range& b) { return a.End < b.First; });
  while (at != ranges_.end() && at->First <= added.End) {
    added.First = std::min(added.First, at->First);
    added.End = std::max(added.End, at->End);
    at = ranges_.erase(at);
  }
  ranges_.insert(at, added);
}

void ContentGaps::ClipTo(std::uint64_t end) {
  std::erase_if(ranges_, [&](const Range& r) { return r.First >= end; });
  if (!ranges_.empty()) ranges_.back().End = std::min(ranges_.back().End, end);
}

TableText ContentGaps::Describe() const {
  // A badly damaged disk can leave thousands of ranges: the first ones, then how many more.
  constexpr std::size_t kShown = 8;
  const std::size_t shown = std::min(ranges_.size(), kShown);
  TableText text(1460);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += i + 1 == ranges_.size() ? TableText(1461) : TableText(", ");
    text += std::to_string(ranges_[i].First) + "-" + std::to_string(ranges_[i].End - 1);
  }
  if (shown < ranges_.size()) {
    std::uint64_t rest = 0;
    for (std::size_t i = shown; i < ranges_.size(); ++i) rest += ranges_[i].End - ranges_[i].First;
    text += TableText(1462, {std::to_string(rest), std::to_string(ranges_.size() - shown)});
  }
  return text;
}

}  // namespace velmora
