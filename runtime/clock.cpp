/*
 * Reads the host's local time for SystemClock and keeps one atomic pointer to an installed clock.
 * CurrentClock prefers that pointer over a static system clock, and SetCurrentClock swaps it,
 * handing back the previous pointer for restoring.
 */
#include "runtime/clock.h"

#include <atomic>
#include <ctime>

namespace ordilan {

LocalDateTime SystemClock::Now() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  LocalDateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hours = local.tm_hour;
  result.minutes = local.tm_min;
  // A leap second (tm_sec 60) is shown as the last hundredth of the minute before it.
  result.seconds = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Dividing nanoseconds by 10,000,000 gives 0..99 hundredths.
  result.hundredths = local.tm_sec > 59 ? 99 : static_cast<int>(now.tv_nsec / 10'000'000);
  return result;
}

namespace {
std::atomic<const Clock*> installed_clock{nullptr};
}  // namespace

const Clock& CurrentClock() {
  static const SystemClock system_clock;
  const Clock* clock = installed_clock.load(std::memory_order_acquire);
  // A null pointer means no clock is installed.
  return clock != nullptr ? *clock : system_clock;
}

const Clock* SetCurrentClock(const Clock* clock) {
  return installed_clock.exchange(clock, std::memory_order_acq_rel);
}

}  // namespace ordilan
