#pragma once
// Scrambling of FWF files opened with an owner string: every 64-byte block is encrypted in place
// with AES-256-XTS (one data unit per block, the block's file offset as tweak). The key comes
// from PBKDF2-HMAC-SHA256 over the owner string with a fixed salt; see docs/fwf_format.md.
// Derived keys are remembered per owner string for the life of the process, so reopening a file
// does not pay for the key derivation again. A password-protected file brings its own key
// (file_keys.h) and uses the same cipher. Thread-safe.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/os/secret_bytes.h"

namespace ordilan::fwf {

inline constexpr std::size_t kScrambleBlock = 64;

class Scrambler {
 public:
  explicit Scrambler(std::string_view owner);
  // With a 64-byte key (copied).
  explicit Scrambler(const os::SecretBytes& key);

  // Transform `size` bytes that start at file offset `offset`; both must be multiples of 64
  // (the caller checks, with checks 2272 and 2286). False if the cipher library failed.
  [[nodiscard]] bool Scramble(std::uint64_t offset, std::uint8_t* data, std::size_t size) const;
  [[nodiscard]] bool Unscramble(std::uint64_t offset, std::uint8_t* data, std::size_t size) const;

 private:
  bool Transform(bool encrypt, std::uint64_t offset, std::uint8_t* data, std::size_t size) const;

  os::SecretBytes key_{64};
};

}  // namespace ordilan::fwf
