// The main list's own features on real widgets (Qt, offscreen), the user's input sent to the
// widgets: a find typed into the find window narrows the list, a heading click sorts it and marks
// the heading, Ctrl+C puts the highlighted row's password on the clipboard, Alt+F7 and the arrow
// keys move the window, every control of the main window has an accessible name and a tip, and the
// print button shows its printer picture.
#ifdef ORDILAN_WITH_QT
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "app/list_find.h"
#include "app/program.h"
#include "app/window_definitions.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"
#include "ui/key_codes.h"
#include "ui/qt/application_host.h"
#include "ui/qt/testing_driven_runtime.h"
#include "ui/qt/user_input_probe.h"

namespace ordilan {
namespace {

void StoreRecords(const std::vector<std::vector<std::string>>& records) {
  FileDesc& data = DataDeclaration();
  data.name = "data";
  Create(data);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Open(data, kReadWrite | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  for (const auto& fields : records) {
    ClearRecord(data.layout, data.record);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      data.FieldValue(static_cast<int>(i) + 1)->SetText(fields[i]);
    }
    Add(data);
    ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  }
  Close(data);
}

std::vector<std::string> Companies(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> companies;
  for (const auto& row : rows) companies.push_back(row.at(0));
  return companies;
}

TEST(ListOnQt, FindHeadingClickCopyAndKeyboardMoveOnRealWidgets) {
  testing::TempDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  StoreRecords({{"Brook", "1", "bea", "pw-brook"},
                {"Acme", "2", "al", "pw-acme"},
                {"Bright", "3", "bo", "pw-bright"}});
  int argc = 1;
  char name[] = "ordilan";
  char* argv[] = {name, nullptr};
  qt::ApplicationHost host(argc, argv, qt::ApplicationHost::Mode::kHeadless);

  qt::DrivenQtRuntime runtime;
  bool sent = true;
  std::vector<std::string> shown_at_exit;
  ListSortMark mark_at_exit;
  std::string clipboard_at_exit;
  Place before_move;
  Place after_move;
  std::vector<std::string> nameless;
  bool print_icon_shown = false;
  // One input at a time, each once the window has handled what the one before brought: the
  // runtime's key code is the last key's, as it is for a user's typing.
  constexpr int kNextStep = kEventUser + 901;
  std::vector<std::function<bool(WindowId)>> steps = {
      [&](WindowId w) { return qt::PressKey(runtime, w, kMainList, kCtrlKey | 'F'); },
      [&](WindowId w) { return qt::ClickListHeading(runtime, w, kMainList, 1); },
      [&](WindowId w) { return qt::PressKey(runtime, w, kMainList, kCtrlKey | 'C'); },
      [&](WindowId w) {
        runtime.SetPixelUnits(w, true);
        before_move = runtime.WindowPlace(w);
        runtime.SetPixelUnits(w, false);
        return qt::PressKey(runtime, w, kMainList, kAltKey | (kF1Key + 6));
      },
      [&](WindowId w) { return qt::PressKey(runtime, w, kMainList, kRightKey); },
      [&](WindowId w) { return qt::PressKey(runtime, w, kMainList, kDownKey); },
      [&](WindowId w) { return qt::PressKey(runtime, w, kMainList, kEnterKey); },
  };
  std::size_t next = 0;
  runtime.plans[kMainWindowName] = [&](WindowId window) {
    for (const ControlDefinition& control : MainWindowDefinition().controls) {
      if (qt::AccessibleName(runtime, window, control.number).empty() ||
          qt::ToolTip(runtime, window, control.number).empty()) {
        nameless.push_back(std::to_string(control.number));
      }
    }
    print_icon_shown = qt::ShowsIcon(runtime, window, kMainPrint);
    runtime.RegisterEventHandler(window, kNextStep, 0, [&, window](const Event&) {
      if (next < steps.size()) {
        sent = steps[next++](window) && sent;
        runtime.Post(window, kNextStep);
        return HandlerResult::kConsumed;
      }
      shown_at_exit = Companies(qt::ListCells(runtime, window, kMainList));
      mark_at_exit = runtime.ListSortMarkOf(window, kMainList);
      clipboard_at_exit = runtime.ClipboardText();
      runtime.SetPixelUnits(window, true);
      after_move = runtime.WindowPlace(window);
      runtime.SetPixelUnits(window, false);
      runtime.Post(window, kEventAccepted, kMainExit);
      return HandlerResult::kConsumed;
    });
    runtime.Post(window, kNextStep);
  };
  runtime.plans[kFindWindowName] = [&](WindowId window) {
    sent = sent && qt::TypeText(runtime, window, kFindEntry, "br");
    sent = sent && qt::PressKey(runtime, window, kFindEntry, kEnterKey);
  };
  EXPECT_EQ(RunProgram(runtime), 0);
  std::filesystem::current_path(previous);

  EXPECT_TRUE(sent) << "every input reached its widget";
  EXPECT_EQ(nameless, std::vector<std::string>()) << "controls without a name or a tip";
  EXPECT_TRUE(print_icon_shown) << "the print button has no text: its picture must show";
  EXPECT_EQ(runtime.opened, (std::vector<std::string>{kMainWindowName, kFindWindowName}));
  EXPECT_EQ(shown_at_exit, (std::vector<std::string>{"Bright", "Brook"}));
  EXPECT_EQ(mark_at_exit, (ListSortMark{1, false}));
  EXPECT_EQ(clipboard_at_exit, "pw-brook") << "the highlighted row stayed on Brook";
  EXPECT_EQ(after_move.x - before_move.x, 8);
  EXPECT_EQ(after_move.y - before_move.y, 8);
}

}  // namespace
}  // namespace ordilan
#endif
