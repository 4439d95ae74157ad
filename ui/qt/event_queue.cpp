/*
 * Keeps a first-in, first-out queue of posted window events whose waits run nested Qt event loops.
 * Posting or abandoning quits only the innermost loop this queue started, and WaitForNext re-runs
 * that loop until an event arrives or the wait is abandoned.
 */
#include "ui/qt/event_queue.h"

#include <algorithm>

namespace ordilan::qt {

WindowEventQueue::~WindowEventQueue() { Abandon(); }

void WindowEventQueue::Post(const QueuedEvent& event) {
  events_.push_back(event);
  if (loop_ != nullptr) loop_->quit();
}

void WindowEventQueue::PostOnce(const QueuedEvent& event) {
  bool waiting_already = std::any_of(events_.begin(), events_.end(), [&](const QueuedEvent& e) {
    return e.event == event.event && e.control == event.control;
  });
  if (!waiting_already) Post(event);
}

std::optional<QueuedEvent> WindowEventQueue::TakeNext() {
  if (events_.empty()) return std::nullopt;
  QueuedEvent next = events_.front();
  events_.pop_front();
  return next;
}

std::optional<QueuedEvent> WindowEventQueue::WaitForNext() {
  // Clearing the flag first means an Abandon made before this wait does not end it.
  abandoned_ = false;
  if (events_.empty()) {
    QEventLoop loop;
    QEventLoop* outer = loop_;
    loop_ = &loop;
    while (events_.empty() && !abandoned_) loop.exec();
    loop_ = outer;
  }
  return TakeNext();
}

void WindowEventQueue::Abandon() {
  abandoned_ = true;
  if (loop_ != nullptr) loop_->quit();
}

}  // namespace ordilan::qt
