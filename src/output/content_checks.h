// The content checks of a scan's deleted files, made on a thread of their own once the scan is
// done (the scan does not wait for them), for the found-data page to show as they arrive.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "output/content_verdict.h"
#include "volume/recovered_item.h"
#include "volume/volume_context.h"

namespace velmora {

class BackgroundContentChecks {
 public:
  // Starts checking every deleted file below `root` whose name promises a checked format, in
  // tree order. `checked` runs on the checking thread after each verdict and once at the end.
  // The tree's links must stay while this object lives.
  BackgroundContentChecks(const VolumeState& volume, const RecoveredItem* root,
                          std::function<void()> checked);
  // Stops, inside a file too, and waits for the thread.
  ~BackgroundContentChecks();
  BackgroundContentChecks(const BackgroundContentChecks&) = delete;
  BackgroundContentChecks& operator=(const BackgroundContentChecks&) = delete;

  // The verdict on `item` if it was among the first `first` checked (all when -1): a page
  // shows those it has announced, so the rest cannot change a cell behind its back.
  std::optional<ItemContentVerdict> Verdict(const RecoveredItem& item,
                                            std::size_t first = std::size_t(-1)) const;
  // How many files are checked so far.
  std::size_t Count() const;
  bool Done() const { return done_.load(); }

 private:
  void Run(const RecoveredItem* root);

  const VolumeState& volume_;
  std::function<void()> checked_;
  mutable std::mutex mutex_;
  struct Checked {
    ItemContentVerdict Verdict;
    std::size_t Order;
  };
  std::unordered_map<const RecoveredItem*, Checked> verdicts_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace velmora
