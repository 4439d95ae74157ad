/*
 * Holds the start-up ReportOutput and an Export PDF path in function-local statics. ReportToPdf
 * moves its path into the override and puts the previous one back when destroyed, so nested
 * instances unwind in reverse order. OpenReportDevice prefers a non-empty override, with no
 * asking; otherwise it uses the start-up path and interactive flag.
 */
#include "app/report_output.h"

namespace ordilan {
namespace {

ReportOutput& Output() {
  static ReportOutput output;
  return output;
}

// Export PDF's file for the runs under way; empty when none.
std::string& PdfOverride() {
  static std::string path;
  return path;
}

}  // namespace

ReportToPdf::ReportToPdf(std::string pdf_path) : previous_(std::move(PdfOverride())) {
  PdfOverride() = std::move(pdf_path);
}

ReportToPdf::~ReportToPdf() { PdfOverride() = std::move(previous_); }

void SetReportOutput(ReportOutput output) { Output() = std::move(output); }

ReportDevice OpenReportDevice() {
  const ReportOutput& output = Output();
  // Without an opener, the returned device stays null and problem says why.
  if (!output.open_device) {
    ReportDevice none;
    none.problem = "This program was built without printing.";
    return none;
  }
  if (!PdfOverride().empty()) return output.open_device(PdfOverride(), false);
  return output.open_device(output.pdf_path, output.interactive);
}

}  // namespace ordilan
