// Start-up: how long from the program's start until its main window shows the first page of a
// `data` file of many records (default 100000). Three figures, each the median of several runs
// with the file in the page cache:
//   exec       starting the program's binary until it exits from --version: loading it and its
//              libraries, before any window or file;
//   toolkit    creating the application object (fonts, platform plugin);
//   first page RunProgram until the main window is sized with its list filled, then painted once.
// exec + toolkit + first page is the time a user waits; the first run's figures (in brackets) are
// what a user starting the program once meets: the process pays its one-time costs (styles, fonts,
// the first window) there. The windows are real Qt widgets on the
// offscreen platform unless QT_QPA_PLATFORM names another. Usage: startup_bench [records] [runs].
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/data_dictionary.h"
#include "app/program.h"
#include "app/window_definitions.h"
#include "bench/bench_support.h"
#include "bench/program_data.h"
#include "runtime/error_state.h"
#include "storage/statements.h"
#include "ui/qt/application_host.h"
#include "ui/qt/paint_probe.h"
#include "ui/qt/testing_driven_runtime.h"
#include "ui/qt/user_input_probe.h"

namespace {

using namespace ordilan;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double ExecMilliseconds() {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    execl(ORDILAN_PROGRAM, ORDILAN_PROGRAM, "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    bench::Fail("ordilan --version");
  }
  return MillisecondsSince(start);
}

struct FirstPage {
  double shown = 0;    // RunProgram until the main window is up with its list filled
  double painted = 0;  // ... and drawn once
  int rows = 0;
};

FirstPage RunToFirstPage() {
  qt::DrivenQtRuntime runtime;
  FirstPage result;
  bool measured = false;
  Clock::time_point start;
  runtime.plans[kMainWindowName] = [&](WindowId window) {
    if (measured) return;
    measured = true;
    result.shown = MillisecondsSince(start);
    qt::PaintWindowNow(runtime, window);
    result.painted = MillisecondsSince(start);
    result.rows = static_cast<int>(qt::ListCells(runtime, window, kMainList).size());
    runtime.Post(window, kEventAccepted, kMainExit);
  };
  start = Clock::now();
  if (RunProgram(runtime) != 0 || !measured) bench::Fail("the program's run");
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 7);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("startup_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  {
    FileDesc& data = DataDeclaration();
    data.name = (dir / "data").string();
    Create(data);
    Open(data, kReadWrite | kDenyNone);
    if (ErrorCode() != 0) bench::Fail("create data");
    const auto start = Clock::now();
    bench::FillProgramData(data, records);
    Close(data);
    std::printf("%d records written in %.2f s\n", records, MillisecondsSince(start) / 1000);
  }

  std::vector<double> exec;
  for (int i = 0; i < runs; ++i) exec.push_back(ExecMilliseconds());

  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto toolkit_start = Clock::now();
  qt::ApplicationHost host(argc, argv, qt::ApplicationHost::Mode::kDisplay);
  const double toolkit = MillisecondsSince(toolkit_start);

  std::vector<double> shown;
  std::vector<double> painted;
  int rows = 0;
  for (int i = 0; i < runs; ++i) {
    const FirstPage page = RunToFirstPage();
    shown.push_back(page.shown);
    painted.push_back(page.painted);
    rows = page.rows;
  }
  std::printf("platform %s, %d runs, medians in ms (first run in brackets)\n",
              std::getenv("QT_QPA_PLATFORM"), runs);
  std::printf("  exec                    %7.1f  (%.1f)\n", Median(exec), exec.front());
  std::printf("  toolkit                 %7.1f  (one run)\n", toolkit);
  std::printf("  first page shown        %7.1f  (%.1f), %d rows in the list\n", Median(shown),
              shown.front(), rows);
  std::printf("  first page painted      %7.1f  (%.1f)\n", Median(painted), painted.front());
  std::printf("  start to first page     %7.1f  (%.1f)\n", Median(exec) + toolkit + Median(painted),
              exec.front() + toolkit + painted.front());
  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
  return rows > 0 ? 0 : 1;
}
