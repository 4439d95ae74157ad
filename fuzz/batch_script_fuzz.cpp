// The batch mode's action files: any bytes parse to actions in line order or to an error that
// names a line of the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/batch_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<ordilan::BatchAction> actions;
  const auto error = ordilan::ParseBatchScript(script, actions);
  const int lines = 1 + static_cast<int>(std::count(script.begin(), script.end(), '\n'));
  if (error.has_value() && (error->line < 1 || error->line > lines || error->message.empty())) {
    std::abort();
  }
  int previous = 0;
  for (const ordilan::BatchAction& action : actions) {
    if (action.line <= previous || action.line > lines) std::abort();
    previous = action.line;
  }
  return 0;
}
