/*
 * Checks recovered files on a worker thread and keeps the verdicts for other threads to query. Run
 * first walks the tree by name and size, then reads the chosen files in that order and calls back
 * after each stored verdict. One mutex guards the verdict map for both sides, and an atomic flag
 * cuts the work short on destruction.
 */
#include "output/content_checks.h"

#include <string>
#include <vector>

#include "volume/tree_walk.h"
#include "volume/utf8_conversion.h"

namespace velmora {

BackgroundContentChecks::BackgroundContentChecks(const VolumeState& volume,
                                                 const RecoveredItem* root,
                                                 std::function<void()> checked)
    : volume_(volume), checked_(std::move(checked)) {
  thread_ = std::thread([this, root] { Run(root); });
}

BackgroundContentChecks::~BackgroundContentChecks() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::optional<ItemContentVerdict> BackgroundContentChecks::Verdict(const RecoveredItem& item,
                                                                   std::size_t first) const {
  const std::lock_guard lock(mutex_);
  const auto found = verdicts_.find(&item);
  // Order counts from 0, so first = 3 reveals orders 0, 1 and 2.
  if (found == verdicts_.end() || found->second.Order >= first) return std::nullopt;
  return found->second.Verdict;
}

std::size_t BackgroundContentChecks::Count() const {
  const std::lock_guard lock(mutex_);
  return verdicts_.size();
}

void BackgroundContentChecks::Run(const RecoveredItem* root) {
  // The names are looked at first, so the reading starts with a list of what to read.
  std::vector<const RecoveredItem*> items;
  std::string name;
  WalkTree(root, [&](const RecoveredItem* item, int) {
    if (stop_) return false;
    if (item->IsFolder() || item->IsInUse() || item->Size == 0 ||
        item->Size > kLargestCheckedFile) {
      return true;
    }
    name.clear();
    AppendUtf8(name, item->Name);
    if (ContentFormatForName(name)) items.push_back(item);
    return true;
  });
  for (const RecoveredItem* item : items) {
    if (stop_) break;
    const std::optional<ItemContentVerdict> verdict = CheckItemContent(volume_, *item, &stop_);
    if (!verdict) continue;
    {
      const std::lock_guard lock(mutex_);
      // The size is taken before the insert, so the first verdict gets order 0.
      verdicts_.emplace(item, Checked{*verdict, verdicts_.size()});
    }
    // Runs after the lock is released, so the callback can call Verdict or Count without
    // deadlocking.
    if (checked_) checked_();
  }
  done_ = true;
  if (checked_) checked_();
}

}  // namespace velmora
