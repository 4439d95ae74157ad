#pragma once
// The host's local date and time, behind an interface so that TODAY, CLOCK, AGE and the two-digit
// year window can be pinned in tests. Production code reads CurrentClock(); a test installs a
// FixedClock with ScopedClock for its own duration. The installed clock is process-wide: install
// it before other threads read it and keep it alive while installed.
#include <cstdint>

namespace ordilan {

// A broken-down local date and time.
struct LocalDateTime {
  int year = 1801;
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int hours = 0;       // 0..23
  int minutes = 0;     // 0..59
  int seconds = 0;     // 0..59
  int hundredths = 0;  // 0..99
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
};

// The host's local time (clock_gettime and the time zone of the process).
class SystemClock final : public Clock {
 public:
  LocalDateTime Now() const override;
};

// Always answers the moment it was given (or last set to).
class FixedClock final : public Clock {
 public:
  explicit FixedClock(const LocalDateTime& now) : now_(now) {}
  LocalDateTime Now() const override { return now_; }
  void Set(const LocalDateTime& now) { now_ = now; }

 private:
  LocalDateTime now_;
};

// The clock in force: the system clock unless another one is installed.
const Clock& CurrentClock();
// Installs `clock` (not owned; nullptr restores the system clock). Returns the previous one.
const Clock* SetCurrentClock(const Clock* clock);

// Installs a clock for the lifetime of this object and restores the previous one afterwards.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& clock) : previous_(SetCurrentClock(&clock)) {}
  ~ScopedClock() { SetCurrentClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* previous_;
};

}  // namespace ordilan
