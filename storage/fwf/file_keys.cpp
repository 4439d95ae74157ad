/*
 * Makes and keeps the cipher keys of protected files. Derive runs scrypt for a cipher key followed
 * by a check key, and HMACs a fixed label plus the salt into a verifier. DeriveFileKey compares
 * that verifier with the stored one in constant time. NewFileKey and RandomFileKey make fresh
 * salts, and keys are kept in a mutex-guarded map keyed by salt.
 */
#include "storage/fwf/file_keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace ordilan::fwf {
namespace {

// scrypt gives the cipher key and, after it, the key of the verifier.
constexpr std::size_t kCheckKeySize = 32;
// Part of every verifier; changing it makes every existing file report a wrong password.
constexpr std::string_view kCheckLabel = "ordilan file key check";

std::mutex keys_mutex;

std::map<std::array<std::uint8_t, kSaltSize>, std::shared_ptr<const FileKey>>& Keys() {
  // Destroyed (and so wiped) at exit.
  static std::map<std::array<std::uint8_t, kSaltSize>, std::shared_ptr<const FileKey>> keys;
  return keys;
}

// The verifier: HMAC-SHA256 under the check key of the label and the salt.
bool ComputeVerifier(const std::uint8_t* check_key, const KeyBlock& block,
                     std::array<std::uint8_t, kVerifierSize>* verifier) {
  // The message is the label bytes followed directly by the salt.
  std::uint8_t message[kCheckLabel.size() + kSaltSize];
  std::copy(kCheckLabel.begin(), kCheckLabel.end(), message);
  std::copy(block.salt.begin(), block.salt.end(), message + kCheckLabel.size());
  unsigned int length = 0;
  return HMAC(EVP_sha256(), check_key, static_cast<int>(kCheckKeySize), message, sizeof(message),
              verifier->data(), &length) != nullptr &&
         length == kVerifierSize;
}

// Runs scrypt; fills the cipher key of `key` and the verifier it implies.
Status Derive(std::string_view password, const KeyBlock& block, FileKey* key,
              std::array<std::uint8_t, kVerifierSize>* verifier) {
  // Parameters that are not accepted are refused with EINVAL before any memory is spent.
  if (!AcceptableKdf(block.kdf)) return Status::Io(EINVAL);
  os::SecretBytes derived(kCipherKeySize + kCheckKeySize);
  // Example: log2_n 15 gives n = 32768.
  const std::uint64_t n = std::uint64_t{1} << block.kdf.log2_n;
  // OpenSSL refuses more than maxmem; allow what the parameters need and a little more.
  const std::uint64_t max_memory = block.kdf.MemoryBytes() + (std::uint64_t{16} << 20);
  if (EVP_PBE_scrypt(password.data(), password.size(), block.salt.data(), kSaltSize, n, block.kdf.r,
                     block.kdf.p, max_memory, derived.data(), derived.size()) != 1) {
    // Any scrypt failure is reported as ENOMEM.
    return Status::Io(ENOMEM);
  }
  if (!ComputeVerifier(derived.data() + kCipherKeySize, block, verifier)) {
    return Status::Io(ENOMEM);
  }
  key->salt = block.salt;
  key->cipher_key = os::SecretBytes(kCipherKeySize);
  // Only the first kCipherKeySize bytes are kept; the check key goes away with `derived`.
  std::copy(derived.data(), derived.data() + kCipherKeySize, key->cipher_key.data());
  return Status::Ok();
}

}  // namespace

Status DeriveFileKey(std::string_view password, const KeyBlock& block,
                     std::shared_ptr<const FileKey>* key) {
  // Cleared first so that every failure leaves *key null.
  key->reset();
  auto derived = std::make_shared<FileKey>();
  std::array<std::uint8_t, kVerifierSize> verifier{};
  FWF_RETURN_IF_ERROR(Derive(password, block, derived.get(), &verifier));
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  if (CRYPTO_memcmp(verifier.data(), block.verifier.data(), kVerifierSize) != 0) {
    return Status::Of(StatusKind::kWrongPassword);
  }
  *key = std::move(derived);
  return Status::Ok();
}

Status NewFileKey(std::string_view password, const KdfParameters& kdf, KeyBlock* block,
                  std::shared_ptr<const FileKey>* key) {
  key->reset();
  KeyBlock fresh;
  fresh.kdf = kdf;
  if (RAND_bytes(fresh.salt.data(), static_cast<int>(kSaltSize)) != 1) return Status::Io(EIO);
  auto derived = std::make_shared<FileKey>();
  // The block and the key are written only after derivation succeeds.
  FWF_RETURN_IF_ERROR(Derive(password, fresh, derived.get(), &fresh.verifier));
  *block = fresh;
  *key = std::move(derived);
  return Status::Ok();
}

// There is no password and no derivation. Such a key can be found again only by salt, through
// FindFileKey, within this run.
Status RandomFileKey(KeyBlock* block, std::shared_ptr<const FileKey>* key) {
  key->reset();
  KeyBlock fresh;
  auto made = std::make_shared<FileKey>();
  made->cipher_key = os::SecretBytes(kCipherKeySize);
  if (RAND_bytes(fresh.salt.data(), static_cast<int>(kSaltSize)) != 1 ||
      RAND_bytes(made->cipher_key.data(), static_cast<int>(kCipherKeySize)) != 1) {
    return Status::Io(EIO);
  }
  made->salt = fresh.salt;
  *block = fresh;
  *key = std::move(made);
  return Status::Ok();
}

void RememberFileKey(std::shared_ptr<const FileKey> key) {
  std::lock_guard<std::mutex> lock(keys_mutex);
  // A key with the same salt replaces the earlier one.
  Keys()[key->salt] = std::move(key);
}

std::shared_ptr<const FileKey> FindFileKey(const std::array<std::uint8_t, kSaltSize>& salt) {
  std::lock_guard<std::mutex> lock(keys_mutex);
  auto found = Keys().find(salt);
  // Null when no key has that salt. The caller shares ownership, so the key outlives
  // ForgetFileKeys while it is in use.
  return found == Keys().end() ? nullptr : found->second;
}

void ForgetFileKeys() {
  std::lock_guard<std::mutex> lock(keys_mutex);
  Keys().clear();
}

}  // namespace ordilan::fwf
