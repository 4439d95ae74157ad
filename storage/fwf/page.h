#pragma once
// One page of the record tree in memory, and its stored form.
//
// A Page keeps its records in ascending header order. Each record is a byte string whose first
// `header_length` bytes are its header (the sort key); on an index page each record is the
// separator of one child and carries that child's page number. Record bytes live in one buffer
// per page, appended as records arrive; removed records leave garbage that is squeezed out when it
// outgrows the live bytes.
//
// EncodePage and DecodePage convert between a Page and its stored form (page header, child
// references, record stream, optional packing, 0xB0 padding); the layout is in
// docs/fwf_format.md. Decoding never reads outside the given bytes: damage is a Corrupt status.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "storage/fwf/format.h"
#include "storage/fwf/status.h"

namespace ordilan::fwf {

// Unsigned byte-wise order of headers; a header that is a prefix of another sorts first.
// Headers are short (a table number, a kind, a record number or a key value), so eight bytes at a
// time inline beat a library call.
inline int CompareHeaders(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y ? -1 : 1;
    }
  }
  for (; i < common; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

class Page {
 public:
  struct Entry {
    std::uint32_t offset;  // into bytes_
    std::uint16_t length;
    std::uint16_t header_length;
  };

  Page() = default;
  explicit Page(std::uint8_t level) : level_(level) {}

  std::uint8_t level() const { return level_; }
  bool is_leaf() const { return level_ == 0; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  std::string_view Record(std::size_t i) const {
    return {reinterpret_cast<const char*>(bytes_.data()) + entries_[i].offset, entries_[i].length};
  }
  std::string_view Header(std::size_t i) const {
    return Record(i).substr(0, entries_[i].header_length);
  }
  std::uint16_t HeaderLength(std::size_t i) const { return entries_[i].header_length; }
  std::int64_t Child(std::size_t i) const { return children_[i]; }
  void SetChild(std::size_t i, std::int64_t child) { children_[i] = child; }

  // Index of the first record whose header is not below `header` (size() when none).
  std::size_t LowerBound(std::string_view header) const;
  // For an index page: the child to descend into for `header` (the greatest separator not above
  // it, or the first child when all are above).
  std::size_t ChildFor(std::string_view header) const;
  // Builds what ChildFor searches on an index page, so that a page about to be cached is counted
  // with it; ChildFor builds it itself after a change.
  void PrepareSearch() const;

  void Insert(std::size_t at, std::string_view record, std::uint16_t header_length,
              std::int64_t child = 0);
  // Appends a record made of the first `shared` bytes of the last record (at most its length)
  // followed by `rest`; the caller keeps the order. Decoding builds pages this way.
  void AppendSharing(std::size_t shared, std::string_view rest, std::uint16_t header_length,
                     std::int64_t child = 0);
  void Replace(std::size_t at, std::string_view record, std::uint16_t header_length);
  void Erase(std::size_t at);
  // Empties the page and gives it `level`, keeping its memory for the records to come.
  void Clear(std::uint8_t level) {
    level_ = level;
    bytes_.clear();
    entries_.clear();
    children_.clear();
    leads_.clear();
    leads_ready_ = false;
    size_bound_ = kPageHeaderSize;
    garbage_ = 0;
  }
  // Room for `records` records of `bytes` bytes in all, so that filling the page allocates once.
  // An empty page (just cleared) takes buffers of the size asked rounded up to a step, replacing
  // those of another size: a page the cache recycles then neither carries a larger page's buffers
  // (memory counted but unused) nor leaves the allocator odd-sized holes it cannot fill again.
  void Reserve(std::size_t bytes, std::size_t records);
  // Moves records [from, size()) to the end of `other` (same level).
  void MoveTail(std::size_t from, Page* other);
  // Takes every record of `other` (used when the root absorbs its only child).
  void TakeAll(Page* other);

  // The upper bound of the unpacked size: 13 + sum(length + 5), + 4 per record on an index page.
  std::size_t SizeBound() const { return size_bound_; }
  bool NeedsSplit() const;

  // What its buffers take (live bytes, garbage and room to grow), for the cache's accounting.
  std::size_t MemoryBytes() const {
    return bytes_.capacity() + entries_.capacity() * sizeof(Entry) +
           children_.capacity() * sizeof(std::int64_t) + leads_.capacity() * sizeof(std::uint64_t);
  }

 private:
  std::size_t RecordCost(std::size_t length) const { return length + 5 + (level_ > 0 ? 4 : 0); }
  void Squeeze();

  std::uint8_t level_ = 0;
  std::vector<std::uint8_t> bytes_;
  std::vector<Entry> entries_;
  std::vector<std::int64_t> children_;  // index pages only, one per entry
  // Index pages only: each separator's first eight bytes as one big-endian number (zero-padded),
  // rebuilt on the first search after a change. A descent compares these in one array and reads
  // a separator's own bytes only where its lead equals the sought header's.
  mutable std::vector<std::uint64_t> leads_;
  mutable bool leads_ready_ = false;
  std::size_t size_bound_ = kPageHeaderSize;
  std::size_t garbage_ = 0;
};

// The stored form of `page` with HomeOffset `home_offset`, padded to its size class. Packing is
// used when it saves at least one 256-byte unit. Corrupt(1659) or (1678) if the page does not fit.
Status EncodePage(const Page& page, std::uint32_t home_offset, std::vector<std::uint8_t>* out);

// Decodes a stored page of exactly `size` bytes (a multiple of 256 that is its size class) into
// *page, replacing what it held (on failure, some of the records may be there).
// Checks: StoredSize rounds to `size` (1477), the sizes fit together (3002), unpacking (522, 530)
// and the record stream ends exactly at UnpackedSize (1602). Child numbers of an index page are
// attached to its records.
Status DecodePage(const std::uint8_t* in, std::size_t size, Page* page);

// The record stream alone (shared prefixes, flag bits); used by EncodePage and by tests.
void EncodeRecordStream(const Page& page, std::vector<std::uint8_t>* out);

}  // namespace ordilan::fwf
