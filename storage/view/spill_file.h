#pragma once
// A temporary file of rows for sorting beyond the memory budget. The file is created unlinked
// (tmpfile), so it disappears when it is closed and also when the process dies: nothing of it
// outlives the view, and a crash leaves nothing behind to clean up.
//
// Each row is stored packed (packed_rows.h); the file never leaves the process that wrote it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "storage/view/row.h"

namespace ordilan::view {

class SpillFile {
 public:
  SpillFile() = default;
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  ~SpillFile();

  // Creates the file. 0, or the error code of the host's failure.
  [[nodiscard]] int Create();
  // Appends a row; returns its offset. Writes are buffered; Flush before reading.
  std::uint64_t Append(const Row& row);
  // Writes what is buffered. 0 or the error code of a failed write (also of earlier appends).
  [[nodiscard]] int Flush();
  // Reads the row at `offset`; `next` receives the offset after it. 0 or an error code.
  [[nodiscard]] int ReadAt(std::uint64_t offset, Row& row, std::uint64_t* next = nullptr) const;

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t written_ = 0;  // bytes on disk
  std::string pending_;        // bytes after them, not yet written
  int error_ = 0;
};

}  // namespace ordilan::view
