// Where the engine stands against SQLite in one table: runs fwf_sqlite_bench and view_bench (the
// programs beside this one) at the same sizes, collects every workload's two times and prints,
// per workload and size, the ratio ours/SQLite (below 1.0: we are faster). The load average of
// the machine is printed before and after, since the figures mean little on a busy machine.
// Usage: summary_bench [sizes...] (default 100000 1000000).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {

using namespace ordilan::bench;

struct Figures {
  double ours = 0;
  double sqlite = 0;
};

struct Workload {
  std::string program;
  std::string name;
  std::map<long, Figures> by_size;
};

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::filesystem::path ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : self.parent_path();
}

// Runs `program` with "--summary" and `sizes`, passing its own lines through to stderr, and adds
// its summary lines to `workloads` (kept in the order they first appear).
void Collect(const std::string& program, const std::vector<long>& sizes,
             std::vector<Workload>& workloads) {
  std::string command = (ProgramDirectory() / program).string() + " --summary";
  for (long size : sizes) command += " " + std::to_string(size);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    std::fprintf(stderr, "cannot run %s\n", command.c_str());
    std::exit(1);
  }
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (line[0] != '=') {
      std::fputs(line, stderr);
      continue;
    }
    char name[512];
    long size = 0;
    Figures figures;
    if (std::sscanf(line + 1, "%511[^|]|%ld|%lf|%lf", name, &size, &figures.ours,
                    &figures.sqlite) != 4) {
      continue;
    }
    Workload* found = nullptr;
    for (Workload& workload : workloads) {
      if (workload.program == program && workload.name == name) found = &workload;
    }
    if (found == nullptr) found = &workloads.emplace_back(Workload{program, name, {}});
    found->by_size[size] = figures;
  }
  if (const int status = ::pclose(pipe); status != 0) {
    // The figures it gave before it stopped still count; the table shows what is missing.
    std::fprintf(stderr, "%s failed (status %d)\n", command.c_str(), status);
    std::printf("%s stopped early (status %d): its later figures are missing\n", program.c_str(),
                status);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const BenchArguments arguments = ParseBenchArguments(argc, argv, {100000, 1000000});
  const std::string load_before = LoadAverage();
  std::vector<Workload> workloads;
  Collect("fwf_sqlite_bench", arguments.sizes, workloads);
  Collect("view_bench", arguments.sizes, workloads);
  std::printf("load average before %s, after %s\n", load_before.c_str(), LoadAverage().c_str());
  std::printf("%-52s", "workload (ratio ours/SQLite, times in seconds)");
  for (long size : arguments.sizes) std::printf(" | %9ld: ours    SQLite  ratio", size);
  std::printf("\n");
  for (const Workload& workload : workloads) {
    std::printf("%-52s", workload.name.c_str());
    for (long size : arguments.sizes) {
      const auto it = workload.by_size.find(size);
      if (it == workload.by_size.end()) {
        std::printf(" | %34s", "-");
        continue;
      }
      const Figures& f = it->second;
      std::printf(" | %9.6f %9.6f %6.2f%s", f.ours, f.sqlite,
                  f.sqlite > 0 ? f.ours / f.sqlite : 0.0,
                  f.sqlite > 0 && f.ours > f.sqlite ? "*" : " ");
    }
    std::printf("\n");
  }
  std::printf("* above 1.0\n");
  return 0;
}
