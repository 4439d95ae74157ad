#pragma once
// The runtime side of a declared report: OPEN, PRINT (band by band), ENDPAGE and CLOSE.
//
// Layout, in report units (thousandths of an inch) on the page:
// - the form band and the page header are drawn at their places when a page starts, the page
//   footer at its place when the page is finished; a string control there without a bound
//   variable shows the page number;
// - detail bands run down the definition's detail area from its top, one below the other; a band
//   marked kBandAlongside sits right of the previous one in the same row, and the row is as high
//   as its tallest band; a detail area without a height reaches the footer (or the page's end);
// - a band that does not fit in what is left of the area goes to the next page; on a page that
//   holds no detail band yet (so moving gains nothing) it is split at the area's end and the rest
//   continues on the following pages;
// - kBandPageBefore starts a new page unless the current one holds no detail band yet;
//   kBandPageAfter finishes the page after the band;
// - ENDPAGE finishes the current page; without any band on it, it does nothing, so that no
//   blank page is printed.
//
// Pages go to the page device as they are finished, or, with a preview list attached, into that
// list; FlushPreview sends the collected pages to the device later. The device's job starts with
// the first page: a device that fails marks the report aborted, and nothing more is printed.
//
// Failures are runtime error codes, posted to the error state and returned: 525 opening an open
// report, 538 PRINT of something that is not a band of an open report, 539 ENDPAGE on a report
// that is not open, 523 a band whose drawing cannot be recorded, 524 a printer that fails.
//
// Not owned: the definition (it outlives the report) and the device. One thread.
#include <optional>
#include <vector>

#include "report/band_recorder.h"
#include "report/page_device.h"
#include "report/placeable_metafile.h"
#include "runtime/error_codes.h"
#include "ui/definitions.h"

namespace ordilan {

// The page size a definition declares (paper code, user-defined size, landscape); Letter when
// it leaves the paper to the printer and `printer_default` is empty.
PageSetup PageSetupFor(const ReportDefinition& definition,
                       const std::optional<PageSetup>& printer_default = std::nullopt);

class ReportObject {
 public:
  explicit ReportObject(const ReportDefinition& definition);
  ReportObject(const ReportObject&) = delete;
  ReportObject& operator=(const ReportObject&) = delete;

  // The device pages go to, and the page setup the job uses. Set before Open.
  void SetDevice(PageDevice* device) { device_ = device; }
  void SetPageSetup(const PageSetup& setup) { setup_ = setup; }
  const PageSetup& page_setup() const { return setup_; }

  [[nodiscard]] int Open();
  // Prints detail band `band` (its number in the definition) with the bound variables' values.
  [[nodiscard]] int Print(int band);
  [[nodiscard]] int EndPage();
  // Finishes the last page and ends the job (or the preview collection). 0, or 524 when the
  // device failed at any point of the job.
  [[nodiscard]] int Close();

  // With a list, finished pages are collected there instead of being printed; nullptr prints.
  // With `queue` and `files` too, each collected page is also stored as a page file whose name
  // is appended to `queue` (a page that cannot be stored gives 524).
  void SetPreviewPages(std::vector<Page>* pages, std::vector<std::string>* queue = nullptr,
                       PreviewPageFiles* files = nullptr) {
    preview_ = pages;
    preview_queue_ = queue;
    preview_files_ = files;
  }
  // Prints the collected pages on the device as one job; 0 or 524.
  [[nodiscard]] int FlushPreview();

  bool is_open() const { return open_; }
  bool aborted() const { return aborted_; }
  int page_number() const { return page_number_; }
  int pages_produced() const { return pages_produced_; }

 private:
  struct Area {
    int top = 0;
    int bottom = 0;
    int left = 0;
  };
  Area DetailArea() const;
  int StartPage(const BandDefinition* opening);
  int FinishPage();
  int PlaceFixedBand(BandKind kind);
  int PlaceDetail(const BandDefinition& band, DisplayList drawing);
  int Fail(int code);

  const ReportDefinition& definition_;
  BandRecorder recorder_;
  PageDevice* device_ = nullptr;
  std::vector<Page>* preview_ = nullptr;
  std::vector<std::string>* preview_queue_ = nullptr;
  PreviewPageFiles* preview_files_ = nullptr;
  PageSetup setup_;

  bool open_ = false;
  bool aborted_ = false;
  bool job_started_ = false;
  int page_number_ = 0;
  int pages_produced_ = 0;
  std::optional<Page> page_;  // the page being built
  int details_on_page_ = 0;
  int row_top_ = 0;  // the current row (for bands printed alongside)
  int row_right_ = 0;
  int row_height_ = 0;
};

}  // namespace ordilan
