// Decodes arbitrary bytes as the key block of a protected FWF file: damage must come back as a
// Corrupt status, never as a crash, a read outside the input or parameters outside the accepted
// range. When the first byte is odd the checksum is made right first, so that the fields behind
// it are explored too. A block that decodes must encode again to one that decodes the same.
#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "storage/fwf/key_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordilan::fwf;
  if (size == 0) return 0;
  const bool fix_checksum = (data[0] & 1) != 0;
  std::vector<std::uint8_t> stored(data + 1, data + size);
  constexpr std::size_t kChecksumAt = 80;
  if (fix_checksum && stored.size() >= kChecksumAt + SHA256_DIGEST_LENGTH) {
    SHA256(stored.data(), kChecksumAt, stored.data() + kChecksumAt);
  }
  KeyBlock block;
  Status status = DecodeKeyBlock(stored.data(), stored.size(), &block);
  if (!status.ok()) {
    if (!status.Is(StatusKind::kCorrupt)) std::abort();
    return 0;
  }
  if (!AcceptableKdf(block.kdf)) std::abort();
  std::uint8_t again[kKeyBlockSize];
  EncodeKeyBlock(block, again);
  KeyBlock back;
  if (!DecodeKeyBlock(again, sizeof(again), &back).ok() || !(back == block)) std::abort();
  return 0;
}
