#pragma once
// What the program puts on the clipboard, and taking it off again: after a delay, and when the
// program ends, the clipboard is cleared, but only while it still holds exactly what the program
// put there, so that something the user copied since from elsewhere is never lost. Time comes
// from CurrentClock(); the caller calls Tick now and then (the main window's timer).
//
// Nothing here writes what it copies anywhere but the clipboard.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/window_runtime.h"

namespace ordilan {

class ClipboardKeeper {
 public:
  explicit ClipboardKeeper(WindowRuntime& runtime) : runtime_(runtime) {}
  ~ClipboardKeeper() { Release(); }
  ClipboardKeeper(const ClipboardKeeper&) = delete;
  ClipboardKeeper& operator=(const ClipboardKeeper&) = delete;

  // Puts `text` on the clipboard, to be cleared `seconds` from now. `secret`: see
  // WindowRuntime::SetClipboardText.
  void Put(std::string_view text, bool secret, int seconds);
  // Clears the clipboard once the time is up (or the clock went back); true while a clearing
  // is still to come.
  bool Tick();
  // Clears now (the program ends).
  void Release();
  bool Waiting() const { return waiting_; }

 private:
  // Seconds since the start of the date numbering, by the current clock.
  static std::int64_t SecondsNow();

  WindowRuntime& runtime_;
  std::string held_;
  std::int64_t put_at_ = 0;
  int seconds_ = 0;
  bool waiting_ = false;
};

}  // namespace ordilan
