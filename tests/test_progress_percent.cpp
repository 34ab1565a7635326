// The percentage every page shows for a progress pair, and the sender that skips repeats of it.
#include <gtest/gtest.h>

#include "presentation/progress_percent.h"
#include "test_support.h"
#include "worker/worker_page.h"

namespace velmora {
namespace {

TEST(ProgressPercent, TruncatesAndKeepsWithinZeroToHundred) {
  struct Case {
    std::uint64_t Done, Total;
    std::uint32_t Percent;
  };
  const std::vector<Case> cases = {
      {0, 0, 0},
      {5, 0, 0},
      {0, 10, 0},
      {1, 3, 33},
      {2, 3, 66},
      {42, 100, 42},
      {99, 100, 99},
      {100, 100, 100},
      {150, 100, 100},
      {999'999, 1'000'000, 99},  // never 100 before the end
      {std::uint64_t{1} << 40, std::uint64_t{1} << 41, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercent(c.Done, c.Total), c.Percent) << c.Done << " of " << c.Total;
  }
}

TEST(ProgressPercent, SenderStartsAtZeroWhileTheTotalIsUnknown) {
  // The FAT walk reports 0 of 0 before it has met any file: the bar must not show 100 % and
  // then drop back.
  test::RecordingPage page;
  ProgressSender sender(page, WM_WORKER_PROGRESS);
  sender.Send(0, 0);
  sender.Send(0, 0);
  sender.Send(0, 10);  // still 0 %: not sent again
  sender.Send(5, 10);
  sender.Send(10, 10);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> sent;
  for (const auto& m : page.Messages) sent.emplace_back(m.WParam, m.LParam);
  EXPECT_EQ(sent,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 0}, {5, 10}, {10, 10}}));
}

}  // namespace
}  // namespace velmora
