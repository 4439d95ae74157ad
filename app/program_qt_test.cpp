// The program's procedures on the Qt runtime, offscreen: the main window opens shaped, "&Insert"
// runs the update form, OK stores the record, Exit ends the program with the file written.
#ifdef ORDILAN_WITH_QT
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "app/data_fields.h"
#include "app/program.h"
#include "app/window_definitions.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"
#include "ui/qt/application_host.h"
#include "ui/qt/qt_runtime.h"
#include "ui/qt/termination_signals.h"
#include "ui/qt/testing_driven_runtime.h"
#include "ui/qt/user_input_probe.h"
#include "ui/qt/window_outline_probe.h"

namespace ordilan {
namespace {

using qt::DrivenQtRuntime;

// The program in a folder of its own, on an offscreen Qt application.
class ProgramOnQt : public ::testing::Test {
 protected:
  // Every run uses the temporary folder, so "ordilan.INI" and `data` are created there.
  ProgramOnQt() { std::filesystem::current_path(dir.path()); }
  ~ProgramOnQt() override { std::filesystem::current_path(previous_); }

  // The records `data` holds after the run.
  long StoredRecords() {
    // Reopens `data` read-only after the program has closed it. Returns -1 when the open fails, so
    // a missing file is not mistaken for an empty one.
    FileDesc& data = DataDeclaration();
    data.name = dir.File("data");
    Open(data, kReadOnly | kDenyNone);
    if (ErrorCode() != 0) return -1;
    const long records = Records(data);
    Close(data);
    return records;
  }

  testing::TempDir dir;

 private:
  // Members are initialised before the constructor body runs, so the previous folder is captured
  // before the constructor changes it.
  std::filesystem::path previous_ = std::filesystem::current_path();
  int argc_ = 1;
  char name_[8] = "ordilan";
  char* argv_[2] = {name_, nullptr};
  // The headless host lets the Qt windows be built with no display present.
  qt::ApplicationHost host_{argc_, argv_, qt::ApplicationHost::Mode::kHeadless};
};

TEST_F(ProgramOnQt, InsertThroughTheFormAndExit) {

  DrivenQtRuntime runtime;
  bool main_shown = false;
  std::string main_title;
  bool main_planned = false;
  qt::WindowOutline outline;
  bool title_label_inside = false;
  bool corner_cut = false;
  // The plan can run again when the main window is shown after the form. The flag makes it look
  // and queue events only once.
  runtime.plans[kMainWindowName] = [&](WindowId window) {
    if (main_planned) return;
    main_planned = true;
    main_shown = !runtime.IsWindowHidden(window);
    main_title = runtime.Title(window);
    outline = qt::OutlineOf(runtime, window);
    title_label_inside = qt::OutlineContainsControlCentre(runtime, window, kMainTitle);
    // A point two pixels inside the top-right corner lies outside the outline only when that
    // corner is cut away.
    corner_cut = !qt::OutlineContains(runtime, window, outline.frame.width - 2, 2);
    // Posted events are handled in order: the form opens through Insert before Exit is taken.
    runtime.Post(window, kEventAccepted, kMainInsert);
    runtime.Post(window, kEventAccepted, kMainExit);
  };
  runtime.plans[kFormWindowName] = [&](WindowId window) {
    DataFieldRef(kDatCompany)->SetText("Acme Rewards");
    DataFieldRef(kDatRefUrl)->SetText("http://acme.example/");
    // Display pushes the values set in the fields into the form's controls before OK saves them.
    runtime.Display(window);
    runtime.Post(window, kEventAccepted, kFormOk);
  };
  EXPECT_EQ(RunProgram(runtime), 0);

  EXPECT_EQ(runtime.opened, (std::vector<std::string>{kMainWindowName, kFormWindowName}));
  EXPECT_TRUE(main_shown) << "the main window shows once it is shaped";
  EXPECT_EQ(main_title, kMainWindowTitle);
  EXPECT_EQ(outline.bounds, outline.frame) << "the outline spans the frame, caption included";
  EXPECT_TRUE(title_label_inside) << "the top cut falls on the caption, not on the title";
  EXPECT_TRUE(corner_cut);
  EXPECT_TRUE(std::filesystem::exists(dir.File("ordilan.INI")));
  FileDesc& data = DataDeclaration();
  data.name = dir.File("data");
  Open(data, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Records(data), 1);
  Set(data);
  Next(data);
  std::string company = data.FieldValue(kDatCompany)->GetText();
  // The stored field is padded with trailing spaces. These are trimmed before comparing.
  EXPECT_EQ(company.substr(0, company.find_last_not_of(' ') + 1), "Acme Rewards");
  Close(data);
}

// The eye button beside the password entry, clicked on real widgets: the password shows and hides
// again, the focus and the typing stay in the entry, and OK saves what was typed.
TEST_F(ProgramOnQt, TheEyeButtonRevealsThePasswordWhileTheTypingGoesOnInTheEntry) {
  DrivenQtRuntime runtime;
  struct Seen {
    bool characters_shown;
    int focus;
    std::string text;
  };
  std::vector<Seen> seen;
  // Starts true and is ANDed with each step's result, so a single failed input makes it false.
  bool sent = true;
  bool main_planned = false;
  runtime.plans[kMainWindowName] = [&](WindowId window) {
    if (main_planned) return;
    main_planned = true;
    runtime.Post(window, kEventAccepted, kMainInsert);
    runtime.Post(window, kEventAccepted, kMainExit);
  };
  const auto look = [&](WindowId window) {
    seen.push_back({qt::ShowsCharacters(runtime, window, kFormPasswordEntry),
                    runtime.FocusedControl(window), runtime.ShownText(window, kFormPasswordEntry)});
    return true;
  };
  // One input at a time, each once the form has handled what the one before brought.
  const std::vector<std::function<bool(WindowId)>> steps = {
      [&](WindowId w) { return qt::TypeText(runtime, w, kFormPasswordEntry, "s3c"); },
      [&](WindowId w) { return qt::Click(runtime, w, kFormRevealPassword); },
      look,
      [&](WindowId w) { return qt::TypeText(runtime, w, kFormPasswordEntry, "r"); },
      [&](WindowId w) { return qt::Click(runtime, w, kFormRevealPassword); },
      look,
  };
  // A private event code used only to move the form on to its next step.
  constexpr int kNextStep = kEventUser + 901;
  std::size_t next = 0;
  runtime.plans[kFormWindowName] = [&](WindowId window) {
    runtime.RegisterEventHandler(window, kNextStep, 0, [&, window](const Event&) {
      if (next < steps.size()) {
        // The step runs before `sent` is read, so every step runs even after an earlier one
        // failed.
        sent = steps[next++](window) && sent;
        // Reposting queues the next step behind whatever this input caused, so each input is seen
        // only after the form has handled the one before.
        runtime.Post(window, kNextStep);
      } else {
        // Once the steps are used up, OK is posted to save what was typed.
        runtime.Post(window, kEventAccepted, kFormOk);
      }
      return HandlerResult::kConsumed;
    });
    // The first step is started by posting the event once the handler is registered.
    runtime.Post(window, kNextStep);
  };
  EXPECT_EQ(RunProgram(runtime), 0);

  EXPECT_TRUE(sent) << "every input reached its widget";
  ASSERT_EQ(seen.size(), 2u);
  // The first click reveals the characters and the second hides them again. Between the two looks,
  // "r" is appended to the text.
  EXPECT_TRUE(seen[0].characters_shown);
  EXPECT_EQ(seen[0].focus, kFormPasswordEntry) << "the click left the focus in the entry";
  EXPECT_EQ(seen[0].text, "s3c");
  EXPECT_FALSE(seen[1].characters_shown);
  EXPECT_EQ(seen[1].focus, kFormPasswordEntry);
  EXPECT_EQ(seen[1].text, "s3cr");
  FileDesc& data = DataDeclaration();
  data.name = dir.File("data");
  Open(data, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  Set(data);
  Next(data);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  std::string password = data.FieldValue(kDatPassword)->GetText();
  EXPECT_EQ(password.substr(0, password.find_last_not_of(' ') + 1), "s3cr");
  Close(data);
}

// A signal while the form holds typed changes: nothing is saved, no question waits for an answer,
// every window closes and the program ends with its settings written.
TEST_F(ProgramOnQt, TerminationSignalClosesTheFormWithoutSavingAndEnds) {
  // The handlers must be in place before the signal is raised inside the form's plan.
  qt::CatchTerminationSignals();
  ASSERT_GE(qt::TerminationSignalFd(), 0);

  DrivenQtRuntime runtime;
  runtime.plans[kMainWindowName] = [&](WindowId window) {
    runtime.Post(window, kEventAccepted, kMainInsert);
  };
  runtime.plans[kFormWindowName] = [&](WindowId window) {
    DataFieldRef(kDatCompany)->SetText("Typed but never saved");
    runtime.Display(window);
    // Raised while the form holds an unsaved company, so the record count at the end shows whether
    // anything was written.
    std::raise(SIGTERM);
  };
  EXPECT_EQ(RunProgram(runtime), 0);
  EXPECT_TRUE(runtime.Terminating());
  EXPECT_EQ(runtime.opened, (std::vector<std::string>{kMainWindowName, kFormWindowName}));
  EXPECT_TRUE(std::filesystem::exists(dir.File("ordilan.INI")));
  EXPECT_EQ(StoredRecords(), 0);
}

}  // namespace
}  // namespace ordilan
#endif
