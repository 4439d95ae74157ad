/*
 * Implements the POSIX file steps, whole-file reading and the crash-safe replacement that drives
 * the steps in order. ReplaceFileContents resolves a symbolic link to its target, picks the
 * permissions, creates a uniquely named temporary file beside the target, then writes, syncs,
 * closes, renames and syncs the directory. Any failure up to and including the rename removes the
 * temporary file. Every step is a virtual call, so a substituted FileReplaceSteps can fail any one
 * of them.
 */
#include "runtime/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ordilan {

namespace {

// Contents are written in pieces of this size; it bounds one write call, nothing more.
constexpr std::size_t kWriteChunk = 4096;
// Each name collision (EEXIST) moves on to the next counter value; after this many collisions the
// replacement gives up.
constexpr int kTemporaryNameAttempts = 100;

// "a/b.txt" gives "a", "b.txt" gives "." and "/b" gives "/".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that the contents really belong to: a symbolic link is followed to its target.
std::string ResolveTarget(const std::string& path) {
  struct stat link_info {};
  // A path that cannot be lstat'ed, or is not a link, is returned unchanged.
  if (lstat(path.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link is replaced by the file
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// Shared by every call in the process; fetch_add gives concurrent callers distinct numbers, and
// the pid in the name separates processes.
std::atomic<unsigned> temporary_counter{0};

}  // namespace

int FileReplaceSteps::CreateExclusive(const std::string& path, mode_t mode, bool keep_mode) {
  int fd;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  // open applies the umask to `mode`, so fchmod restores the exact bits when asked; if that fails,
  // the new file is unlinked so no empty file is left behind.
  if (fd >= 0 && keep_mode && fchmod(fd, mode) != 0) {
    close(fd);
    unlink(path.c_str());
    return -1;
  }
  return fd;
}

bool FileReplaceSteps::Write(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked; the loop resumes after the bytes already taken.
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool FileReplaceSteps::Sync(int fd) { return fsync(fd) == 0; }

bool FileReplaceSteps::Close(int fd) { return close(fd) == 0; }

bool FileReplaceSteps::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool FileReplaceSteps::SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a directory; the rename is as durable as they make it.
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

void FileReplaceSteps::Remove(const std::string& path) { unlink(path.c_str()); }

FileReplaceSteps& PosixFileReplaceSteps() {
  static FileReplaceSteps steps;
  return steps;
}

int ReadFileContents(const std::string& path, std::string& contents) {
  contents.clear();
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  struct stat info {};
  // A FIFO, device or directory is refused with EISDIR before any read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return EISDIR;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      // A read error drops what was read so far; the caller never sees partial contents.
      contents.clear();
      return error;
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return 0;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents,
                         FileReplaceSteps& steps) {
  if (path.empty()) return false;
  const std::string target = ResolveTarget(path);
  struct stat old_info {};
  const bool exists = stat(target.c_str(), &old_info) == 0;
  if (exists && !S_ISREG(old_info.st_mode)) return false;
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
  const mode_t mode = exists ? (old_info.st_mode & 07777) : 0666;

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temporary = target + ".tmp-" + std::to_string(getpid()) + "-" +
                std::to_string(temporary_counter.fetch_add(1));
    fd = steps.CreateExclusive(temporary, mode, exists);
    // Only a collision retries; any other creation failure ends the replacement at once.
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  bool ok = true;
  // Empty contents write nothing but are still synced and renamed, leaving an empty file.
  for (std::size_t offset = 0; ok && offset < contents.size(); offset += kWriteChunk) {
    const std::size_t size = std::min(kWriteChunk, contents.size() - offset);
    ok = steps.Write(fd, contents.data() + offset, size);
  }
  ok = ok && steps.Sync(fd);
  // Close comes first in the expression so the descriptor is closed even after a failed write or
  // sync.
  ok = steps.Close(fd) && ok;
  ok = ok && steps.Rename(temporary, target);
  if (!ok) {
    steps.Remove(temporary);
    return false;
  }
  // The new contents are already in place here; a failed directory sync still returns false.
  return steps.SyncDirectory(DirectoryOf(target));
}

}  // namespace ordilan
