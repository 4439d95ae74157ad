// Reads arbitrary bytes as the fwf tool's CSV input and converts every field from UTF-8: damage
// must come back as an error with a line number, never a crash or a read past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "storage/fwf/text_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordilan::fwf;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CsvReader reader(text);
  std::vector<std::string> fields;
  int records = 0;
  while (reader.Next(&fields)) {
    ++records;
    for (const std::string& field : fields) {
      if (auto converted = Utf8ToWindows1252(field)) {
        if (Utf8ToWindows1252(Windows1252ToUtf8(*converted)) != converted) std::abort();
      }
    }
    // What is written back reads the same.
    CsvReader again(CsvLine(fields));
    std::vector<std::string> back;
    if (!again.Next(&back) || back != fields) std::abort();
  }
  if (!reader.error().empty() && reader.line() < 1) std::abort();
  return records >= 0 ? 0 : 1;
}
