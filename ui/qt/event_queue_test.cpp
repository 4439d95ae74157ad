#include "ui/qt/event_queue.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace ordilan::qt {
namespace {

TEST(WindowEventQueue, WaitRunsTheEventLoopUntilSomethingIsPosted) {
  WindowEventQueue queue;
  bool waited_in_loop = false;
  QTimer::singleShot(0, [&] {
    waited_in_loop = queue.waiting();
    queue.Post({.event = 1, .control = 17});
    queue.Post({.event = 513});
  });
  std::optional<QueuedEvent> first = queue.WaitForNext();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(waited_in_loop);
  EXPECT_EQ(first->event, 1);
  EXPECT_EQ(first->control, 17);
  // The second was queued already: no wait.
  std::optional<QueuedEvent> second = queue.WaitForNext();
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->event, 513);
  EXPECT_TRUE(queue.empty());
}

TEST(WindowEventQueue, NestedWaitsOfTwoWindowsEachGetTheirOwnEvents) {
  WindowEventQueue outer_queue;
  WindowEventQueue inner_queue;
  std::optional<QueuedEvent> inner_result;
  QTimer::singleShot(0, [&] {
    // A form opened from the outer window waits while the outer one is still waiting.
    QTimer::singleShot(0, [&] {
      outer_queue.Post({.event = 2, .control = 8});  // must not end the inner wait
      QTimer::singleShot(0, [&] { inner_queue.Post({.event = 1, .control = 17}); });
    });
    inner_result = inner_queue.WaitForNext();
  });
  std::optional<QueuedEvent> outer_result = outer_queue.WaitForNext();
  // The outer wait ends only after the inner one finished (its loop is nested inside).
  ASSERT_TRUE(inner_result.has_value());
  EXPECT_EQ(inner_result->control, 17);
  ASSERT_TRUE(outer_result.has_value());
  EXPECT_EQ(outer_result->control, 8);
}

TEST(WindowEventQueue, AbandonEndsAWaitWithNothingAndPostOnceDoesNotPileUp) {
  WindowEventQueue queue;
  QTimer::singleShot(0, [&] { queue.Abandon(); });
  EXPECT_FALSE(queue.WaitForNext().has_value());

  queue.PostOnce({.event = 561});
  queue.PostOnce({.event = 561});
  queue.PostOnce({.event = 1, .control = 3});
  EXPECT_EQ(queue.size(), 2u);
}

}  // namespace
}  // namespace ordilan::qt
