#pragma once
// Memory for passwords and keys. The bytes live in pages of their own that the process asks the
// system to keep out of swap (mlock) and out of core dumps (MADV_DONTDUMP), where it allows it,
// and they are wiped before the pages are given back. Move-only; not thread-safe.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ordilan::os {

class SecretBytes {
 public:
  SecretBytes() = default;
  // `size` zero bytes. Throws std::bad_alloc when no memory is left.
  explicit SecretBytes(std::size_t size);
  // A copy of `text`; the caller wipes its own copy.
  static SecretBytes Of(std::string_view text);
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  void Release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

// Overwrites `size` bytes at `data` with zeros in a way the compiler may not drop.
void WipeBytes(void* data, std::size_t size);

// Keeps the whole process out of core dumps (and out of other processes' debuggers): called once
// a file's key is in memory, since the decoded records are as secret as the key.
void ExcludeProcessFromCoreDumps();

}  // namespace ordilan::os
