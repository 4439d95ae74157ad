/*
 * Drives the error manager's level handlers through a scripted windowing runtime. The runtime
 * records each box it is asked to show, answers from a queue of button flags, and notes a program
 * stop instead of ending the process. Each test queues its answers, throws a built-in message id,
 * and checks the returned level. It then checks the caption, text, icon, buttons and default
 * button of the last box, or the stop's exit code and caption.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/data/error_manager.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

class ErrorHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forwards every failure message the scripted runtime produces to gtest as a non-fatal test
    // failure.
    runtime_.SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    errors_.Init(&runtime_);
  }
  void TearDown() override { errors_.Kill(); }

  // Boxes are recorded in the order shown, so this is the box the latest call put up.
  const ShownMessageBox& LastBox() const { return runtime_.MessageBoxesShown().back(); }

  ScriptedRuntime runtime_;
  ErrorManager errors_;
};

TEST_F(ErrorHandlersTest, UserLevelAsksYesNo) {
  // Entry 8 is at User level: a Yes answer gives Benign so the caller goes on, and No gives
  // Cancel. Both passes share the fixture, so LastBox reads the box of the current pass.
  const struct {
    int answer;
    Level expected;
  } cases[] = {{kButtonYes, kLevelBenign}, {kButtonNo, kLevelCancel}};
  for (const auto& c : cases) {
    runtime_.QueueAnswer(c.answer);
    EXPECT_EQ(errors_.Throw(8), c.expected);
    EXPECT_EQ(LastBox().request.caption, "Changes will be lost!");
    EXPECT_EQ(LastBox().request.text, "Are you sure you want to cancel?");
    EXPECT_EQ(LastBox().request.icon, MessageIcon::kExclamation);
    EXPECT_EQ(LastBox().request.buttons, kButtonYes | kButtonNo);
    EXPECT_EQ(LastBox().request.default_button, kButtonYes);
  }
}

TEST_F(ErrorHandlersTest, NotifyShowsInformationWithOk) {
  runtime_.QueueAnswer(kButtonOk);
  errors_.SetFileName("data");
  // At Notify level the level comes back once OK is pressed, and unlike Fatal the program keeps
  // running.
  EXPECT_EQ(errors_.Throw(22), kLevelNotify);
  EXPECT_EQ(LastBox().request.caption, "No Records");
  EXPECT_EQ(LastBox().request.icon, MessageIcon::kInformation);
  EXPECT_EQ(LastBox().request.buttons, kButtonOk);
  EXPECT_FALSE(runtime_.HaltedWith().has_value());
}

TEST_F(ErrorHandlersTest, FatalNoticeStopsTheProgramWithExitCodeZero) {
  runtime_.QueueAnswer(kButtonOk);
  errors_.SetFileName("data");
  PostError(2);
  // Throw captures the posted error 2, so %ErrorText becomes its text with the code in brackets.
  // The fatal suffix is appended after the substituted message, and the stop uses exit code 0 with
  // the entry's title as caption.
  EXPECT_EQ(errors_.Throw(23), kLevelFatal);
  EXPECT_EQ(LastBox().request.text,
            "File (data) could not be opened.  Error: File Not Found (2).  Press OK to end this "
            "application");
  ASSERT_TRUE(runtime_.HaltedWith().has_value());
  EXPECT_EQ(runtime_.HaltedWith()->first, 0);
  EXPECT_EQ(runtime_.HaltedWith()->second, "File Access Error");
}

// A derived manager replaces a handler slot; the dispatch goes through it.
class SilentFatal : public ErrorManager {
 public:
  Level HandleFatal() override {
    ++fatal_calls;
    return kLevelFatal;
  }
  int fatal_calls = 0;
};

TEST(ErrorHandlerSlotsTest, ProgramAndOtherLevelsReachFatalThroughTheSlot) {
  SilentFatal errors;
  // No runtime is given; the overridden fatal slot shows nothing, so no box is ever needed.
  errors.Init(nullptr);
  std::string block("\x02\x00", 2);
  // Each pass appends one entry in the catalogue block layout: a two-byte id, the level byte, then
  // title "T" and message "M", each after a one-byte length. Id 200 gets Program and id 201 gets
  // 9, which matches none of the named levels.
  for (std::uint8_t id : {200, 201}) {
    block += static_cast<char>(id);
    block += '\0';
    block += static_cast<char>(id == 200 ? kLevelProgram : 9);
    block += "\x01T\x01M";
  }
  ASSERT_EQ(errors.AddEntries(block), 2u);
  // Program level, an unnamed level and the built-in Program entry all end in the overridden
  // HandleFatal: three throws, three calls.
  EXPECT_EQ(errors.Throw(200), kLevelFatal);
  EXPECT_EQ(errors.Throw(201), kLevelFatal);
  EXPECT_EQ(errors.Throw(39), kLevelFatal);  // the built-in Program entry
  EXPECT_EQ(errors.fatal_calls, 3);
  errors.Kill();
}

TEST_F(ErrorHandlersTest, ShowMessageUsesGivenButtonsAndIgnoresLevel) {
  runtime_.QueueAnswer(kButtonCancel);
  // Entry 35 is at User level, which Throw would show as Yes/No. ShowMessage instead passes the
  // caller's buttons and default through and returns the pressed flag unchanged.
  EXPECT_EQ(errors_.ShowMessage(35, kButtonYes | kButtonNo | kButtonCancel, kButtonYes),
            kButtonCancel);
  EXPECT_EQ(LastBox().request.caption, "Save Record");
  EXPECT_EQ(LastBox().request.icon, MessageIcon::kExclamation);
  EXPECT_EQ(LastBox().request.buttons, kButtonYes | kButtonNo | kButtonCancel);
}

// Notes how many read batches were open while each message box was up.
class BatchNotingRuntime : public ScriptedRuntime {
 public:
  int ShowMessageBox(const MessageBoxRequest& request) override {
    // Reads the count at the moment the box goes up, before the scripted answer is taken.
    open_while_shown.push_back(OpenReadBatches());
    return ScriptedRuntime::ShowMessageBox(request);
  }
  std::vector<std::size_t> open_while_shown;
};

TEST(ErrorHandlersBatchTest, NoReadBatchStaysOpenWhileAMessageWaitsForTheUser) {
  BatchNotingRuntime runtime;
  ErrorManager errors;
  errors.Init(&runtime);
  FileDesc outer_file;
  FileDesc inner_file;
  {
    const ReadBatch outer(outer_file);
    const ReadBatch inner(inner_file);
    ASSERT_EQ(OpenReadBatches(), 2u);
    runtime.QueueAnswer(kButtonOk);
    errors.SetFileName("data");
    EXPECT_EQ(errors.Throw(22), kLevelNotify);
    EXPECT_EQ(OpenReadBatches(), 2u);  // open again once answered
  }
  EXPECT_EQ(OpenReadBatches(), 0u);
  // One box was shown, and at that moment neither nested batch was open, although both were open
  // before and after it.
  EXPECT_EQ(runtime.open_while_shown, std::vector<std::size_t>{0});
  errors.Kill();
}

}  // namespace
}  // namespace ordilan
