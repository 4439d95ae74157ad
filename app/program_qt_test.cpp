// The program's procedures on the Qt runtime, offscreen: the main window opens shaped, "&Insert"
// runs the update form, OK stores the record, Exit ends the program with the file written.
#ifdef ORDILAN_WITH_QT
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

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
#include "ui/qt/window_outline_probe.h"

namespace ordilan {
namespace {

using qt::DrivenQtRuntime;

TEST(ProgramOnQt, InsertThroughTheFormAndExit) {
  testing::TempDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  int argc = 1;
  char name[] = "ordilan";
  char* argv[] = {name, nullptr};
  qt::ApplicationHost host(argc, argv, qt::ApplicationHost::Mode::kHeadless);

  DrivenQtRuntime runtime;
  bool main_shown = false;
  std::string main_title;
  bool main_planned = false;
  qt::WindowOutline outline;
  bool title_label_inside = false;
  bool corner_cut = false;
  runtime.plans[kMainWindowName] = [&](WindowId window) {
    if (main_planned) return;
    main_planned = true;
    main_shown = !runtime.IsWindowHidden(window);
    main_title = runtime.Title(window);
    outline = qt::OutlineOf(runtime, window);
    title_label_inside = qt::OutlineContainsControlCentre(runtime, window, kMainTitle);
    corner_cut = !qt::OutlineContains(runtime, window, outline.frame.width - 2, 2);
    runtime.Post(window, kEventAccepted, kMainInsert);
    runtime.Post(window, kEventAccepted, kMainExit);
  };
  runtime.plans[kFormWindowName] = [&](WindowId window) {
    DataFieldRef(kDatCompany)->SetText("Acme Rewards");
    DataFieldRef(kDatRefUrl)->SetText("http://acme.example/");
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
  EXPECT_EQ(company.substr(0, company.find_last_not_of(' ') + 1), "Acme Rewards");
  Close(data);
  std::filesystem::current_path(previous);
}

// A signal while the form holds typed changes: nothing is saved, no question waits for an answer,
// every window closes and the program ends with its settings written.
TEST(ProgramOnQt, TerminationSignalClosesTheFormWithoutSavingAndEnds) {
  testing::TempDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  int argc = 1;
  char name[] = "ordilan";
  char* argv[] = {name, nullptr};
  qt::ApplicationHost host(argc, argv, qt::ApplicationHost::Mode::kHeadless);
  qt::CatchTerminationSignals();
  ASSERT_GE(qt::TerminationSignalFd(), 0);

  DrivenQtRuntime runtime;
  runtime.plans[kMainWindowName] = [&](WindowId window) {
    runtime.Post(window, kEventAccepted, kMainInsert);
  };
  runtime.plans[kFormWindowName] = [&](WindowId window) {
    DataFieldRef(kDatCompany)->SetText("Typed but never saved");
    runtime.Display(window);
    std::raise(SIGTERM);
  };
  EXPECT_EQ(RunProgram(runtime), 0);
  EXPECT_TRUE(runtime.Terminating());
  EXPECT_EQ(runtime.opened, (std::vector<std::string>{kMainWindowName, kFormWindowName}));
  EXPECT_TRUE(std::filesystem::exists(dir.File("ordilan.INI")));
  FileDesc& data = DataDeclaration();
  data.name = dir.File("data");
  Open(data, kReadOnly | kDenyNone);
  ASSERT_EQ(ErrorCode(), 0) << ErrorText();
  EXPECT_EQ(Records(data), 0);
  Close(data);
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace ordilan
#endif
