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

// A growing set of packed rows, sortable in delivery order (row.h) without unpacking them. The
// bytes grow in blocks (1 MiB unless told otherwise), never by copying what is there into a buffer
// twice its size, so the memory they take is what Bytes says, give or take one block.
class PackedRows {
 public:
  explicit PackedRows(std::size_t block_bytes = std::size_t{1} << 20) : block_bytes_(block_bytes) {}

  void Add(const Row& row);
  std::size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }
  // Memory the rows take: their blocks and their index, as allocated.
  std::size_t Bytes() const;
  // Row `index` (in sorted order after Sort) unpacked.
  Row At(std::size_t index) const;
  void Sort(const OrderList& order);
  void Clear();
  // Clears, and grows in blocks of `block_bytes` from now on.
  void Reset(std::size_t block_bytes);

 private:
  // A row's place: its block (high 32 bits) and its offset in the block (low 32 bits).
  std::string_view RowBytes(std::uint64_t place) const;

  std::size_t block_bytes_;
  std::vector<std::string> blocks_;
  std::vector<std::uint64_t> places_;
  std::string packing_;  // one row at a time, before it goes into a block
};

}  // namespace ordilan::view
