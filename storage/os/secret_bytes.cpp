/*
 * Holds secret bytes in their own anonymous mapping, rounded up to whole pages, which it tries to
 * lock in memory and keep out of core dumps. Release wipes the whole mapping before unlocking and
 * unmapping it; moves hand the mapping over and leave the source empty, so the mapping is released
 * once.
 */
#include "storage/os/secret_bytes.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

namespace ordilan::os {

void WipeBytes(void* data, std::size_t size) {
  if (data != nullptr && size != 0) ::explicit_bzero(data, size);
}

SecretBytes::SecretBytes(std::size_t size) {
  if (size == 0) return;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, 5000 bytes map 8192 and 4096 bytes map exactly 4096.
  const std::size_t mapped = (size + page - 1) / page * page;
  void* memory =
      ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  // Both are best effort: a locked-memory limit or an old kernel must not stop the program.
  (void)::mlock(memory, mapped);
  (void)::madvise(memory, mapped, MADV_DONTDUMP);
  data_ = static_cast<std::uint8_t*>(memory);
  size_ = size;
  mapped_ = mapped;
}

SecretBytes SecretBytes::Of(std::string_view text) {
  SecretBytes bytes(text.size());
  // Skipped for empty text, where the constructor made no mapping to copy into.
  if (!text.empty()) std::memcpy(bytes.data_, text.data(), text.size());
  return bytes;
}

SecretBytes::~SecretBytes() { Release(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  // Without this check a self-move would release the mapping and then take back the freed pointer.
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void SecretBytes::Release() {
  if (data_ == nullptr) return;
  // Wipes `mapped_` rather than `size_`, so the rounding slack at the end of the last page is
  // cleared too.
  WipeBytes(data_, mapped_);
  (void)::munlock(data_, mapped_);
  (void)::munmap(data_, mapped_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

void ExcludeProcessFromCoreDumps() { (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

}  // namespace ordilan::os
