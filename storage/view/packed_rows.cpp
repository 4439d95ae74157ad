#include "storage/view/packed_rows.h"

#include <algorithm>
#include <cstring>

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
    if (bytes_.size() - at_ < 4) return false;
    value = Get32(bytes_.data() + at_);
    at_ += 4;
    return true;
  }
  bool SkipPointers(std::uint32_t& count) {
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
    return 0;
  }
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

void PackRow(const Row& row, std::string& out) {
  const std::size_t start = out.size();
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(row.pointers.size()));
  for (std::int32_t pointer : row.pointers) Put32(out, static_cast<std::uint32_t>(pointer));
  Put32(out, static_cast<std::uint32_t>(row.keys.size()));
  for (const SortValue& key : row.keys) {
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

void PackedRows::Add(const Row& row) {
  packing_.clear();
  PackRow(row, packing_);
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < packing_.size()) {
    blocks_.emplace_back().reserve(std::max(block_bytes_, packing_.size()));
  }
  std::string& block = blocks_.back();
  places_.push_back((std::uint64_t{blocks_.size() - 1} << 32) | block.size());
  block += packing_;
}

std::size_t PackedRows::Bytes() const {
  std::size_t bytes = places_.capacity() * sizeof(std::uint64_t);
  for (const std::string& block : blocks_) bytes += block.capacity();
  return bytes;
}

std::string_view PackedRows::RowBytes(std::uint64_t place) const {
  const std::string_view rest = std::string_view(blocks_[place >> 32]).substr(place & 0xFFFFFFFFu);
  return rest.substr(0, PackedLength(rest));
}

Row PackedRows::At(std::size_t index) const {
  Row row;
  (void)UnpackRow(RowBytes(places_[index]), row);  // our own bytes: always whole
  return row;
}

void PackedRows::Sort(const OrderList& order) {
  std::sort(places_.begin(), places_.end(), [&](std::uint64_t a, std::uint64_t b) {
    return ComparePacked(RowBytes(a), RowBytes(b), order) < 0;
  });
}

void PackedRows::Reset(std::size_t block_bytes) {
  Clear();
  block_bytes_ = block_bytes;
}

void PackedRows::Clear() {
  blocks_.clear();
  places_ = {};  // gives the index's memory back too
}

}  // namespace ordilan::view
