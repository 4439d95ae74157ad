#pragma once
// Report pages as placeable metafiles, the page files a preview reads. The byte layout, and the
// subset of records written, are in docs/preview_metafile.md. Coordinates are report units
// (1000 per inch on both axes), so one resolution serves both directions.
#include <functional>
#include <string>

#include "report/page_device.h"
#include "runtime/atomic_file.h"

namespace ordilan {

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
inline constexpr int kMetafileUnitsPerInch = 1000;

// The whole file for one page. Images are shown as their frame (see the format notes).
std::string EncodePlaceableMetafile(const Page& page);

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
