/*
 * Packs rows of record pointers and sort keys into length-prefixed byte records, stored back to
 * back in large string blocks, with a separate index of entries that is sorted in place of the
 * bytes. A record holds a 4-byte total length, the pointer count, the pointers and the key count.
 * Each key follows as a kind byte, then either a 4-byte text length and the text or the 8 raw
 * bytes of the number, all in the machine's byte order. Sort orders entries by a 64-bit prefix of
 * the lead key where one is usable, else by the full comparison.
 */
#include "storage/view/packed_rows.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "runtime/char_tables.h"

namespace ordilan::view {
namespace {

void Put32(std::string& out, std::uint32_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::uint32_t Get32(const char* at) {
  std::uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Reads a packed row's parts in order, each checked against the row's bytes.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Take32(std::uint32_t& value) {
    // Fails rather than read past the row when fewer than 4 bytes remain.
    if (bytes_.size() - at_ < 4) return false;
    value = Get32(bytes_.data() + at_);
    at_ += 4;
    return true;
  }
  bool SkipPointers(std::uint32_t& count) {
    // The count is checked by dividing the remaining bytes, so count * 4 cannot overflow. The
    // pointers stay in place and PointerAt reads them later.
    if (!Take32(count) || count > (bytes_.size() - at_) / 4) return false;
    pointers_ = bytes_.data() + at_;
    at_ += std::size_t{count} * 4;
    return true;
  }
  std::int32_t PointerAt(std::uint32_t index) const {
    return static_cast<std::int32_t>(Get32(pointers_ + std::size_t{index} * 4));
  }
  bool TakeKey(SortValueView& key) {
    if (at_ >= bytes_.size()) return false;
    key.is_text = bytes_[at_++] != 0;
    key.text = {};
    key.number = 0;
    if (key.is_text) {
      std::uint32_t size = 0;
      if (!Take32(size) || size > bytes_.size() - at_) return false;
      // The text views the row's bytes and is valid only as long as they are.
      key.text = bytes_.substr(at_, size);
      at_ += size;
      return true;
    }
    if (bytes_.size() - at_ < sizeof key.number) return false;
    std::memcpy(&key.number, bytes_.data() + at_, sizeof key.number);
    at_ += sizeof key.number;
    return true;
  }

 private:
  std::string_view bytes_;
  // Starts past the length word, which callers check on their own.
  std::size_t at_ = 4;  // past the length
  const char* pointers_ = nullptr;
};

// The delivery order of two packed rows (RowBefore's order, row.h): <0, 0 or >0.
int ComparePacked(std::string_view left, std::string_view right, const OrderList& order) {
  Reader a(left);
  Reader b(right);
  std::uint32_t a_pointers = 0;
  std::uint32_t b_pointers = 0;
  std::uint32_t a_keys = 0;
  std::uint32_t b_keys = 0;
  if (!a.SkipPointers(a_pointers) || !b.SkipPointers(b_pointers) || !a.Take32(a_keys) ||
      !b.Take32(b_keys)) {
    // A row that does not parse compares equal to anything.
    return 0;
  }
  // Only keys that both rows and the order have are compared. On a tie the pointers decide: with
  // equal keys, pointers {5} before {7} give -1.
  const std::size_t keys = std::min<std::size_t>({a_keys, b_keys, order.size()});
  for (std::size_t i = 0; i < keys; ++i) {
    SortValueView x;
    SortValueView y;
    if (!a.TakeKey(x) || !b.TakeKey(y)) return 0;
    int c = CompareSortValues(x, y);
    if (order[i].descending) c = -c;
    if (c != 0) return c;
  }
  const std::uint32_t pointers = std::min(a_pointers, b_pointers);
  for (std::uint32_t i = 0; i < pointers; ++i) {
    const std::int32_t x = a.PointerAt(i);
    const std::int32_t y = b.PointerAt(i);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

void PackRow(std::span<const std::int32_t> pointers, std::span<const SortValueView> keys,
             std::string& out) {
  // A zero length is written first and patched at the end with the record's full size, the length
  // word included.
  const std::size_t start = out.size();
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(pointers.size()));
  for (std::int32_t pointer : pointers) Put32(out, static_cast<std::uint32_t>(pointer));
  Put32(out, static_cast<std::uint32_t>(keys.size()));
  for (const SortValueView& key : keys) {
    out.push_back(key.is_text ? 1 : 0);
    if (key.is_text) {
      Put32(out, static_cast<std::uint32_t>(key.text.size()));
      out += key.text;
    } else {
      out.append(reinterpret_cast<const char*>(&key.number), sizeof key.number);
    }
  }
  const auto length = static_cast<std::uint32_t>(out.size() - start);
  std::memcpy(out.data() + start, &length, sizeof length);
}

void PackRow(const Row& row, std::string& out) {
  std::vector<SortValueView> keys;
  keys.reserve(row.keys.size());
  // The views borrow row.keys' texts, which PackRow copies while row is still alive.
  for (const SortValue& key : row.keys) keys.push_back({key.is_text, key.text, key.number});
  PackRow(row.pointers, keys, out);
}

std::uint32_t PackedLength(std::string_view bytes) {
  return bytes.size() < 4 ? 0 : Get32(bytes.data());
}

bool UnpackRow(std::string_view bytes, Row& row) {
  // The length, the pointer count and the key count at least.
  if (bytes.size() < 12 || PackedLength(bytes) != bytes.size()) return false;
  Reader reader(bytes);
  std::uint32_t count = 0;
  if (!reader.SkipPointers(count)) return false;
  row.pointers.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) row.pointers[i] = reader.PointerAt(i);
  // Each key takes at least one byte, so a count above the byte size is rejected before resize
  // allocates for it.
  if (!reader.Take32(count) || count > bytes.size()) return false;
  row.keys.resize(count);
  for (SortValue& key : row.keys) {
    SortValueView view;
    if (!reader.TakeKey(view)) return false;
    key.is_text = view.is_text;
    key.text.assign(view.text);
    key.number = view.number;
  }
  return true;
}

// For a number, the double's bits are remapped so that unsigned order matches numeric order. For
// example, 1.0 (0x3FF0...) gets its sign bit set, giving 0xBFF0..., and -1.0 (0xBFF0...) is
// inverted to 0x400F..., which is smaller. For a text, the first 8 bytes are mapped through the
// collation table, padded with blanks; this fails when the tables have digraphs.
bool LeadPrefix(const SortValueView& value, std::uint64_t& prefix) {
  prefix = 0;
  if (!value.is_text) {
    // +0.0 turns -0 into 0, which compares equal to it. A set sign bit flips every bit (larger
    // magnitudes of negatives come first); else the sign bit is set, above every negative.
    const auto bits = std::bit_cast<std::uint64_t>(value.number + 0.0);
    prefix = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    return true;
  }
  const CharTables& tables = CurrentCharTables();
  if (!tables.digraphs.empty()) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    const auto byte = static_cast<std::uint8_t>(i < value.text.size() ? value.text[i] : ' ');
    prefix = (prefix << 8) | tables.collation[byte];
  }
  return true;
}

void PackedRows::Add(const Row& row) {
  // A member vector is reused so each Add does not allocate a fresh key list.
  row_keys_.clear();
  for (const SortValue& key : row.keys) row_keys_.push_back({key.is_text, key.text, key.number});
  Add(row.pointers, row_keys_);
}

void PackedRows::Add(std::span<const std::int32_t> pointers, std::span<const SortValueView> keys) {
  // Lengths, pointer count, key count; the pointers; per key its kind and text length or number.
  std::size_t size = 12 + 4 * pointers.size();
  for (const SortValueView& key : keys) size += 1 + (key.is_text ? 4 + key.text.size() : 8);
  // A new block is opened when the last one cannot take the row without growing. It reserves at
  // least the row's size, so an oversized row gets a block of its own. Because blocks never
  // reallocate, earlier entries' places stay valid.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
    blocks_.emplace_back().reserve(std::max(block_bytes_, size));
    blocks_capacity_ += blocks_.back().capacity();
  }
  std::string& block = blocks_.back();
  // A place holds the block index in its high 32 bits and the offset within the block in its low
  // 32.
  Entry entry{0, (std::uint64_t{blocks_.size() - 1} << 32) | block.size()};
  // Prefix sorting is turned off for the whole set once a row has no key, has a lead of another
  // kind than the earlier rows, or has a text lead that LeadPrefix cannot encode.
  if (keys.empty() || (!entries_.empty() && keys[0].is_text != leads_text_) ||
      !LeadPrefix(keys[0], entry.lead)) {
    leads_usable_ = false;
  }
  if (!keys.empty()) leads_text_ = keys[0].is_text;
  entries_.push_back(entry);
  PackRow(pointers, keys, block);  // within the block's room: it never moves
  assert(block.size() - (entry.place & 0xFFFFFFFFu) == size);
}

std::size_t PackedRows::Bytes() const {
  // Counts reserved capacity, not the bytes in use.
  return entries_.capacity() * sizeof(Entry) + blocks_capacity_;
}

std::string_view PackedRows::RowBytes(std::uint64_t place) const {
  const std::string_view rest = std::string_view(blocks_[place >> 32]).substr(place & 0xFFFFFFFFu);
  // The block holds rows back to back, so the view is cut at this row's own length.
  return rest.substr(0, PackedLength(rest));
}

Row PackedRows::At(std::size_t index) const {
  Row row;
  (void)UnpackRow(RowBytes(entries_[index].place), row);  // our own bytes: always whole
  return row;
}

void PackedRows::Sort(const OrderList& order) {
  const bool by_lead = leads_usable_ && !order.empty();
  const bool descending = !order.empty() && order[0].descending;
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    // A difference in prefix decides, flipped for a descending lead. Equal prefixes fall through
    // to the full comparison, which compares the lead again.
    if (by_lead && a.lead != b.lead) return (a.lead < b.lead) != descending;
    return ComparePacked(RowBytes(a.place), RowBytes(b.place), order) < 0;
  });
}

void PackedRows::Reset(std::size_t block_bytes) {
  Clear();
  block_bytes_ = block_bytes;
}

void PackedRows::Clear() {
  blocks_.clear();
  blocks_capacity_ = 0;
  // Assigning an empty vector, unlike clear(), releases the capacity.
  entries_ = {};  // gives the index's memory back too
  leads_usable_ = true;
  leads_text_ = false;
}

}  // namespace ordilan::view
