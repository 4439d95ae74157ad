#include "app/report_output.h"

namespace ordilan {
namespace {

ReportOutput& Output() {
  static ReportOutput output;
  return output;
}

}  // namespace

void SetReportOutput(ReportOutput output) { Output() = std::move(output); }

ReportDevice OpenReportDevice() {
  const ReportOutput& output = Output();
  if (!output.open_device) {
    ReportDevice none;
    none.problem = "This program was built without printing.";
    return none;
  }
  return output.open_device(output.pdf_path, output.interactive);
}

}  // namespace ordilan
