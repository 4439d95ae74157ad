// POSIX files with open file description locks.
//
// Sharing modes have no POSIX counterpart, so they are kept with the same locks, on four bytes far
// beyond any data the engine locks (kShareBase): every open holds a shared lock on the byte of each
// right it uses (read, write) and of each right it denies others (deny read, deny write). After
// taking its own bytes an open tests the opposite bytes; if any other open holds one, it lets go
// and reports a sharing violation. Taking before testing means two racing opens can both fail, but
// never both succeed.
//
// Descriptors are opened read-write whenever the permissions allow, because an exclusive lock needs
// a writable descriptor; the Access given at open is enforced here instead. On a file this process
// may only read, exclusive locks fall back to shared ones.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "storage/os/file.h"
#include "storage/os/view_guard.h"

namespace ordilan::os {
namespace {

constexpr std::uint64_t kShareBase = std::uint64_t{1} << 62;
enum ShareByte : std::uint64_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

IoStatus Errno() { return IoStatus{errno}; }

// File systems of this machine's own disks and memory, where a shared mapping shows every write
// to the file at once. Anything else (network file systems above all) is left to reads.
bool OnLocalFileSystem(int fd) {
  struct statfs fs;
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

struct flock RangeLock(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // required by open file description locks
  return lock;
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, Access access, bool writable_fd)
      : fd_(fd), access_(access), writable_fd_(writable_fd) {}
  ~PosixFile() override {
    if (head_ != nullptr) ::munmap(head_, head_length_);
    ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  IoStatus ReadAt(std::uint64_t offset, void* buffer, std::size_t size,
                  std::size_t* read_bytes) override {
    *read_bytes = 0;
    if (access_ == Access::kWrite) return IoStatus{EBADF};
    auto* out = static_cast<char*>(buffer);
    while (*read_bytes < size) {
      ssize_t n = ::pread(fd_, out + *read_bytes, size - *read_bytes,
                          static_cast<off_t>(offset + *read_bytes));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Errno();
      }
      if (n == 0) break;
      *read_bytes += static_cast<std::size_t>(n);
    }
    return IoStatus::Ok();
  }

  IoStatus WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) override {
    if (access_ == Access::kRead) return IoStatus{EBADF};
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return Errno();
      }
      if (n == 0) return IoStatus{ENOSPC};
      done += static_cast<std::size_t>(n);
    }
    return IoStatus::Ok();
  }

  IoStatus Flush() override {
    if (access_ == Access::kRead) return IoStatus::Ok();
    return ::fdatasync(fd_) == 0 ? IoStatus::Ok() : Errno();
  }

  IoStatus Truncate(std::uint64_t size) override {
    if (access_ == Access::kRead) return IoStatus{EBADF};
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? IoStatus::Ok() : Errno();
  }

  IoStatus Empty() { return ::ftruncate(fd_, 0) == 0 ? IoStatus::Ok() : Errno(); }

  IoStatus Size(std::uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return Errno();
    *size = static_cast<std::uint64_t>(st.st_size);
    return IoStatus::Ok();
  }

  IoStatus Lock(std::uint64_t offset, std::uint64_t length, bool wait) override {
    return SetLock(writable_fd_ ? F_WRLCK : F_RDLCK, offset, length, wait);
  }

  IoStatus Unlock(std::uint64_t offset, std::uint64_t length) override {
    return SetLock(F_UNLCK, offset, length, false);
  }

  void WillRead(std::uint64_t offset, std::uint64_t length) override {
    (void)::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(length),
                          POSIX_FADV_WILLNEED);
  }

  const std::uint8_t* MapHead(std::size_t length) override {
    if (head_ != nullptr) {
      return length <= head_length_ ? static_cast<const std::uint8_t*>(head_) : nullptr;
    }
    if (access_ == Access::kWrite || length == 0 || !OnLocalFileSystem(fd_)) return nullptr;
    if (!InstallViewGuard()) return nullptr;  // an unguarded view could stop the process
    struct stat st;
    if (::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < length) return nullptr;
    void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) return nullptr;
    head_ = view;
    head_length_ = length;
    return static_cast<const std::uint8_t*>(head_);
  }

  IoStatus SetLock(short type, std::uint64_t offset, std::uint64_t length, bool wait) {
    struct flock lock = RangeLock(type, offset, length);
    for (;;) {
      if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return IoStatus::Ok();
      if (errno == EINTR) continue;
      if (errno == EACCES) return IoStatus{kLockBusy};
      return Errno();
    }
  }

  // True when another open holds a lock on the sharing byte.
  bool OtherHolds(ShareByte byte) {
    struct flock lock = RangeLock(F_WRLCK, kShareBase + byte, 1);
    if (::fcntl(fd_, F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
  }

  IoStatus ApplySharing(Sharing sharing) {
    const bool reads = access_ != Access::kWrite;
    const bool writes = access_ != Access::kRead;
    const bool denies_read = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyRead;
    const bool denies_write = sharing == Sharing::kDenyAll || sharing == Sharing::kDenyWrite;
    const struct {
      bool mine;
      ShareByte own;
      ShareByte opposite;
    } rights[] = {{reads, kHasRead, kDeniesRead},
                  {writes, kHasWrite, kDeniesWrite},
                  {denies_read, kDeniesRead, kHasRead},
                  {denies_write, kDeniesWrite, kHasWrite}};
    for (const auto& right : rights) {
      if (!right.mine) continue;
      IoStatus status = SetLock(F_RDLCK, kShareBase + right.own, 1, true);
      if (!status.ok()) return status;
    }
    for (const auto& right : rights) {
      if (right.mine && OtherHolds(right.opposite)) return IoStatus{kSharingViolation};
    }
    return IoStatus::Ok();
  }

 private:
  int fd_;
  Access access_;
  bool writable_fd_;
  void* head_ = nullptr;  // MapHead's view
  std::size_t head_length_ = 0;
};

class PosixFileSystem final : public FileSystem {
 public:
  IoStatus Open(const std::string& path, Access access, Sharing sharing, Disposition disposition,
                std::unique_ptr<File>* file) override {
    file->reset();
    int flags = O_CLOEXEC;
    switch (disposition) {
      case Disposition::kOpenExisting:
        break;
      case Disposition::kOpenOrCreate:
      case Disposition::kCreateAlways:
        flags |= O_CREAT;
        break;
      case Disposition::kCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    }
    bool writable_fd = true;
    int fd = ::open(path.c_str(), flags | O_RDWR, 0666);
    if (fd < 0 && access == Access::kRead && (errno == EACCES || errno == EROFS)) {
      writable_fd = false;
      fd = ::open(path.c_str(), flags | O_RDONLY, 0666);
    }
    if (fd < 0) return Errno();
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return IoStatus{EISDIR};
    }
    auto opened = std::make_unique<PosixFile>(fd, access, writable_fd);
    if (IoStatus status = opened->ApplySharing(sharing); !status.ok()) return status;
    // Emptying waits for the sharing check, so a refused open never destroys another's file.
    if (disposition == Disposition::kCreateAlways) {
      if (IoStatus status = opened->Empty(); !status.ok()) return status;
    }
    *file = std::move(opened);
    return IoStatus::Ok();
  }

  IoStatus Delete(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? IoStatus::Ok() : Errno();
  }

  IoStatus Rename(const std::string& from, const std::string& to) override {
    struct stat replaced {};
    if (::stat(to.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::chmod(from.c_str(), replaced.st_mode & 07777) != 0) {
      return Errno();
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? IoStatus::Ok() : Errno();
  }

  IoStatus FlushDirectory(const std::string& directory) override {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Errno();
    IoStatus status = IoStatus::Ok();
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) status = Errno();
    ::close(fd);
    return status;
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  bool IsDirectory(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
};

}  // namespace

FileSystem* DefaultFileSystem() {
  static PosixFileSystem file_system;
  return &file_system;
}

}  // namespace ordilan::os
