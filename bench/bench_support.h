// Small helpers the benchmark programs share: stopping on a failed statement, SQLite set-up, and
// the random words that fill their files.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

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

}  // namespace ordilan::bench
