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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/view/row.h"

namespace ordilan::view {

// Appends `row` packed to `out`.
void PackRow(const Row& row, std::string& out);
// The same for a row given by its parts.
void PackRow(std::span<const std::int32_t> pointers, std::span<const SortValueView> keys,
             std::string& out);
// The length of the packed row that starts `bytes` (0 when fewer than 4 bytes).
std::uint32_t PackedLength(std::string_view bytes);
// Unpacks one whole packed row; false when the bytes do not hold one.
bool UnpackRow(std::string_view bytes, Row& row);

// The leading part of an ORDER value as a number whose order is the value's, where the two differ:
// for a text, the collation weights of its first 8 bytes (blanks beyond its end), most significant
// first; for a number, its bits turned so that they order as the numbers do (-0 as 0). Equal
// numbers say nothing: the whole values must be compared. Texts with digraphs in the character
// tables have none (the comparison expands them): false.
bool LeadPrefix(const SortValueView& value, std::uint64_t& prefix);

// A growing set of packed rows, sortable in delivery order (row.h) without unpacking them. The
// bytes grow in blocks (1 MiB unless told otherwise), never by copying what is there into a buffer
// twice its size, so the memory they take is what Bytes says, give or take one block.
//
// Sorting compares index entries, not rows, as far as it can: each row's entry holds its place and
// its first ORDER value's leading part as a number that orders as the value does (LeadPrefix). Two
// rows whose numbers differ are ordered by them; only equal numbers send the sort to the rows'
// bytes, which lie scattered over the blocks. Where no such number can be had (digraphs in the
// character tables, or texts and numbers mixed in the first value) every pair goes to the bytes.
class PackedRows {
 public:
  // Bytes of index per row, besides the packed row itself.
  static constexpr std::size_t kIndexBytesPerRow = 2 * sizeof(std::uint64_t);

  explicit PackedRows(std::size_t block_bytes = std::size_t{1} << 20) : block_bytes_(block_bytes) {}

  void Add(const Row& row);
  // The same for a row given by its parts (its keys' texts may refer to record buffers).
  void Add(std::span<const std::int32_t> pointers, std::span<const SortValueView> keys);
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Memory the rows take: their blocks and their index, as allocated.
  std::size_t Bytes() const;
  // Row `index` (in sorted order after Sort) unpacked.
  Row At(std::size_t index) const;
  void Sort(const OrderList& order);
  void Clear();
  // Clears, and grows in blocks of `block_bytes` from now on.
  void Reset(std::size_t block_bytes);

 private:
  struct Entry {
    std::uint64_t lead;   // LeadPrefix of the first ORDER value
    std::uint64_t place;  // its block (high 32 bits) and its offset in the block (low 32 bits)
  };
  std::string_view RowBytes(std::uint64_t place) const;

  std::size_t block_bytes_;
  std::vector<std::string> blocks_;
  std::size_t blocks_capacity_ = 0;  // the blocks' room together
  std::vector<Entry> entries_;
  // Whether the entries' `lead` may order rows: every row's first value has been of one kind, and
  // the character tables had no digraphs.
  bool leads_usable_ = true;
  bool leads_text_ = false;              // the kind of the first values so far
  std::vector<SortValueView> row_keys_;  // Add(Row): its keys as views, kept for the capacity
};

}  // namespace ordilan::view
