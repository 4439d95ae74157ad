#include "app/testing_program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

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
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    for (const EnvironmentChange& change : environment) {
      if (change.value == nullptr) {
        unsetenv(change.name.c_str());
      } else {
        setenv(change.name.c_str(), change.value, 1);
      }
    }
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  program.pid = child;
  return program;
}

ProgramResult FinishProgram(const RunningProgram& program) {
  ProgramResult result;
  int status = 0;
  if (program.pid > 0 && waitpid(program.pid, &status, 0) == program.pid && WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  }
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
  WriteWholeFile(directory + "/" + name, script);
  std::vector<std::string> arguments = {"--script", name};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  ProgramResult result = RunProgramIn(directory, arguments);
  unlink((directory + "/" + name).c_str());
  return result;
}

}  // namespace ordilan::testing
