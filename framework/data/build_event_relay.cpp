#include "framework/data/build_event_relay.h"

#include "storage/statements.h"

namespace ordilan {

BuildEventRelay::BuildEventRelay(WindowRuntime& runtime, WindowId main_window)
    : runtime_(runtime), main_window_(main_window) {
  handler_ = runtime_.RegisterEventHandler(main_window_, static_cast<int>(kBuildEventMessage), 0,
                                           [this](const Event&) { return Answer(); });
  previous_ = SetBuildEventPoster([this](FileDesc& file) { return Post(file); });
}

BuildEventRelay::~BuildEventRelay() {
  SetBuildEventPoster(std::move(previous_));
  // A remembered build must not wait for a window that will never answer it.
  while (!pending_.empty()) Answer();
  // Closing the window drops its handlers; unregistering a dropped handle does nothing.
  runtime_.UnregisterEventHandler(handler_);
}

bool BuildEventRelay::Post(FileDesc& file) {
  // Without the window nobody would ever answer: the driver then builds at once.
  if (!runtime_.IsOpen(main_window_)) return false;
  pending_.push_back(&file);
  runtime_.Post(main_window_, static_cast<int>(kBuildEventMessage));
  return true;
}

HandlerResult BuildEventRelay::Answer() {
  if (pending_.empty()) return HandlerResult::kConsumed;
  FileDesc* file = pending_.front();
  pending_.pop_front();
  BuildEvent(*file);
  return HandlerResult::kConsumed;
}

}  // namespace ordilan
