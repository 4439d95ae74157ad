// Reads arbitrary bytes as a CSV file to import into `data`: the plan must come back with every
// problem on a line of the input, every record whole, and what it would add must write out as
// CSV that plans the same records again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/csv_records.h"
#include "app/data_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordilan;
  const RecordLayout& layout = DataRecordLayout();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const CsvImportPlan plan = ReadCsvImport(in, layout);
  if (plan.records.size() != plan.record_lines.size()) std::abort();
  for (const auto& record : plan.records) {
    if (record.size() != layout.size) std::abort();
  }
  for (const CsvProblem& problem : plan.problems) {
    if (problem.line < 1 || problem.text.empty()) std::abort();
  }
  if (!plan.CanImport()) return 0;
  std::string text = CsvHeaderRow(layout);
  for (const auto& record : plan.records) text += CsvRecordRow(layout, record);
  std::istringstream again(text);
  const CsvImportPlan back = ReadCsvImport(again, layout);
  if (!back.problems.empty() || back.records != plan.records) std::abort();
  return 0;
}
