// The program's entry: the user's program on the Qt runtime, or the batch mode on the scripted
// runtime.
//
//   ordilan                          the program, on the user's display
//   ordilan --script FILE            the program driven by the actions of FILE; the transcript of
//                                    what it showed goes to standard output, failures to standard
//                                    error; exit status 0 when every action was used and nothing
//                                    failed, else 1
//   ordilan --print-to OUT.pdf       the report's pages go to that PDF file instead of a printer
//   ordilan --version
//
// Files (data.FWF, ordilan.INI) are kept in the working directory.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_runtime.h"
#include "app/batch_script.h"
#include "app/program.h"
#include "app/report_output.h"
#include "ordilan_version.h"

#ifdef ORDILAN_WITH_QT
#include "report/qt/report_output_device.h"
#include "ui/qt/application_host.h"
#include "ui/qt/qt_runtime.h"
#include "ui/qt/termination_signals.h"
#endif

namespace {

constexpr int kUsageExitCode = 2;
constexpr int kFailureExitCode = 1;

struct Arguments {
  bool version = false;
  std::string script;
  std::string print_to;
};

void Usage() {
  std::fprintf(stderr, "usage: ordilan [--script FILE] [--print-to OUT.pdf] | --version\n");
}

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const bool has_value = i + 1 < argc;
    if (word == "--version") {
      arguments.version = true;
    } else if (word == "--script" && has_value) {
      arguments.script = argv[++i];
    } else if (word == "--print-to" && has_value) {
      arguments.print_to = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

int RunBatch(const Arguments& arguments) {
  std::ifstream file(arguments.script, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "ordilan: cannot read %s\n", arguments.script.c_str());
    return kFailureExitCode;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<ordilan::BatchAction> actions;
  if (const auto error = ordilan::ParseBatchScript(text.str(), actions)) {
    std::fprintf(stderr, "ordilan: %s: line %d: %s\n", arguments.script.c_str(), error->line,
                 error->message.c_str());
    return kFailureExitCode;
  }
  ordilan::BatchRuntime runtime(std::cout);
  runtime.QueueScript(actions);
  (void)ordilan::RunProgram(runtime);
  const std::vector<std::string>& failures = runtime.Finish();
  for (const std::string& failure : failures) {
    std::fprintf(stderr, "ordilan: %s: %s\n", arguments.script.c_str(), failure.c_str());
  }
  return failures.empty() ? 0 : kFailureExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!ParseArguments(argc, argv, arguments) || (arguments.version && argc > 2)) {
    Usage();
    return kUsageExitCode;
  }
  if (arguments.version) {
    std::printf("ordilan %s\n", ORDILAN_VERSION);
    return 0;
  }
  ordilan::ReportOutput output;
  output.pdf_path = arguments.print_to;
  output.interactive = arguments.script.empty();
#ifdef ORDILAN_WITH_QT
  if (arguments.script.empty()) {
    ordilan::qt::CatchTerminationSignals();
    if (const std::string problem = ordilan::qt::DisplayProblem(); !problem.empty()) {
      std::fprintf(stderr, "ordilan: cannot start: %s (batch use: ordilan --script FILE)\n",
                   problem.c_str());
      return ordilan::qt::kNoDisplayExitCode;
    }
  }
  ordilan::qt::ApplicationHost host(argc, argv,
                                    arguments.script.empty()
                                        ? ordilan::qt::ApplicationHost::Mode::kDisplay
                                        : ordilan::qt::ApplicationHost::Mode::kHeadless);
  output.open_device = [](const std::string& pdf_path, bool may_ask) {
    ordilan::ReportDevice opened;
    opened.device = ordilan::qt::OpenReportOutputDevice(pdf_path, may_ask, opened.paper,
                                                        opened.target, opened.problem);
    return opened;
  };
  ordilan::SetReportOutput(output);
  if (arguments.script.empty()) {
    ordilan::qt::QtRuntime runtime;  // watches for termination signals from here on
    return ordilan::RunProgram(runtime);
  }
#else
  ordilan::SetReportOutput(output);
  if (arguments.script.empty()) {
    std::fprintf(stderr, "ordilan: built without windows; only --script FILE runs here\n");
    return kUsageExitCode;
  }
#endif
  return RunBatch(arguments);
}
