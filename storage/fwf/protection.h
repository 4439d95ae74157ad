#pragma once
// Password protection of a whole FWF file: finding out whether a file is protected, unlocking it
// for the rest of the run, and turning protection on, changing the password or turning it off.
//
// A change rewrites the file: its image (every byte of the FWF file as committed, an interrupted
// commit included) is copied into a new file beside it ("<path>.~protect-<pid>-<n>"), encrypted
// under the new key or in the clear, flushed, and renamed over the old file, and then the
// directory is flushed. A crash or a full disk at any point leaves the old file or the new one
// under the name, whole. The file must not be open anywhere else meanwhile (it is opened deny-all:
// Io(EBUSY) otherwise). A protected file needs its current password: kWrongPassword, with nothing
// written, when it is wrong.
//
// Passwords are only read here, never kept: the derived keys are (file_keys.h).
#include <optional>
#include <string>
#include <string_view>

#include "storage/fwf/key_block.h"
#include "storage/fwf/status.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

struct ProtectionInfo {
  bool is_protected = false;
  KdfParameters kdf;  // when protected
};

// Reads the key block, if any, without a password. Io(errno) when the file cannot be read;
// Corrupt(kCheckKeyBlock) (not reported) when the key block is damaged.
Status ReadProtection(os::FileSystem* fs, const std::string& path, ProtectionInfo* info);

// Derives the key of a protected file from `password` and remembers it, so that opens of the file
// find it. Ok at once for a file that is not protected or whose key is already remembered.
Status UnlockFile(os::FileSystem* fs, const std::string& path, std::string_view password);

// Rewrites the file at `path` protected by `new_password` (nullopt: unprotected). A protected
// file needs `current_password`. The new key is remembered.
Status ChangeFileProtection(os::FileSystem* fs, const std::string& path,
                            std::optional<std::string_view> current_password,
                            std::optional<std::string_view> new_password,
                            const KdfParameters& kdf = kDefaultKdf);

}  // namespace ordilan::fwf
