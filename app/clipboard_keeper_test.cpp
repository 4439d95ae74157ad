// The clipboard is cleared after the delay and at exit, but never when something else replaced
// what the program put there. A fake clipboard (the scripted runtime's) and a clock moved by hand.
#include "app/clipboard_keeper.h"

#include <gtest/gtest.h>

#include "runtime/clock.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

class ClipboardKeeperTest : public ::testing::Test {
 protected:
  void After(int seconds) {
    LocalDateTime now = clock_.Now();
    const int total = now.hours * 3600 + now.minutes * 60 + now.seconds + seconds;
    now.hours = total / 3600;
    now.minutes = total / 60 % 60;
    now.seconds = total % 60;
    clock_.Set(now);
  }

  FixedClock clock_{LocalDateTime{2026, 12, 13, 10, 0, 0, 0}};
  ScopedClock scoped_{clock_};
  ScriptedRuntime runtime_;
};

TEST_F(ClipboardKeeperTest, ClearedOnceTheDelayIsUpNotBefore) {
  ClipboardKeeper keeper(runtime_);
  keeper.Put("pw1", /*secret=*/true, 10);
  ASSERT_EQ(runtime_.ClipboardText(), "pw1");
  EXPECT_TRUE(runtime_.ClipboardWrites().back().secret);
  After(9);
  EXPECT_TRUE(keeper.Tick());
  EXPECT_EQ(runtime_.ClipboardText(), "pw1");
  After(1);
  EXPECT_FALSE(keeper.Tick());
  EXPECT_EQ(runtime_.ClipboardText(), "");
}

TEST_F(ClipboardKeeperTest, WhatSomeoneElseCopiedIsNeverCleared) {
  struct Case {
    const char* name;
    bool release_at_exit;  // else the delay runs out
  };
  for (const Case each : {Case{"delay", false}, Case{"exit", true}}) {
    ClipboardKeeper keeper(runtime_);
    keeper.Put("user7", false, 10);
    runtime_.SetClipboardFromOutside("the user's own text");
    After(60);
    if (each.release_at_exit) {
      keeper.Release();
    } else {
      EXPECT_FALSE(keeper.Tick());
    }
    EXPECT_EQ(runtime_.ClipboardText(), "the user's own text") << each.name;
  }
}

TEST_F(ClipboardKeeperTest, ExitAndAClockThatWentBackClearAtOnce) {
  {
    ClipboardKeeper keeper(runtime_);
    keeper.Put("pw1", true, 10);
  }  // the program ends
  EXPECT_EQ(runtime_.ClipboardText(), "");
  ClipboardKeeper keeper(runtime_);
  keeper.Put("pw2", true, 10);
  After(-3600);
  EXPECT_FALSE(keeper.Tick());
  EXPECT_EQ(runtime_.ClipboardText(), "");
  EXPECT_FALSE(keeper.Waiting());
}

}  // namespace
}  // namespace ordilan
