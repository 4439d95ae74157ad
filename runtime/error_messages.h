#pragma once
// The table of ERRORCODE texts (file errors 2-97, host errors 301-391, 401-410, runtime errors
// 501-544, 601-605, evaluator errors 800-802) exactly as the runtime shows them.
#include <string_view>

namespace ordilan {

// The raw text for `code`, or an empty view when the table has none.
std::string_view ErrorMessageTable(int code);

}  // namespace ordilan
