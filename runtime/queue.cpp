/*
 * Stores a queue as a vector of heap rows, each a record_size_-byte copy of the entry buffer.
 * Every statement moves whole records with memcpy between buffer_ and rows_, and pointer_ holds
 * the 1-based current entry, with 0 meaning none. Fields are reached only through FieldAt, which
 * wraps a byte offset in a row as a ValueRef. Find, Sort and InsertSorted order rows through
 * CompareRows over those references.
 */
#include "runtime/queue.h"

#include <algorithm>
#include <cstring>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/strings.h"

namespace ordilan {
namespace {

// Storage a field occupies: fixed by its kind, or as declared (decimals from their digits).
std::size_t FieldStorageSize(const FieldDesc& field) {
  // A nonzero result means the kind has a fixed size; 0 leaves the declared digits to decide for
  // decimals. Any other kind without a fixed size takes no storage beyond its offset.
  const std::size_t fixed = ValueStorageSize(field.type, field.size);
  if (fixed != 0) return fixed;
  if (field.type == TypeCode::kDecimal || field.type == TypeCode::kPDecimal) {
    return DecimalBytes(field.digits);
  }
  return 0;
}

}  // namespace

Queue::Queue(RecordLayout layout) : layout_(std::move(layout)) {
  record_size_ = layout_.size;
  for (const FieldDesc& field : layout_.fields) {
    // The record must reach the end of the farthest field, even when the layout's size is smaller.
    // In queue_test the layout size is 0 and the LONG at 12 takes 4 bytes, giving 16.
    record_size_ = std::max(record_size_, field.offset + FieldStorageSize(field));
  }
  // The buffer starts zero-filled, at the full record size.
  buffer_.assign(record_size_, 0);
}

std::unique_ptr<ValueRef> Queue::FieldAt(const std::uint8_t* row, std::size_t field) const {
  // A null row or an index past the layout gives nullptr, which Field and BufferField pass on.
  if (row == nullptr || field >= layout_.fields.size()) return nullptr;
  const FieldDesc& desc = layout_.fields[field];
  if (!IsValueRefCode(desc.type)) return nullptr;  // no value of its own (a nested queue, ...)
  // Rows are owned by the queue; a reference may write through them (PUT-less edits of a list
  // row are the caller's business, as with any variable).
  return MakeValueRef(desc.type, const_cast<std::uint8_t*>(row) + desc.offset,
                      FieldStorageSize(desc), desc.places);
}

std::unique_ptr<ValueRef> Queue::BufferField(std::size_t field) {
  return FieldAt(buffer_.data(), field);
}

void Queue::ClearBuffer(int direction) {
  // Zero-filling first gives fields with no ValueRef defined bytes; each referenced field then
  // clears by direction (1 gives the highest values in queue_test, 0 blanks and zeros).
  std::fill(buffer_.begin(), buffer_.end(), std::uint8_t{0});
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    if (const auto ref = BufferField(i)) ref->Clear(direction);
  }
}

Queue::Row_ Queue::CopyOfBuffer() const {
  // At least one byte is allocated even when record_size_ is 0, while memcpy copies exactly
  // record_size_ bytes.
  Row_ row(new std::uint8_t[std::max<std::size_t>(record_size_, 1)]);
  std::memcpy(row.get(), buffer_.data(), record_size_);
  return row;
}

bool Queue::NotFound() {
  PostError(kErrorEntryNotFound);
  return false;
}

void Queue::Append() { Insert(0); }

void Queue::Insert(std::size_t position) {
  // Out-of-range positions mean append: with 3 rows, Insert(99) becomes position 4, and the new
  // row becomes current.
  if (position == 0 || position > rows_.size()) position = rows_.size() + 1;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1), CopyOfBuffer());
  pointer_ = position;
}

void Queue::InsertSorted(const std::vector<QueueKey>& keys) {
  // upper_bound finds the first row that orders strictly after the buffer, so an equal-keyed entry
  // lands after existing equals. This assumes the rows are already sorted by the same keys.
  const auto it = std::upper_bound(rows_.begin(), rows_.end(), buffer_.data(),
                                   [&](const std::uint8_t* buffer, const Row_& row) {
                                     return CompareRows(buffer, row.get(), keys) < 0;
                                   });
  // The iterator offset is 0-based; adding 1 gives Insert its 1-based position.
  Insert(static_cast<std::size_t>(it - rows_.begin()) + 1);
}

bool Queue::Get(std::size_t position) {
  // On failure the buffer and pointer_ keep their values.
  if (position == 0 || position > rows_.size()) return NotFound();
  std::memcpy(buffer_.data(), rows_[position - 1].get(), record_size_);
  pointer_ = position;
  return true;
}

bool Queue::Find(const std::vector<QueueKey>& keys) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Rows are scanned in list order and the first match wins. With no keys CompareRows returns 0,
    // so the first row matches.
    if (CompareRows(rows_[i].get(), buffer_.data(), keys) == 0) return Get(i + 1);
  }
  return NotFound();
}

bool Queue::Put() {
  // pointer_ can be 0 after Delete, Sort or Free, and then no entry is current.
  if (pointer_ == 0 || pointer_ > rows_.size()) return NotFound();
  std::memcpy(rows_[pointer_ - 1].get(), buffer_.data(), record_size_);
  return true;
}

bool Queue::Delete() {
  if (pointer_ == 0 || pointer_ > rows_.size()) return NotFound();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
  // Nothing is current afterwards, so Put and Delete fail until a Get, Find or add.
  pointer_ = 0;
  return true;
}

void Queue::Sort(const std::vector<QueueKey>& keys) {
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row_& a, const Row_& b) {
    return CompareRows(a.get(), b.get(), keys) < 0;
  });
  // Positions name different entries after sorting, so the current entry is dropped.
  pointer_ = 0;
}

void Queue::Free() {
  rows_.clear();
  pointer_ = 0;
}

const std::uint8_t* Queue::Row(std::size_t position) const {
  return position == 0 || position > rows_.size() ? nullptr : rows_[position - 1].get();
}

std::unique_ptr<ValueRef> Queue::Field(std::size_t position, std::size_t field) const {
  return FieldAt(Row(position), field);
}

int Queue::CompareRows(const std::uint8_t* a, const std::uint8_t* b,
                       const std::vector<QueueKey>& keys) const {
  for (const QueueKey& key : keys) {
    const auto left = FieldAt(a, key.field);
    const auto right = FieldAt(b, key.field);
    // A key whose field has no ValueRef or lies outside the layout is skipped rather than
    // ordering.
    if (left == nullptr || right == nullptr) continue;
    int order = 0;
    // no_case applies only when the left field is a string; other kinds use their own Compare.
    if (key.no_case && left->Family() == ValueFamily::kString) {
      const int difference = CompareStringsNoCase(left->GetText(), right->GetText());
      // Reduces the difference to -1, 0 or 1.
      order = (difference > 0) - (difference < 0);
    } else {
      order = left->Compare(*right);
    }
    // The first unequal key decides, negated when descending; later keys only break ties.
    if (order != 0) return key.descending ? -order : order;
  }
  return 0;
}

}  // namespace ordilan
