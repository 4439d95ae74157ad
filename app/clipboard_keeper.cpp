/*
 * Puts text on the clipboard and later clears it, after the delay or on Release, but only while
 * the clipboard still holds that same text. Time is counted in whole seconds from the current
 * clock's local date and time.
 */
#include "app/clipboard_keeper.h"

#include "runtime/clock.h"
#include "runtime/dates.h"

namespace ordilan {

std::int64_t ClipboardKeeper::SecondsNow() {
  const LocalDateTime now = CurrentClock().Now();
  const std::int64_t day = DateFromCalendar(now.year, now.month, now.day);
  // This is local wall time, so a clock set back makes now smaller than put_at_, and Tick treats
  // that as time up.
  return day * 86400 + now.hours * 3600 + now.minutes * 60 + now.seconds;
}

void ClipboardKeeper::Put(std::string_view text, bool secret, int seconds) {
  runtime_.SetClipboardText(text, secret);
  // What the clipboard gives back, not what was given: the comparison must hold for our own text.
  held_ = runtime_.ClipboardText();
  put_at_ = SecondsNow();
  seconds_ = seconds;
  waiting_ = true;
}

bool ClipboardKeeper::Tick() {
  if (!waiting_) return false;
  const std::int64_t now = SecondsNow();
  if (now >= put_at_ && now - put_at_ < seconds_) return true;
  Release();
  return false;
}

void ClipboardKeeper::Release() {
  if (!waiting_) return;
  waiting_ = false;
  if (runtime_.ClipboardText() == held_) runtime_.ClearClipboard();
  // The held text is overwritten in place with zero bytes before it is emptied.
  held_.assign(held_.size(), '\0');
  held_.clear();
}

}  // namespace ordilan
