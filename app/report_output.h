#pragma once
// Where the report's pages go. The program's entry decides it once at start-up: a PDF file named
// on the command line (--print-to), else the printer of the user profile's printer settings, else
// the system's default printer; with no printer at all, the user is offered a save-file dialog and
// gets a PDF (never in the batch mode, which cannot ask). The report procedure opens the device
// when a run starts.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "report/page_device.h"

namespace ordilan {

struct ReportDevice {
  std::unique_ptr<PageDevice> device;  // null: nothing can take the pages
  std::optional<PageSetup> paper;      // the printer's paper settings, when it has them
  std::string target;                  // where the pages go, for messages ("the file ...")
  std::string problem;                 // why there is no device
};

struct ReportOutput {
  std::string pdf_path;      // --print-to
  bool interactive = false;  // the user may be asked (a save-file dialog)
  std::function<ReportDevice(const std::string& pdf_path, bool may_ask)> open_device;
};

void SetReportOutput(ReportOutput output);
// The device for one report run, as the output chosen at start-up gives it.
ReportDevice OpenReportDevice();

// While one lives, report runs go to the PDF file `pdf_path` whatever start-up chose, and never
// ask (Export PDF).
class ReportToPdf {
 public:
  explicit ReportToPdf(std::string pdf_path);
  ~ReportToPdf();
  ReportToPdf(const ReportToPdf&) = delete;
  ReportToPdf& operator=(const ReportToPdf&) = delete;

 private:
  std::string previous_;
};

}  // namespace ordilan
