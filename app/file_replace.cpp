/*
 * Writes the new content into a temporary file created exclusively beside the target, in pieces of
 * at most kWriteChunk bytes, then flushes and closes it and durably renames it over the target.
 * The result is the strerror text of the first failing step, or an empty string; once the
 * temporary exists, a failure deletes it.
 */
#include "app/file_replace.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace ordilan {
namespace {

// Large files go out in pieces so that no single write is unbounded.
constexpr std::size_t kWriteChunk = 1 << 20;

std::string Explain(int error) { return std::strerror(error); }

}  // namespace

std::string ReplaceFileContents(os::FileSystem& fs, const std::string& path,
                                std::string_view bytes) {
  // Shared by every call in the process; together with the process id it makes each temporary name
  // new.
  static std::atomic<unsigned> counter{0};
  std::unique_ptr<os::File> file;
  std::string temporary;
  os::IoStatus io;
  // A name already taken (EEXIST) moves on to the next counter value, for up to 100 tries; any
  // other error stops at once, and 100 taken names end with that EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".~new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    io = fs.Open(temporary, os::Access::kReadWrite, os::Sharing::kDenyAll,
                 os::Disposition::kCreateNew, &file);
    if (io.error != EEXIST) break;
  }
  if (!io.ok()) return Explain(io.error);
  for (std::size_t at = 0; io.ok() && at < bytes.size(); at += kWriteChunk) {
    const std::size_t size = std::min(kWriteChunk, bytes.size() - at);
    io = file->WriteAt(at, bytes.data() + at, size);
  }
  if (io.ok()) io = file->Flush();
  // The file is closed before the rename, so the rename never acts on a temporary that is still
  // open.
  file.reset();
  if (io.ok()) io = os::DurableRename(&fs, temporary, path);
  if (!io.ok()) {
    (void)fs.Delete(temporary);
    return Explain(io.error);
  }
  return {};
}

}  // namespace ordilan
