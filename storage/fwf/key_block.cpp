/*
 * Writes and reads the fixed 512-byte key block. The block holds magic letters, a version, the KDF
 * and cipher ids, the scrypt parameters, the salt and the verifier, followed by a SHA-256 over
 * every byte before it; the rest of the block is zero. DecodeKeyBlock checks, in order, the length
 * and magic, then the checksum, then the version and method ids, then the parameter range. It
 * writes the caller's block only when all of these pass. AcceptableKdf bounds the parameters, so a
 * stored block cannot ask for an oversized derivation.
 */
#include "storage/fwf/key_block.h"

#include <openssl/sha.h>

#include <cstring>

#include "storage/fwf/corruption.h"
#include "storage/fwf/format.h"

namespace ordilan::fwf {
namespace {

constexpr std::uint16_t kVersion = 1;
constexpr std::uint8_t kKdfScrypt = 1;
constexpr std::uint8_t kCipherAesXts = 1;

constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kKdfAt = 10;
constexpr std::size_t kCipherAt = 11;
constexpr std::size_t kLog2NAt = 12;
constexpr std::size_t kRAt = 13;
constexpr std::size_t kPAt = 14;
constexpr std::size_t kSaltAt = 16;
constexpr std::size_t kVerifierAt = kSaltAt + kSaltSize;          // 48
constexpr std::size_t kChecksumAt = kVerifierAt + kVerifierSize;  // 80
constexpr std::size_t kChecksumSize = SHA256_DIGEST_LENGTH;       // 32
constexpr std::size_t kEncodedEnd = kChecksumAt + kChecksumSize;  // 112
static_assert(kEncodedEnd <= kKeyBlockSize);

// The memory cap is 1 GiB.
constexpr std::uint64_t kMaxKdfMemory = std::uint64_t{1} << 30;

}  // namespace

bool AcceptableKdf(const KdfParameters& kdf) {
  // For example, the default 17/8/1 needs 128 × 8 × 2^17 bytes, which is 128 MiB and passes. The
  // set 21/8/1 needs 2 GiB and fails even though log2_n is within 22.
  return kdf.log2_n >= 10 && kdf.log2_n <= 22 && kdf.r >= 1 && kdf.r <= 32 && kdf.p >= 1 &&
         kdf.p <= 16 && kdf.MemoryBytes() <= kMaxKdfMemory;
}

bool StartsWithKeyBlock(const std::uint8_t* bytes, std::size_t size) {
  return size >= sizeof(kKeyBlockMagic) &&
         std::memcmp(bytes, kKeyBlockMagic, sizeof(kKeyBlockMagic)) == 0;
}

void EncodeKeyBlock(const KeyBlock& block, std::uint8_t out[kKeyBlockSize]) {
  // Zeroing first fixes the unused byte at offset 15 and bytes 112 to 511, which the checksum and
  // later reads may see.
  std::memset(out, 0, kKeyBlockSize);
  std::memcpy(out, kKeyBlockMagic, sizeof(kKeyBlockMagic));
  Put16(out + kVersionAt, kVersion);
  out[kKdfAt] = kKdfScrypt;
  out[kCipherAt] = kCipherAesXts;
  out[kLog2NAt] = block.kdf.log2_n;
  out[kRAt] = block.kdf.r;
  out[kPAt] = block.kdf.p;
  std::memcpy(out + kSaltAt, block.salt.data(), kSaltSize);
  std::memcpy(out + kVerifierAt, block.verifier.data(), kVerifierSize);
  // The checksum covers bytes 0 to 79, which is everything from the magic to the end of the
  // verifier.
  SHA256(out, kChecksumAt, out + kChecksumAt);
}

Status DecodeKeyBlock(const std::uint8_t* in, std::size_t size, KeyBlock* block) {
  const Status damaged = Status::Corrupt(kCheckKeyBlock);
  // Fewer than 112 bytes cannot hold the checksum, so the block is rejected before any read past
  // the end.
  if (size < kEncodedEnd || !StartsWithKeyBlock(in, size)) return damaged;
  std::uint8_t checksum[kChecksumSize];
  // The checksum is checked before any field is trusted, so damage is caught as one case.
  SHA256(in, kChecksumAt, checksum);
  if (std::memcmp(checksum, in + kChecksumAt, kChecksumSize) != 0) return damaged;
  if (Get16(in + kVersionAt) != kVersion || in[kKdfAt] != kKdfScrypt ||
      in[kCipherAt] != kCipherAesXts) {
    return damaged;
  }
  KeyBlock decoded;
  decoded.kdf = {in[kLog2NAt], in[kRAt], in[kPAt]};
  if (!AcceptableKdf(decoded.kdf)) return damaged;
  std::memcpy(decoded.salt.data(), in + kSaltAt, kSaltSize);
  std::memcpy(decoded.verifier.data(), in + kVerifierAt, kVerifierSize);
  *block = decoded;
  return Status::Ok();
}

}  // namespace ordilan::fwf
