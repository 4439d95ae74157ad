#pragma once
// Showing bound variables through pictures and reading typed values back into them; the cells of
// a list row. Shared by both runtimes.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/picture.h"
#include "ui/list_format.h"

namespace ordilan {

class ValueRef;
class ListRows;

// The display text of `value` through `picture` (an invalid or empty picture shows the value's
// plain text).
std::string FormatValue(const ValueRef& value, const CompiledPicture& picture);

// `text` without its leading and trailing blanks: what a label, a cell or an idle entry shows.
std::string TrimBlanks(std::string_view text);

// The compiled pictures of a list's columns: the column's own picture, else the picture of the
// field it shows (from `rows`), else none.
class ListColumns {
 public:
  ListColumns() = default;
  ListColumns(ListFormat format, const ListRows* rows);

  const ListFormat& Format() const { return format_; }
  // The cells of row `row` (1-based), each formatted and trimmed; empty outside the rows.
  std::vector<std::string> Cells(const ListRows& rows, int row) const;
  // Every row of `rows`.
  std::vector<std::vector<std::string>> AllCells(const ListRows& rows) const;

 private:
  ListFormat format_;
  std::vector<CompiledPicture> pictures_;
};

}  // namespace ordilan
