#pragma once
// Answers a file driver's BUILD events through the windowing runtime.
//
// A FILE whose build-by-events property is set leaves its BUILD or PACK for later and asks for a
// message to the main window. The relay posts that message (kBuildEventMessage) to the window it
// was given and, when the window's event loop takes it from the queue, runs BUILDevent on the FILE
// that asked, so the build happens between two events instead of inside the statement.
//
// One relay at a time: constructing one installs it as the process's build-event poster,
// destroying it removes it and runs what is still unanswered. FILEs are answered in the order
// they asked.
#include <deque>

#include "storage/build_events.h"
#include "ui/window_runtime.h"

namespace ordilan {

class BuildEventRelay {
 public:
  BuildEventRelay(WindowRuntime& runtime, WindowId main_window);
  ~BuildEventRelay();
  BuildEventRelay(const BuildEventRelay&) = delete;
  BuildEventRelay& operator=(const BuildEventRelay&) = delete;

  // FILEs whose message is posted and not yet answered.
  std::size_t Pending() const { return pending_.size(); }

 private:
  bool Post(FileDesc& file);
  HandlerResult Answer();

  WindowRuntime& runtime_;
  WindowId main_window_;
  int handler_ = 0;
  std::deque<FileDesc*> pending_;
  BuildEventPoster previous_;
};

}  // namespace ordilan
