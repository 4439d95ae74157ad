#pragma once
// What a report manager needs of a print preview. The report collects its finished pages as page
// files (report/placeable_metafile.h; the format is in docs/preview_metafile.md) whose names it
// keeps in a list; when the run completes, the preview shows them and the user chooses to print
// them or to drop them. The Qt window that does this is report/qt/print_preview_window.h; tests use
// their own.
//
// The report manager calls Init once when it is given the preview, Display at most once per run
// (on the UI thread, which it blocks until the user has chosen) and Kill from its own Kill. The
// preview does not own the page files or the list; the report manager removes the files.
#include <cstdint>
#include <string>
#include <vector>

namespace ordilan {

// ZOOM values: a percentage from kZoomMinPercent to kZoomMaxPercent, or one of these fits.
enum PreviewZoom : std::int16_t {
  kZoomWholePage = 0,  // the whole page fits the window
  kZoomPageWidth = -1,  // the page's width fits the window
};
inline constexpr int kZoomMinPercent = 10;
inline constexpr int kZoomMaxPercent = 800;

class PrintPreview {
 public:
  virtual ~PrintPreview() = default;
  // Sets itself up for the page list the report manager created.
  virtual void Init(const std::vector<std::string>& page_files) { (void)page_files; }
  // Shows the pages, first page first, at `zoom` (PreviewZoom); true when the user chose to
  // print them, false when they closed the preview without printing.
  [[nodiscard]] virtual bool Display(const std::vector<std::string>& page_files, int zoom) = 0;
  virtual void Kill() {}
};

}  // namespace ordilan
