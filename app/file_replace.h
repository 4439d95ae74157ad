#pragma once
// Writing a whole file the safe way: the bytes go to a new temporary file beside the target
// ("<path>.~new-<pid>-<n>", created exclusively), are flushed to the disk, and only then is the
// temporary renamed over the target and the rename made durable with its folder. Whatever stops
// the write (an error, a full disk, the machine), the target names either its old content or the
// whole new one, never a part.
#include <string>
#include <string_view>

#include "storage/os/file.h"

namespace ordilan {

// Returns why it failed, or "" when `path` now holds `bytes` durably. A failure leaves no
// temporary, and the old content unless only the folder's flush failed.
std::string ReplaceFileContents(os::FileSystem& fs, const std::string& path,
                                std::string_view bytes);

}  // namespace ordilan
