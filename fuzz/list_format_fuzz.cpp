// Feeds arbitrary text to the list format parser: it must stop with a result, never read past
// the text, and give columns whose numbers stay within the documented bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/list_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ordilan::ListFormat format;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ordilan::ListFormatError error = ordilan::ParseListFormat(text, format);
  if (error.offset > size || format.columns.size() > 1000) std::abort();
  for (const ordilan::ListColumn& column : format.columns) {
    if (column.width < 0 || column.width > 32767 || column.field < 1) std::abort();
  }
  return 0;
}
