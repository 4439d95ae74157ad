#pragma once
// Runs the built program as a user or a test harness would: in a given working directory, with
// given arguments and environment changes, its standard output and error caught in files.
#include <string>
#include <utility>
#include <vector>

namespace ordilan::testing {

struct ProgramResult {
  int exit_code = -1;  // -1: it did not end normally (a signal)
  std::string out;
  std::string err;
};

struct EnvironmentChange {
  std::string name;
  const char* value = nullptr;  // nullptr removes the variable
};

// A started program not yet waited for.
struct RunningProgram {
  int pid = -1;
  std::string out_path;
  std::string err_path;
};

// Starts the program built with the tests (ORDILAN_PROGRAM) in `directory`; FinishProgram waits
// for its end and collects what it wrote.
RunningProgram StartProgramIn(const std::string& directory,
                              const std::vector<std::string>& arguments,
                              const std::vector<EnvironmentChange>& environment = {});
ProgramResult FinishProgram(const RunningProgram& program);

// Runs the program built with the tests (ORDILAN_PROGRAM) in `directory` to its end.
ProgramResult RunProgramIn(const std::string& directory, const std::vector<std::string>& arguments,
                           const std::vector<EnvironmentChange>& environment = {});

// Writes `script` to `directory`/`name` and runs `ordilan --script` on it (plus `extra`).
ProgramResult RunScriptIn(const std::string& directory, const std::string& script,
                          const std::vector<std::string>& extra = {},
                          const std::string& name = "script.txt");

// The text pdftotext reads from the PDF at `path` (its layout kept); empty when it reads none.
std::string PdfText(const std::string& path);

// Adds records to `directory`/data.FWF with the fwf tool (FWF_TOOL), one per (company, rates)
// pair; the other fields get fixed values.
void SeedWithFwfTool(const std::string& directory,
                     const std::vector<std::pair<std::string, std::string>>& rows);

}  // namespace ordilan::testing
