#pragma once
// Rows of a view packed into bytes: the form a sorted set keeps in memory and writes to its
// temporary file. A packed row is: total length (32-bit), pointer count (32-bit), the pointers
// (32-bit each), key count (32-bit), then per key a kind byte (1 text, 0 number) followed by the
// text's length (32-bit) and bytes, or the number's 8 bytes. Native byte order: the bytes never
// leave the process that wrote them.
//
// Packed, a row of the application's table with one text key takes some 30 bytes instead of the
// hundred and more of a Row with its vectors and strings, so a million rows sort in memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/view/row.h"

namespace ordilan::view {

// Appends `row` packed to `out`.
void PackRow(const Row& row, std::string& out);
// The length of the packed row that starts `bytes` (0 when fewer than 4 bytes).
std::uint32_t PackedLength(std::string_view bytes);
// Unpacks one whole packed row; false when the bytes do not hold one.
bool UnpackRow(std::string_view bytes, Row& row);

// A growing set of packed rows, sortable in delivery order (row.h) without unpacking them.
class PackedRows {
 public:
  void Add(const Row& row);
  std::size_t size() const { return offsets_.size(); }
  bool empty() const { return offsets_.empty(); }
  // Memory the rows take: their bytes and their index.
  std::size_t Bytes() const { return bytes_.size() + offsets_.size() * sizeof(std::uint64_t); }
  // Row `index` (in sorted order after Sort) unpacked.
  Row At(std::size_t index) const;
  void Sort(const OrderList& order);
  void Clear();

 private:
  std::string_view RowBytes(std::uint64_t offset) const;

  std::string bytes_;
  std::vector<std::uint64_t> offsets_;
};

}  // namespace ordilan::view
