/*
 * Builds a report's page setup from its definition and runs the report: Open resets the per-run
 * state, and Print records a detail band into a display list and hands it to PlaceDetail, which
 * lays bands row by row down the detail area. StartPage creates pages as they are needed and
 * starts the device job with the first printed page. FinishPage delivers each page to the preview
 * list or to the device, and Close finishes the last page and ends the job. page_,
 * details_on_page_ and the row_ fields describe the page being built and are shared by all of
 * these.
 */
#include "report/report_object.h"

#include <algorithm>

#include "runtime/error_state.h"

namespace ordilan {
namespace {

struct PaperSize {
  int code;
  int width;  // report units, portrait
  int height;
};

// Looked up by paper code; a code not listed here keeps the printer's size, or Letter.
constexpr PaperSize kPaperSizes[] = {
    {kPaperLetter, 8500, 11000},
    {kPaperLegal, 8500, 14000},
    {kPaperA4, 8268, 11693},
};

// Thousandths of an inch to the device mode's tenths of a millimetre.
int ToTenthsOfMillimetre(int units) {
  // Widened before the multiply so large sizes cannot overflow int; the division truncates, so
  // 5000 gives 1270.
  return static_cast<int>(static_cast<long long>(units) * 254 / 1000);
}

}  // namespace

PageSetup PageSetupFor(const ReportDefinition& definition,
                       const std::optional<PageSetup>& printer_default) {
  // Without a printer default the default-constructed setup is used, which the tests show to be
  // Letter, 8500 x 11000.
  PageSetup setup = printer_default.value_or(PageSetup{});
  setup.title = definition.name;
  // A user-defined paper without both sizes positive falls to the table lookup, finds no entry
  // there and keeps the default.
  if (definition.paper == kPaperUserDefined && definition.paper_width > 0 &&
      definition.paper_height > 0) {
    setup.fields = kPaperSizeField | kPaperLengthField | kPaperWidthField;
    setup.paper = kPaperUserDefined;
    setup.paper_width = ToTenthsOfMillimetre(definition.paper_width);
    setup.paper_length = ToTenthsOfMillimetre(definition.paper_height);
    setup.width = definition.paper_width;
    setup.height = definition.paper_height;
  } else if (definition.paper != 0) {
    for (const PaperSize& size : kPaperSizes) {
      if (size.code != definition.paper) continue;
      setup.fields = kPaperSizeField;
      setup.paper = size.code;
      setup.width = size.width;
      setup.height = size.height;
    }
  }
  // Swapped only while still portrait, so a size that is already wide stays as it is; Legal
  // becomes 14000 x 8500.
  if (definition.landscape) {
    setup.landscape = true;
    if (setup.width < setup.height) std::swap(setup.width, setup.height);
  }
  return setup;
}

// No printer default is used here; SetPageSetup can replace the setup before Open.
ReportObject::ReportObject(const ReportDefinition& definition)
    : definition_(definition), recorder_(definition.font), setup_(PageSetupFor(definition)) {}

// Returns the code so callers can post the error and return it in one step.
int ReportObject::Fail(int code) {
  PostError(code);
  return code;
}

// The bottom is the area's own height if set, else the footer's top, else the page's end; in the
// tests it is 1720 + 7281 = 9001.
ReportObject::Area ReportObject::DetailArea() const {
  const Place& place = definition_.detail_area;
  Area area;
  area.left = place.x;
  area.top = place.y;
  if (place.height > 0) {
    area.bottom = place.y + place.height;
  } else if (const BandDefinition* footer = definition_.Band(BandKind::kFooter)) {
    area.bottom = footer->place.y;
  } else {
    area.bottom = setup_.height;
  }
  return area;
}

// Resets everything a previous run left, so a closed report can be opened again; page numbers
// start at 1.
int ReportObject::Open() {
  if (open_) return Fail(kErrorReportAlreadyOpen);
  open_ = true;
  aborted_ = false;
  job_started_ = false;
  page_number_ = 1;
  pages_produced_ = 0;
  page_.reset();
  details_on_page_ = 0;
  return 0;
}

int ReportObject::Print(int band) {
  // Only a detail band of an open report qualifies; other band kinds and unknown numbers give 538.
  const BandDefinition* definition = open_ ? definition_.Band(BandKind::kDetail, band) : nullptr;
  if (definition == nullptr) return Fail(kErrorPrintNotReport);
  if (aborted_) return Fail(kErrorPrinterDevice);
  DisplayList drawing;
  // The band is recorded before any page change, so a band that cannot be recorded leaves the page
  // untouched.
  if (!recorder_.Record(*definition, page_number_, drawing)) return Fail(kErrorRecordTooLarge);
  // There is no new page while the current one holds no detail yet, so no blank page is made.
  if ((definition->flags & kBandPageBefore) != 0 && details_on_page_ > 0) {
    if (const int error = FinishPage()) return error;
  }
  if (const int error = PlaceDetail(*definition, std::move(drawing))) return error;
  if ((definition->flags & kBandPageAfter) != 0) return FinishPage();
  return 0;
}

int ReportObject::PlaceDetail(const BandDefinition& band, DisplayList drawing) {
  for (;;) {
    if (!page_) {
      if (const int error = StartPage(&band)) return error;
    }
    const Area area = DetailArea();
    // Alongside applies only after another detail on this page, so the first band of a page always
    // starts a row at the area's left.
    const bool alongside = (band.flags & kBandAlongside) != 0 && details_on_page_ > 0;
    const int x = alongside ? row_right_ : area.left;
    const int y = alongside ? row_top_ : row_top_ + row_height_;
    const int room = area.bottom - y;
    // With 448-high bands, sixteen use 7168 of the 7281; the seventeenth finds 113 left and moves
    // on.
    if (drawing.height() <= room || (details_on_page_ == 0 && room <= 0)) {
      // Fits; or the area has no room at all even on an empty page, where the band is still
      // drawn (clipped by the page) rather than retried for ever.
      if (!alongside) {
        row_top_ = y;
        row_height_ = 0;
      }
      row_right_ = x + drawing.width();
      row_height_ = std::max(row_height_, drawing.height());
      page_->drawings.push_back({x, y, std::move(drawing)});
      ++details_on_page_;
      return 0;
    }
    // Moving to a fresh page can only help when this page already holds details.
    if (details_on_page_ > 0) {
      if (const int error = FinishPage()) return error;
      continue;
    }
    // On an empty page the band is cut at the area's end: the upper part fills this page and the
    // loop places the rest on the next one, so 10000 becomes 7281 and 2719.
    DisplayList upper, lower;
    drawing.SplitAt(room, upper, lower);
    page_->drawings.push_back({x, y, std::move(upper)});
    ++details_on_page_;
    if (const int error = FinishPage()) return error;
    drawing = std::move(lower);
  }
}

int ReportObject::StartPage(const BandDefinition* /*opening*/) {
  // The device job starts with the first page and is never started while pages go to a preview
  // list.
  if (preview_ == nullptr && !job_started_) {
    if (device_ == nullptr || !device_->StartJob(setup_)) {
      if (device_ != nullptr) device_->AbortJob();
      aborted_ = true;
      return Fail(kErrorPrinterDevice);
    }
    job_started_ = true;
  }
  page_ = Page{page_number_, setup_.width, setup_.height, {}};
  details_on_page_ = 0;
  const Area area = DetailArea();
  row_top_ = area.top;
  row_height_ = 0;
  row_right_ = area.left;
  // The form band is pushed before the header, so it is drawn first.
  if (const int error = PlaceFixedBand(BandKind::kForm)) return error;
  return PlaceFixedBand(BandKind::kHeader);
}

int ReportObject::PlaceFixedBand(BandKind kind) {
  const BandDefinition* band = definition_.Band(kind);
  // A definition without this band is not an error.
  if (band == nullptr) return 0;
  DisplayList drawing;
  if (!recorder_.Record(*band, page_number_, drawing)) return Fail(kErrorRecordTooLarge);
  page_->drawings.push_back({band->place.x, band->place.y, std::move(drawing)});
  return 0;
}

int ReportObject::FinishPage() {
  // With no page open there is nothing to finish, so a repeated ENDPAGE makes no blank page.
  if (!page_) return 0;
  // The footer's error is kept and returned only after the page is delivered, so the page itself
  // is not lost.
  const int footer_error = PlaceFixedBand(BandKind::kFooter);
  Page page = std::move(*page_);
  page_.reset();
  details_on_page_ = 0;
  ++page_number_;
  if (preview_ != nullptr) {
    if (preview_queue_ != nullptr && preview_files_ != nullptr) {
      std::string name = preview_files_->Store(page);
      // A page that cannot be stored is neither added to the preview list nor counted.
      if (name.empty()) return Fail(kErrorPrinterDevice);
      preview_queue_->push_back(std::move(name));
    }
    preview_->push_back(std::move(page));
  } else if (job_started_ && !aborted_) {
    if (!device_->OutputPage(page)) {
      device_->AbortJob();
      aborted_ = true;
      return Fail(kErrorPrinterDevice);
    }
  }
  ++pages_produced_;
  return footer_error;
}

int ReportObject::EndPage() {
  if (!open_) return Fail(kErrorEndPageNotReport);
  return FinishPage();
}

int ReportObject::Close() {
  if (!open_) return 0;
  // After an abort the open page is not finished, and Close reports 524.
  int result = aborted_ ? kErrorPrinterDevice : FinishPage();
  open_ = false;
  if (job_started_ && !aborted_) {
    if (!device_->EndJob()) {
      device_->AbortJob();
      aborted_ = true;
      result = Fail(kErrorPrinterDevice);
    }
  }
  // Cleared so that a reopened report starts a new job.
  job_started_ = false;
  return result;
}

int ReportObject::FlushPreview() {
  // Nothing collected is not an error.
  if (preview_ == nullptr || preview_->empty()) return 0;
  if (device_ == nullptr || !SendPages(setup_, *preview_, *device_)) {
    return Fail(kErrorPrinterDevice);
  }
  return 0;
}

}  // namespace ordilan
