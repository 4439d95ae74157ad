#pragma once
// Replacing a small file's whole contents so that a crash at any moment leaves either the old file
// or the new one on disk, never a mixture or a truncated file:
//
//   1. create "<path>.tmp-<pid>-<n>" beside the file (same directory, so rename stays atomic),
//      with the old file's permissions (or 0666 less the umask for a new file);
//   2. write the contents and fsync the temporary file;
//   3. rename it over the path, then fsync the directory so that the rename itself is durable.
//
// A failure at any step removes the temporary file and leaves the old file as it was. A crash
// between 1 and 3 can leave a stray temporary file, never a damaged target. When the path is a
// symbolic link the file it points at is replaced and the link kept.
//
// The steps go through FileReplaceSteps so that tests can fail or stop the process at any one of
// them; production code uses the POSIX steps.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace ordilan {

class FileReplaceSteps {
 public:
  virtual ~FileReplaceSteps() = default;
  // Creates `path` exclusively; `mode` is applied exactly when `keep_mode`, else less the umask.
  // Returns the descriptor or -1.
  virtual int CreateExclusive(const std::string& path, mode_t mode, bool keep_mode);
  virtual bool Write(int fd, const char* data, std::size_t size);
  virtual bool Sync(int fd);
  virtual bool Close(int fd);
  virtual bool Rename(const std::string& from, const std::string& to);
  virtual bool SyncDirectory(const std::string& directory);
  virtual void Remove(const std::string& path);
};

// The POSIX steps, shared by every caller.
FileReplaceSteps& PosixFileReplaceSteps();

// Reads a whole regular file into `contents`: 0, or the errno of the failure (a directory or
// other non-regular file gives EISDIR).
[[nodiscard]] int ReadFileContents(const std::string& path, std::string& contents);

// Replaces the contents of `path` as described above. The containing directory must exist.
[[nodiscard]] bool ReplaceFileContents(const std::string& path, std::string_view contents,
                                       FileReplaceSteps& steps = PosixFileReplaceSteps());

}  // namespace ordilan
