// The time-remaining estimate from sequences of progress values.
#include <gtest/gtest.h>

#include "presentation/time_remaining.h"

namespace velmora {
namespace {

TEST(TimeRemaining, FromSequencesOfProgress) {
  struct Step {
    double Seconds;  // since the job started
    std::uint64_t Done;
    const char* Text;
  };
  struct Case {
    const char* What;
    std::uint64_t Total;
    std::vector<Step> Steps;
  };
  const std::vector<Case> cases = {
      {"steady, then a stall, then on again",
       1000,
       {{0, 0, "--:--:--"},
        {1, 10, "--:--:--"},  // before 5 % and 10 s
        {2, 50, "00:00:38"},  // 5 %: 2 s for 50, 950 to go
        {3, 75, "00:00:37"},
        {4, 100, "00:00:36"},
        {10, 100, "00:00:30"},  // waiting counts against what was left
        {14, 100, "--:--:--"},  // 10 s without progress: a stall
        {20, 100, "--:--:--"},  // and it stays so
        {21, 200, "00:00:40"},  // on again: 84 s at the new rate, taken in gently
        {22, 250, "00:00:44"},
        {30, 1000, "00:00:00"}}},
      {"slow start: an estimate after 10 s", 1000, {{5, 5, "--:--:--"}, {10, 10, "00:16:30"}}},
      {"never negative when waiting outlasts the estimate",
       1000,
       {{2, 999, "00:00:00"}, {9, 999, "00:00:00"}}},
      {"hours", 100000, {{10, 1, "277:46:30"}}},
      {"no total yet", 0, {{30, 0, "--:--:--"}, {40, 5, "--:--:--"}}},
      // Early in a job the shown estimate follows within a quarter of the time so far.
      {"a jump in the rate moves the estimate a step at a time",
       1000,
       {{10, 100, "00:01:30"}, {11, 500, "00:01:01"}, {12, 510, "00:00:44"}}},
  };
  for (const Case& c : cases) {
    RemainingTime remaining;
    for (const Step& s : c.Steps) {
      remaining.Update(s.Done, c.Total,
                       std::chrono::duration_cast<RemainingTime::Duration>(
                           std::chrono::duration<double>(s.Seconds)));
      EXPECT_EQ(remaining.Text(), s.Text) << c.What << " at " << s.Seconds << " s";
    }
  }
}

}  // namespace
}  // namespace velmora
