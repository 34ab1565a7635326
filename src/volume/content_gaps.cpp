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

std::uint64_t ContentGaps::Bytes() const {
  std::uint64_t total = 0;
  for (const Range& r : ranges_) total += r.End - r.First;
  return total;
}

std::string ContentGaps::Describe() const {
  std::string text = "bytes ";
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    if (i > 0) text += i + 1 == ranges_.size() ? " and " : ", ";
    text += std::to_string(ranges_[i].First) + "-" + std::to_string(ranges_[i].End - 1);
  }
  return text;
}

}  // namespace velmora
