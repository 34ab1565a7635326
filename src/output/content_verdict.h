// The check of a deleted file's content by the format its name promises, computed when asked
// (after the scan, so the scan itself does not slow down).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/content_check.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

struct ItemContentVerdict {
  ContentFormat Format = ContentFormat::Text;
  ContentCheck Check;

  bool Failed() const { return Check.Verdict != ContentVerdict::Valid; }
};

// Files larger than this are not read whole for a check.
inline constexpr std::uint64_t kLargestCheckedFile = 256ull << 20;

// Reads `item`'s content and checks it; nothing for folders, live files, names without a checked
// format, larger files, content that cannot be read, and when `stop` is set while reading.
std::optional<ItemContentVerdict> CheckItemContent(const VolumeState& volume,
                                                   const RecoveredItem& item,
                                                   const std::atomic<bool>* stop = nullptr);

// The condition once the content's check is known: a deleted file that was not judged
// overwritten or partial from its clusters is "intact" when its content checks out, "partial"
// when it does not; the others stay.
ItemCondition CheckedCondition(ItemCondition condition, const ItemContentVerdict& verdict);

// "valid", "damaged at 12345", "not jpeg": the words of list --json.
std::string ContentVerdictKeyword(const ItemContentVerdict& verdict);

// Unticks the ticked deleted files whose check failed; returns how many.
std::uint64_t UntickDamaged(const VolumeState& volume, RecoveredItem* root);

}  // namespace velmora
