#pragma once
// The keys of password-protected FWF files: derived from a password with the parameters and salt
// of the file's key block, checked against its verifier, and remembered for the rest of the run
// by salt, so that every open of the file (and of a copy of it) finds its key without asking for
// the password again. Keys live in os::SecretBytes and are wiped when the last user lets go.
// Thread-safe.
#include <array>
#include <memory>
#include <string_view>

#include "storage/fwf/key_block.h"
#include "storage/fwf/status.h"
#include "storage/os/secret_bytes.h"

namespace ordilan::fwf {

inline constexpr std::size_t kCipherKeySize = 64;  // AES-256-XTS: two 256-bit keys

struct FileKey {
  std::array<std::uint8_t, kSaltSize> salt{};
  os::SecretBytes cipher_key;  // kCipherKeySize bytes
};

// Derives the key of `block` from `password`. kWrongPassword when the verifier does not match;
// Io(ENOMEM) when the derivation could not get its memory.
Status DeriveFileKey(std::string_view password, const KeyBlock& block,
                     std::shared_ptr<const FileKey>* key);

// A new key block with a fresh random salt for `password`, and its key.
Status NewFileKey(std::string_view password, const KdfParameters& kdf, KeyBlock* block,
                  std::shared_ptr<const FileKey>* key);

// A random key (no password) and a key block naming its salt, for files never opened again.
Status RandomFileKey(KeyBlock* block, std::shared_ptr<const FileKey>* key);

// The process's remembered keys.
void RememberFileKey(std::shared_ptr<const FileKey> key);
std::shared_ptr<const FileKey> FindFileKey(const std::array<std::uint8_t, kSaltSize>& salt);
void ForgetFileKeys();

}  // namespace ordilan::fwf
