// The program as a process: the batch mode's transcript, exit status and failures, and a start
// where no display can be reached.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/testing_program_run.h"
#include "runtime/testing_temp_dir.h"

namespace ordilan {
namespace {

using testing::RunScriptIn;

// Counts newline characters, so a text ending in one line break counts as 1.
int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ProgramProcess, ExitOnAnEmptyFolderCreatesTheFileAndWritesTheSettings) {
  testing::TempDir dir;
  // A comment line then one press. The expected transcript shows the window opening, its list and
  // its closing.
  const auto result = RunScriptIn(dir.path(), "# leave at once\npress 7\n");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "window: Quessel organizer\n"
            "list: Quessel organizer | 8 | 0\n"
            "closed: Quessel organizer\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(std::filesystem::exists(dir.File("data.FWF")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("ordilan.INI")));
}

TEST(ProgramProcess, AFatalErrorShowsItsBoxOnceAndStopsTheScript) {
  testing::TempDir dir;
  // 5000 bytes of 'x', which the data file cannot be opened as.
  testing::WriteWholeFile(dir.File("data.FWF"), std::string(5000, 'x'));  // not an FWF file
  const auto result = RunScriptIn(dir.path(), "answer OK\npress 7\n");
  EXPECT_EQ(result.out,
            "box: File Access Error | File (data) could not be opened.  Error: Invalid Data File "
            "(36).  Press OK to end this application | OK\n");
  EXPECT_EQ(result.exit_code, 1);
  // The stop, once, and the action the program never got to.
  EXPECT_EQ(Lines(result.err), 2) << result.err;
  EXPECT_NE(result.err.find("halt: the program stopped (exit code 0): File Access Error"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("line 2"), std::string::npos) << result.err;
}

struct FailingScript {
  const char* script;
  const char* failure;  // a part of standard error
};

TEST(ProgramProcess, FailuresNameTheScriptLineAndEndWithStatusOne) {
  // Each script fails in a different way: an unknown action, an unused action or answer, a script
  // with nothing to do, and arguments out of range. Each failure must name its cause, and most
  // name the line.
  const FailingScript cases[] = {
      {"press 7\njump 3\n", "line 2: unknown action"},
      {"press 99\n", "line 1:"},
      {"press 7\npress 7\n", "line 2: action not used"},
      {"answer Yes\npress 7\n", "line 1: answer not used"},
      {"\n# nothing to do\n", "waits for an event"},
      {"type 999 x\n", "line 1:"},
  };
  for (const FailingScript& each : cases) {
    SCOPED_TRACE(each.script);
    testing::TempDir dir;
    const auto result = RunScriptIn(dir.path(), each.script);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(each.failure), std::string::npos) << result.err;
  }
}

TEST(ProgramProcess, AScriptThatCannotBeReadIsOneClearFailure) {
  testing::TempDir dir;
  // When the script cannot be read, the program stops before the data file is created.
  const auto result = testing::RunProgramIn(dir.path(), {"--script", "missing.txt"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(Lines(result.err), 1) << result.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("data.FWF")));
}

TEST(ProgramProcess, WithoutADisplayItSaysSoInOneLine) {
  // The three environments are: no display variables at all; DISPLAY pointing at a server that is
  // not there; and the same with the xcb platform forced.
  const std::vector<std::vector<testing::EnvironmentChange>> environments = {
      {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}},
      {{"DISPLAY", ":4242"}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", nullptr}},
      {{"DISPLAY", ":4242"}, {"WAYLAND_DISPLAY", nullptr}, {"QT_QPA_PLATFORM", "xcb"}},
  };
  for (const auto& environment : environments) {
    testing::TempDir dir;
    const auto result = testing::RunProgramIn(dir.path(), {}, environment);
    EXPECT_NE(result.exit_code, 0);
    // The run helper reports -1 when the process ended by a signal.
    EXPECT_NE(result.exit_code, -1) << "ended by a signal (a toolkit abort)";
    EXPECT_EQ(Lines(result.err), 1) << result.err;
    EXPECT_NE(result.err.find("display"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("data.FWF")));
  }
}

#ifdef ORDILAN_WITH_QT
// Logout, a closed terminal or Ctrl+C: the program closes as through Exit, settings written.
TEST(ProgramProcess, ATerminationSignalClosesTheProgramAsExitWould) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal_number);
    testing::TempDir dir;
    const testing::RunningProgram program =
        testing::StartProgramIn(dir.path(), {}, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_GT(program.pid, 0);
    // The data file appears after the handlers are in place (they come first thing in main).
    for (int wait = 0; wait < 600 && !std::filesystem::exists(dir.File("data.FWF")); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(dir.File("data.FWF")));
    ASSERT_EQ(::kill(program.pid, signal_number), 0);
    const auto result = testing::FinishProgram(program);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("ordilan.INI")));
  }
}
#endif

TEST(ProgramProcess, UsageAndVersion) {
  testing::TempDir dir;
  const auto version = testing::RunProgramIn(dir.path(), {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // An rfind at position 0 that returns 0 means the output starts with "ordilan ".
  EXPECT_EQ(version.out.rfind("ordilan ", 0), 0u);
  const auto usage = testing::RunProgramIn(dir.path(), {"--bogus"});
  // An unknown option ends with status 2, separate from a failed script's 1.
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_NE(usage.err.find("usage"), std::string::npos);
}

}  // namespace
}  // namespace ordilan
