#pragma once
// Report pages as placeable metafiles, the page files a preview reads. The byte layout, and the
// subset of records written, are in docs/preview_metafile.md. Coordinates are report units
// (1000 per inch on both axes), so one resolution serves both directions.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "report/page_device.h"
#include "runtime/atomic_file.h"

namespace ordilan {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr int kMetafileUnitsPerInch = 1000;

// The whole file for one page. Images are shown as their frame (see the format notes).
std::string EncodePlaceableMetafile(const Page& page);

// Reads a page file back into a page (what a preview draws). The file is outside input: a wrong
// key or checksum, a header that does not match the records, or a record that runs past the end
// gives nullopt and the reason in `error`. Records outside the written subset are skipped, as is
// a drawing command whose place cannot be held. Each clipped group (save, clip, ..., restore)
// becomes one placed drawing; texts keep their font but not their box (the clip still bounds
// them), frames come back as boxes. The page number is left 0 for the caller to set.
std::optional<Page> DecodePlaceableMetafile(std::string_view file, std::string* error = nullptr);

// Files larger than this are refused by ReadPreviewPage before they are read whole.
inline constexpr std::size_t kMaxPreviewPageBytes = 64u << 20;
// Reads and decodes a page file; nullopt with the reason in `error` when it cannot.
std::optional<Page> ReadPreviewPage(const std::string& path, std::string* error = nullptr);

// Stores preview pages as files. The name of page n comes from `page_name` when set, else it is a
// new file "VEL" + six random characters in the temporary directory ($TMPDIR or /tmp). The
// contents are written to a temporary file and renamed over the name, so a failure leaves no
// partial page file (and a name reserved for it is removed again).
class PreviewPageFiles {
 public:
  explicit PreviewPageFiles(FileReplaceSteps& steps = PosixFileReplaceSteps()) : steps_(steps) {}
  std::function<std::string(int page_number)> page_name;

  // The file's name, or empty when it could not be written.
  std::string Store(const Page& page);

 private:
  FileReplaceSteps& steps_;
};

}  // namespace ordilan
