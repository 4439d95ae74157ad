// Program start: the static initialisers' order, the runtime version check and the refusal path.
#include "app/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "app/globals.h"
#include "app/version_check.h"
#include "runtime/error_state.h"
#include "runtime/testing_temp_dir.h"
#include "storage/statements.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

// Priorities 1 to 255 run from highest to lowest, and equal priorities keep their table order. The
// entries at 0 and 256 are expected never to run.
TEST(StaticInitialisers, RunByDescendingPriorityAndTableOrderWithinOne) {
  std::string order;
  // Each entry's action appends its own letter, so the string records the order in which
  // RunStaticInitialisers called them.
  auto mark = [&order](char c) { return [&order, c] { order.push_back(c); }; };
  const std::vector<StaticInitialiser> table = {
      {5, mark('a')}, {200, mark('b')}, {5, mark('c')},   {255, mark('d')},
      {1, mark('e')}, {0, mark('x')},   {256, mark('y')}, {200, mark('f')},
  };
  RunStaticInitialisers(table);
  // Trace: d at 255, then b and f at 200 in table order, then a and c at 5, then e at 1; x and y
  // add nothing.
  EXPECT_EQ(order, "dbface");
}

TEST(StaticInitialisers, TheApplicationsOwnClearsTheRecordBufferAndTheCallVariables) {
  FileDesc& data = DataDeclaration();
  // The record is filled with 'x' and the call variables are set non-zero first, so the checks
  // below pass only if the program's initialisers wrote them.
  std::fill(data.record.begin(), data.record.end(), 'x');
  CallRequest = 3;
  CallResponse = 2;
  ToolbarRequest = 2008;
  RunStaticInitialisers(ProgramInitialisers());
  EXPECT_EQ(std::string(data.record.begin(), data.record.end()), std::string(kDataRecordSize, ' '));
  EXPECT_EQ(CallRequest, 0);
  EXPECT_EQ(CallResponse, 0);
  EXPECT_EQ(ToolbarRequest, 0);
}

// A printf format: %s receives the version text the program was built for, and the second sentence
// names the runtime's own version.
constexpr const char* kReleaseRefusal =
    "This program or a component DLL requires V5RUNX version %s or later\r\nThis version is "
    "5.002.00";
constexpr const char* kBetaRefusal =
    "This program or a component DLL was built using the beta release of Velmora 5\r\nIt will not "
    "operate correctly with this copy of V5RUNX\r\nPlease obtain a new version of this program";

struct VersionCase {
  RuntimeVersion built_for;
  const char* refusal;  // nullptr: accepted
  const char* version_text;
};

// The cases expect acceptance only for the word 0x105 with a minor of 2 or less. In the expected
// text, 0x105 reads as 5 and 0x104 as 4, the minor takes three digits and the third field two, so
// {0x104, 1, 5} gives 4.001.05. A word without kReleaseBuildBit gets the beta text.
TEST(RuntimeVersionCheck, AcceptsOnlyItsOwnWordWithAMinorNotAboveItsOwn) {
  const VersionCase cases[] = {
      {{0x105, 2, 0}, nullptr, ""},
      {{0x105, 0, 7}, nullptr, ""},
      {{0x105, 3, 0}, kReleaseRefusal, "5.003.00"},
      {{0x106, 2, 0}, kReleaseRefusal, "6.002.00"},
      {{0x104, 1, 5}, kReleaseRefusal, "4.001.05"},
      {{0x005, 2, 0}, kBetaRefusal, ""},
      {{0x105 & ~kReleaseBuildBit, 0, 0}, kBetaRefusal, ""},
  };
  for (const VersionCase& each : cases) {
    SCOPED_TRACE(std::to_string(each.built_for.word) + " minor " +
                 std::to_string(each.built_for.minor));
    const auto box = CheckRuntimeVersion(each.built_for);
    if (each.refusal == nullptr) {
      EXPECT_FALSE(box.has_value());
      continue;
    }
    ASSERT_TRUE(box.has_value());
    char expected[512];
    // The beta format has no %s, so its empty version_text is passed but never read.
    std::snprintf(expected, sizeof expected, each.refusal, each.version_text);
    EXPECT_EQ(box->text, expected);
    EXPECT_EQ(box->caption, "Velmora 5 Runtime Library");
    EXPECT_EQ(box->icon, MessageIcon::kError);
    EXPECT_EQ(box->buttons, kButtonOk);
  }
}

// Runs the program with the working directory in a fresh folder.
class ProgramRun : public ::testing::Test {
 protected:
  // Files opened by relative name, such as data.FWF and ordilan.INI, land in the fresh folder.
  // TearDown restores the previous directory so later tests are not affected.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }
  bool Exists(const char* name) const { return std::filesystem::exists(dir_.File(name)); }

  testing::TempDir dir_;
  std::filesystem::path previous_;
};

// Minor 3 is above the runtime's own 2, so the single queued OK answers the refusal box. The run
// returns 0 before any window title is shown or any file is created.
TEST_F(ProgramRun, ARefusedRuntimeShowsItsBoxAndEndsWithZeroWithoutTouchingAnyFile) {
  ScriptedRuntime runtime;
  // Messages passed to this handler are recorded as test failures.
  runtime.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
  runtime.QueueAnswer(kButtonOk);
  EXPECT_EQ(RunProgram(runtime, {0x105, 3, 0}), 0);
  ASSERT_EQ(runtime.MessageBoxesShown().size(), 1u);
  EXPECT_EQ(runtime.MessageBoxesShown()[0].request.caption, "Velmora 5 Runtime Library");
  EXPECT_TRUE(runtime.TitlesShown().empty());
  EXPECT_FALSE(Exists("data.FWF"));
  EXPECT_FALSE(Exists("ordilan.INI"));
}

TEST_F(ProgramRun, ExitWritesTheSettingsAndClosesTheFileItCreated) {
  ScriptedRuntime runtime;
  runtime.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
  runtime.QueuePress(7);
  EXPECT_EQ(RunProgram(runtime), 0);
  EXPECT_EQ(runtime.TitlesShown(), std::vector<std::string>{"Quessel organizer"});
  EXPECT_TRUE(Exists("data.FWF"));
  EXPECT_NE(testing::ReadWholeFile(dir_.File("ordilan.INI")).find("[__Dont_Touch_Me__]"),
            std::string::npos);
  // Each global reference set during the run is expected back at null after it ends.
  EXPECT_EQ(DataRelationsRef, nullptr);
  EXPECT_EQ(DataFileRef, nullptr);
  EXPECT_EQ(ProgramRuntime(), nullptr);
  EXPECT_EQ(DataFile.FILE, nullptr);
  EXPECT_EQ(runtime.PendingActions(), 0u);
  // Nobody holds the file any more: an exclusive open succeeds.
  FileDesc& data = DataDeclaration();
  data.name = dir_.File("data");
  // kDenyAll asks for exclusive use, so an error code of 0 shows that the run left no handle open.
  Open(data, kReadWrite | kDenyAll);
  EXPECT_EQ(ErrorCode(), 0) << ErrorText();
  Close(data);
}

}  // namespace
}  // namespace ordilan
