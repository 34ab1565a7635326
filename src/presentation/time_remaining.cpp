#include "presentation/time_remaining.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

using FloatSeconds = std::chrono::duration<double>;

constexpr double kFirstFraction = 0.05;
constexpr FloatSeconds kFirstTime{10.0};
constexpr FloatSeconds kStallTime{10.0};  // no progress for this long: no estimate
// How fast the shown estimate follows the raw one: a new estimate counts fully after a quarter of
// the time so far, at least one second and at most five. A fixed five seconds held a short job's
// estimate to a figure it had already aged past.
constexpr FloatSeconds kSmoothingMin{1.0};
constexpr FloatSeconds kSmoothingMax{5.0};

}  // namespace

void RemainingTime::Update(std::uint64_t done, std::uint64_t total, Duration elapsed) {
  finished_ = total != 0 && done >= total;
  if (finished_) return;
  if (done > lastDone_) {
    lastDone_ = done;
    lastAdvance_ = elapsed;
  }
  const double step = std::max(0.0, FloatSeconds(elapsed - lastUpdate_).count());
  lastUpdate_ = elapsed;
  stalled_ = done == 0 || elapsed - lastAdvance_ >= kStallTime;
  if (total == 0 || stalled_) return;
  const double fraction = static_cast<double>(done) / static_cast<double>(total);
  const double seconds = FloatSeconds(elapsed).count();
  if (fraction < kFirstFraction && FloatSeconds(elapsed) < kFirstTime) return;
  // What is left at the rate so far, measured to the last advance: time spent waiting since
  // then belongs to the part still to do.
  const double atAdvance = FloatSeconds(lastAdvance_).count();
  const double raw = std::max(0.0, atAdvance * (1.0 - fraction) / fraction - (seconds - atAdvance));
  if (smoothed_ < 0) {
    smoothed_ = raw;
    return;
  }
  const double counted = std::max(0.0, smoothed_ - step);  // the old estimate, aged
  const double smoothing = std::clamp(seconds / 4, kSmoothingMin.count(), kSmoothingMax.count());
  const double weight = std::min(1.0, step / smoothing);
  smoothed_ = counted + weight * (raw - counted);
}

std::optional<std::uint64_t> RemainingTime::Seconds() const {
  if (finished_) return 0;
  if (stalled_ || smoothed_ < 0) return std::nullopt;
  return static_cast<std::uint64_t>(std::llround(std::max(0.0, smoothed_)));
}

std::string RemainingTime::Text() const {
  const auto seconds = Seconds();
  if (!seconds) return "--:--:--";
  char text[32];
  std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(*seconds / 3600),
                static_cast<unsigned long long>(*seconds / 60 % 60),
                static_cast<unsigned long long>(*seconds % 60));
  return text;
}

}  // namespace velmora
