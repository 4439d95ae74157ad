// Small helpers the benchmark programs share: stopping on a failed statement, SQLite set-up, and
// the random words that fill their files.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error_state.h"

namespace ordilan::bench {

// Stops the benchmark with the statement's error: a figure measured after a failure means nothing.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "%s: %d %s\n", what, ErrorCode(), ErrorText().c_str());
  std::exit(1);
}

inline void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

inline sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  return statement;
}

// Mixed-case letters, so that case-insensitive keys have work to do.
inline std::string RandomWord(std::mt19937& random, std::size_t length) {
  std::string word;
  for (std::size_t k = 0; k < length; ++k) {
    word.push_back(static_cast<char>((random() % 3 ? 'a' : 'A') + random() % 26));
  }
  return word;
}

// The command line of a bench program: sizes, and "--summary", which adds one machine-readable
// line per workload for bench/summary_bench ("=workload|size|ours|sqlite", times in seconds).
struct BenchArguments {
  std::vector<long> sizes;
  bool summary = false;
};

inline BenchArguments ParseBenchArguments(int argc, char** argv, std::vector<long> defaults) {
  BenchArguments arguments;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--summary") {
      arguments.summary = true;
    } else if (const long size = std::atol(argv[i]); size > 0) {
      arguments.sizes.push_back(size);
    }
  }
  if (arguments.sizes.empty()) arguments.sizes = std::move(defaults);
  return arguments;
}

inline bool& SummaryWanted() {
  static bool wanted = false;
  return wanted;
}

// One workload's two times (seconds) for the summary; nothing unless "--summary" was given.
inline void SummaryLine(std::string_view workload, long size, double ours, double sqlite) {
  if (!SummaryWanted()) return;
  std::printf("=%.*s|%ld|%.9f|%.9f\n", static_cast<int>(workload.size()), workload.data(), size,
              ours, sqlite);
  std::fflush(stdout);
}

}  // namespace ordilan::bench
