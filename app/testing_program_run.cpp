/*
 * Starts the program built with the tests as a child process in a chosen working directory, with
 * arguments and environment changes applied in the child only, and sends its standard output and
 * error to two files in that directory. StartProgramIn forks and execs without waiting;
 * FinishProgram waits for the child, reads both files and then deletes them, so the files exist
 * only between those two calls. RunProgramIn and RunScriptIn chain the two calls, while PdfText
 * and SeedWithFwfTool run outside tools to read results and seed data.
 */
#include "app/testing_program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "runtime/testing_temp_dir.h"

namespace ordilan::testing {

RunningProgram StartProgramIn(const std::string& directory,
                              const std::vector<std::string>& arguments,
                              const std::vector<EnvironmentChange>& environment) {
  RunningProgram program{.out_path = directory + "/.program-out",
                         .err_path = directory + "/.program-err"};
  const std::string& out_path = program.out_path;
  const std::string& err_path = program.err_path;
  std::vector<std::string> words = {ORDILAN_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers are taken after every insert, so no later growth of words can move the strings
  // they point into; both vectors stay alive until execv in the child.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Changes are made after the fork, so the test process keeps its own environment.
    for (const EnvironmentChange& change : environment) {
      if (change.value == nullptr) {
        unsetenv(change.name.c_str());
      } else {
        setenv(change.name.c_str(), change.value, 1);
      }
    }
    // Both files are opened before the chdir: their paths begin with directory, so a relative
    // directory would point somewhere else once the child has moved into it.
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 126 marks a failed setup and 127 a failed exec, so FinishProgram reports them as ordinary
    // exit codes.
    if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // If fork failed, child is -1 and FinishProgram skips the wait, leaving exit_code at -1.
  program.pid = child;
  return program;
}

ProgramResult FinishProgram(const RunningProgram& program) {
  ProgramResult result;
  int status = 0;
  // exit_code stays -1 when there is no child, when the wait fails, or when the child was ended by
  // a signal rather than an exit.
  if (program.pid > 0 && waitpid(program.pid, &status, 0) == program.pid && WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  }
  // The files are read and removed even when the wait failed.
  result.out = ReadWholeFile(program.out_path);
  result.err = ReadWholeFile(program.err_path);
  unlink(program.out_path.c_str());
  unlink(program.err_path.c_str());
  return result;
}

ProgramResult RunProgramIn(const std::string& directory, const std::vector<std::string>& arguments,
                           const std::vector<EnvironmentChange>& environment) {
  return FinishProgram(StartProgramIn(directory, arguments, environment));
}

ProgramResult RunScriptIn(const std::string& directory, const std::string& script,
                          const std::vector<std::string>& extra, const std::string& name) {
  // The program runs with directory as its working directory, so the bare name passed to --script
  // resolves to this file.
  WriteWholeFile(directory + "/" + name, script);
  std::vector<std::string> arguments = {"--script", name};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  ProgramResult result = RunProgramIn(directory, arguments);
  unlink((directory + "/" + name).c_str());
  return result;
}

std::string PdfText(const std::string& path) {
  std::string text;
  // The "-" sends the text to standard output, and the discarded error output means a missing tool
  // or an unreadable PDF simply yields an empty string.
  const std::string command = "pdftotext -layout '" + path + "' - 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

void SeedWithFwfTool(const std::string& directory,
                     const std::vector<std::pair<std::string, std::string>>& rows) {
  const std::string csv = directory + "/seed.csv";
  std::ofstream out(csv);
  out << "COMPANY,RATES,USERID,PASSWORD,REFURL,RECEIVEDCHECK\n";
  // Values are written unquoted, so rows must not contain commas or line breaks.
  for (const auto& [company, rates] : rows) out << company << "," << rates << ",u,p,http://x,no\n";
  out.close();
  const std::string command =
      std::string(FWF_TOOL) + " import '" + directory + "/data.FWF' '" + csv + "' >/dev/null";
  // A failing ASSERT_EQ returns from this function only; the calling test continues unless it
  // checks for fatal failures.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

}  // namespace ordilan::testing
