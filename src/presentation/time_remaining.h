// The time a job still needs, estimated from its progress so far, as the progress pages show it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

class RemainingTime {
 public:
  using Duration = std::chrono::steady_clock::duration;

  // Progress `done` of `total` at `elapsed` since the job started; call it as progress comes
  // and on a timer, so that a stall shows.
  void Update(std::uint64_t done, std::uint64_t total, Duration elapsed);
  // Starts over for a new job.
  void Reset() { *this = RemainingTime(); }

  // Whole seconds left; none before the first 5 % or 10 s of the job, and while progress stalls.
  std::optional<std::uint64_t> Seconds() const;
  // "HH:MM:SS", or "--:--:--" while there is no estimate.
  std::string Text() const;

 private:
  std::uint64_t lastDone_ = 0;
  Duration lastAdvance_{};  // when done last grew
  Duration lastUpdate_{};
  double smoothed_ = -1;  // seconds; below 0 for none yet
  bool stalled_ = false;
  bool finished_ = false;
};

}  // namespace velmora
