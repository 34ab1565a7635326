/*
 * Judges a deleted file by reading it whole into memory and testing the bytes against the format
 * its name implies. CheckItemContent filters out unsuitable items, copies the content into a
 * MemorySink and wraps the result as a verdict. The other functions turn that verdict into a
 * condition, a keyword or a cleared tick. No verdict means the content was not judged, which is
 * different from a failed check.
 */
#include "output/content_verdict.h"

#include <cctype>
#include <vector>

#include "output/item_content.h"
#include "volume/tree_selection.h"
#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"

namespace velmora {

namespace {

class MemorySink : public OutputSink {
 public:
  MemorySink(std::uint64_t size, const std::atomic<bool>* stop) : stop_(stop) {
    bytes_.reserve(size);
  }
  bool Write(std::span<const std::uint8_t> bytes) override {
    // Subtracting from the limit cannot wrap, because the buffer never grows past it. With 200 MiB
    // held, 56 MiB remain and a 60 MiB block is refused.
    if (bytes.size() > kLargestCheckedFile - bytes_.size()) return false;
    if (stop_ && stop_->load(std::memory_order_relaxed)) return false;
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  const std::atomic<bool>* stop_;
};

}  // namespace

std::optional<ItemContentVerdict> CheckItemContent(const VolumeState& volume,
                                                   const RecoveredItem& item,
                                                   const std::atomic<bool>* stop) {
  if (item.IsFolder() || item.IsInUse() || item.Size == 0 || item.Size > kLargestCheckedFile)
    return std::nullopt;
  std::string name;
  AppendUtf8(name, item.Name);
  const std::optional<ContentFormat> format = ContentFormatForName(name);
  if (!format) return std::nullopt;
  MemorySink sink(item.Size, stop);
  if (!CopyItemContent(volume, item, sink)) return std::nullopt;
  return ItemContentVerdict{*format, CheckContent(*format, sink.Bytes())};
}

ItemCondition CheckedCondition(ItemCondition condition, const ItemContentVerdict& verdict) {
  switch (condition) {
    case ItemCondition::Intact:
    case ItemCondition::Unconfirmed:
    case ItemCondition::Conflict:
    case ItemCondition::Unknown:
      // A failed check lowers even an Intact item to Partial, and a passed one lifts Conflict to
      // Intact.
      return verdict.Failed() ? ItemCondition::Partial : ItemCondition::Intact;
    default:
      return condition;
  }
}

std::string ContentVerdictKeyword(const ItemContentVerdict& verdict) {
  switch (verdict.Check.Verdict) {
    case ContentVerdict::Valid:
      return "valid";
    case ContentVerdict::Damaged:
      return "damaged at " + std::to_string(verdict.Check.Offset);
    case ContentVerdict::NotThisFormat:
      break;
  }
  std::string name(ContentFormatName(verdict.Format));
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "not " + name;
}

std::uint64_t UntickDamaged(const VolumeState& volume, RecoveredItem* root) {
  // Ticks are cleared only after the walk, which itself steers by CheckMark.
  std::vector<RecoveredItem*> damaged;
  WalkTree(root, [&](RecoveredItem* item, int) {
    if (item->CheckMark == 0) return false;
    if (const auto verdict = CheckItemContent(volume, *item); verdict && verdict->Failed())
      damaged.push_back(item);
    return true;
  });
  for (RecoveredItem* item : damaged) SetCheckMark(item, 0);
  return damaged.size();
}

}  // namespace velmora
