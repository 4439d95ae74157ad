#pragma once
// The event queue of one open window. Widgets post (event, control) pairs as the user acts; the
// procedure takes them one at a time. Waiting runs a nested QEventLoop, so the rest of the
// program's windows stay live while a procedure waits in its Accept.
//
// UI thread only. The queue never hands out an event twice and keeps the posting order.
#include <QEventLoop>
#include <QPointer>
#include <deque>
#include <optional>

namespace ordilan::qt {

struct QueuedEvent {
  int event = 0;
  int control = 0;   // 0 for window events
  int key_code = 0;  // the key code current when the event was posted (alert keys, mouse)
};

class WindowEventQueue {
 public:
  WindowEventQueue() = default;
  WindowEventQueue(const WindowEventQueue&) = delete;
  WindowEventQueue& operator=(const WindowEventQueue&) = delete;
  ~WindowEventQueue();

  void Post(const QueuedEvent& event);
  // Posts unless an event with the same code and control is already waiting (repaint-like
  // events such as sized must not pile up while the procedure is busy).
  void PostOnce(const QueuedEvent& event);
  std::optional<QueuedEvent> TakeNext();
  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  void Clear() { events_.clear(); }

  // Runs a nested event loop until an event is queued or Abandon is called; returns the next
  // event, or nothing when the wait was abandoned with the queue still empty.
  std::optional<QueuedEvent> WaitForNext();
  // Ends a running wait, e.g. when the window is destroyed under it.
  void Abandon();
  bool waiting() const { return loop_ != nullptr; }

 private:
  std::deque<QueuedEvent> events_;
  QEventLoop* loop_ = nullptr;
  bool abandoned_ = false;
};

}  // namespace ordilan::qt
