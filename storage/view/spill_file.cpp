/*
 * Buffers packed rows in memory, writes them to an unlinked temporary file and reads them back by
 * byte offset. Append hands out the offset a row will have on disk, which is `written_` plus what
 * is still pending, and writes the buffer once it reaches a chunk. The first failure is kept in
 * `error_`, and every later Flush and ReadAt returns it. ReadAt sees only bytes already written,
 * so Flush must come before reading rows appended since the last write.
 */
#include "storage/view/spill_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/view/packed_rows.h"

namespace ordilan::view {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr std::uint32_t kMaxRowBytes = 64u << 20;  // far beyond any row; guards a bad length

}  // namespace

SpillFile::~SpillFile() {
  if (file_ != nullptr) std::fclose(file_);
}

int SpillFile::Create() {
  file_ = std::tmpfile();
  if (file_ == nullptr) return error_ = MapOsError(errno);
  return 0;
}

std::uint64_t SpillFile::Append(const Row& row) {
  // With 100 bytes on disk and 40 pending, the new row starts at byte 140.
  const std::uint64_t offset = written_ + pending_.size();
  PackRow(row, pending_);
  // A failure here is not lost: it stays in `error_` for the next Flush or ReadAt.
  if (pending_.size() >= kWriteChunk) (void)Flush();
  return offset;
}

int SpillFile::Flush() {
  if (error_ != 0) return error_;
  if (file_ == nullptr) return error_ = kErrorFileSystem;
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t wrote = ::pwrite(fileno(file_), pending_.data() + done, pending_.size() - done,
                                   static_cast<off_t>(written_ + done));
    if (wrote < 0 && errno == EINTR) continue;
    // A zero-byte write counts as a failure, so the loop cannot spin forever.
    if (wrote <= 0) return error_ = wrote < 0 ? MapOsError(errno) : kErrorFileSystem;
    done += static_cast<std::size_t>(wrote);
  }
  // `written_` moves only once the whole buffer is down; after a failure the pending bytes stay.
  written_ += pending_.size();
  pending_.clear();
  return 0;
}

int SpillFile::ReadAt(std::uint64_t offset, Row& row, std::uint64_t* next) const {
  if (error_ != 0) return error_;
  auto read_exactly = [&](char* to, std::size_t size, std::uint64_t at) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got =
          ::pread(fileno(file_), to + done, size - done, static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  };
  char head[4];
  // Checking against `written_` makes a row that is still pending fail instead of reading past the
  // file's end.
  if (offset + 4 > written_ || !read_exactly(head, 4, offset)) return kErrorFileSystem;
  const std::uint32_t length = PackedLength(std::string_view(head, 4));
  // The length counts its own four bytes, since the whole row is read again from `offset`.
  if (length < 12 || length > kMaxRowBytes || offset + length > written_) return kErrorFileSystem;
  std::string bytes(length, '\0');
  if (!read_exactly(bytes.data(), length, offset)) return kErrorFileSystem;
  if (!UnpackRow(bytes, row)) return kErrorFileSystem;
  if (next != nullptr) *next = offset + length;
  return 0;
}

}  // namespace ordilan::view
