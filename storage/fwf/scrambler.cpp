/*
 * Encrypts and decrypts FWF file contents in place, one 64-byte block at a time, with AES-256-XTS.
 * The 64-byte key is either given by the caller or derived from an owner string. Derived keys are
 * cached per owner string behind a mutex, so only the first Scrambler for an owner pays the PBKDF2
 * cost. Scramble and Unscramble both go through Transform, which sets the key once and then resets
 * only the tweak for each block, taken from its file offset.
 */
#include "storage/fwf/scrambler.h"

#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ordilan::fwf {
namespace {

constexpr std::string_view kSalt = "ordilan.fwf.owner.v1";
constexpr int kIterations = 100000;

// The lock is held through the derivation as well, so two first opens with one owner derive its
// key only once; other owners wait meanwhile.
std::array<std::uint8_t, 64> DeriveKey(std::string_view owner) {
  static std::mutex mutex;
  static std::map<std::string, std::array<std::uint8_t, 64>> derived;
  std::lock_guard<std::mutex> lock(mutex);
  auto known = derived.find(std::string(owner));
  if (known != derived.end()) return known->second;
  std::array<std::uint8_t, 64> key{};
  // 64 bytes because AES-256-XTS takes two 256-bit keys.
  PKCS5_PBKDF2_HMAC(owner.data(), static_cast<int>(owner.size()),
                    reinterpret_cast<const unsigned char*>(kSalt.data()),
                    static_cast<int>(kSalt.size()), kIterations, EVP_sha256(),
                    static_cast<int>(key.size()), key.data());
  derived.emplace(std::string(owner), key);
  return key;
}

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

Scrambler::Scrambler(std::string_view owner) {
  std::array<std::uint8_t, 64> key = DeriveKey(owner);
  std::copy(key.begin(), key.end(), key_.data());
  // Only this stack copy is wiped; the cached copy in DeriveKey stays for the life of the process.
  os::WipeBytes(key.data(), key.size());
}

Scrambler::Scrambler(const os::SecretBytes& key) {
  // A shorter key leaves the rest of key_ as it was initialised, and a longer one is cut to 64
  // bytes.
  std::copy(key.data(), key.data() + std::min(key.size(), key_.size()), key_.data());
}

bool Scrambler::Scramble(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
  return Transform(true, offset, data, size);
}

bool Scrambler::Unscramble(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
  return Transform(false, offset, data, size);
}

bool Scrambler::Transform(bool encrypt, std::uint64_t offset, std::uint8_t* data,
                          std::size_t size) const {
  std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  // The key schedule is set up once; each block only changes the tweak.
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_xts(), nullptr, key_.data(), nullptr,
                        encrypt ? 1 : 0) != 1) {
    return false;
  }
  // Each step handles a whole kScrambleBlock, so size has to be a multiple of 64, as the caller
  // ensures.
  for (std::size_t done = 0; done < size; done += kScrambleBlock) {
    std::uint8_t tweak[16] = {};
    const std::uint64_t block_offset = offset + done;
    // The tweak is the block's file offset as 8 little-endian bytes, with bytes 8-15 zero: the
    // block at offset 128 gets 0x80 in byte 0. A block must therefore be unscrambled with the
    // offset it was scrambled at.
    for (int i = 0; i < 8; ++i) tweak[i] = static_cast<std::uint8_t>(block_offset >> (8 * i));
    if (EVP_CipherInit_ex(context.get(), nullptr, nullptr, nullptr, tweak, encrypt ? 1 : 0) != 1) {
      return false;
    }
    int produced = 0;
    // Input and output share the buffer, and XTS returns as many bytes as it is given, so any
    // other count is a failure.
    if (EVP_CipherUpdate(context.get(), data + done, &produced, data + done,
                         static_cast<int>(kScrambleBlock)) != 1 ||
        produced != static_cast<int>(kScrambleBlock)) {
      return false;
    }
  }
  return true;
}

}  // namespace ordilan::fwf
