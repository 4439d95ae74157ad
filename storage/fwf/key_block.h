#pragma once
// The key block at the start of a password-protected FWF file: how the file's key is derived from
// the password (scrypt parameters and a random salt) and a verifier that tells a wrong password
// apart from damage. It is stored in the clear; the FWF image follows it, encrypted. The layout is
// written down in docs/fwf_format.md.
#include <array>
#include <cstddef>
#include <cstdint>

#include "storage/fwf/status.h"

namespace ordilan::fwf {

inline constexpr std::size_t kKeyBlockSize = 512;
inline constexpr char kKeyBlockMagic[8] = {'f', 'E', 'r', 'N', 's', 'e', 'a', 'l'};
inline constexpr std::size_t kSaltSize = 32;
inline constexpr std::size_t kVerifierSize = 32;

// scrypt cost: N = 2^log2_n, block size r, parallelism p.
struct KdfParameters {
  std::uint8_t log2_n = 17;
  std::uint8_t r = 8;
  std::uint8_t p = 1;

  // The memory one derivation needs: 128 × r × N bytes.
  std::uint64_t MemoryBytes() const { return std::uint64_t{128} * r << log2_n; }
  friend bool operator==(const KdfParameters&, const KdfParameters&) = default;
};

// What new protections use: 128 MiB and a few tenths of a second on a desktop.
inline constexpr KdfParameters kDefaultKdf{};

// The range a stored block may ask for, so that a damaged or hostile file cannot make the
// derivation take gigabytes or minutes.
bool AcceptableKdf(const KdfParameters& kdf);

struct KeyBlock {
  KdfParameters kdf;
  std::array<std::uint8_t, kSaltSize> salt{};
  std::array<std::uint8_t, kVerifierSize> verifier{};

  friend bool operator==(const KeyBlock&, const KeyBlock&) = default;
};

// True when `size` bytes at `bytes` start with the key block's magic letters.
bool StartsWithKeyBlock(const std::uint8_t* bytes, std::size_t size);

void EncodeKeyBlock(const KeyBlock& block, std::uint8_t out[kKeyBlockSize]);
// Corrupt(kCheckKeyBlock) when the block is short, of an unknown version or method, has
// parameters outside AcceptableKdf, or fails its checksum.
Status DecodeKeyBlock(const std::uint8_t* in, std::size_t size, KeyBlock* block);

}  // namespace ordilan::fwf
