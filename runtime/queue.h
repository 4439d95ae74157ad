#pragma once
// Queues: the runtime's in-memory lists of records. A queue has a record layout (the same field
// descriptors a file's record uses) and an entry buffer; the statements copy records between the
// buffer and the list:
//   Append / Insert / InsertSorted   ADD: the buffer becomes a new entry, which becomes current
//   Get (position) / Find (keys)     GET: an entry is copied into the buffer and becomes current
//   Put                              PUT: the buffer overwrites the current entry
//   Delete                           DELETE: the current entry is removed; none is current after
//   Records, Pointer                 RECORDS, POINTER: count and current position (1-based, 0 none)
// Failed Get, Find, Put and Delete post error 30 "Entry Not Found" and return false; the buffer
// and the list stay as they were.
//
// List controls read a queue's rows field by field through ValueRef (Field), so a column picture
// can format any row without knowing the program's structs. A reference from Field points into the
// stored row and is valid until that row is deleted or the queue freed.
//
// A queue a framework class owns is created in its Init and released in its Kill. Not thread-safe.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/field_desc.h"
#include "runtime/value_ref.h"

namespace ordilan {

// One component of a queue key: a field of the layout (by index) and how it orders.
struct QueueKey {
  std::size_t field = 0;
  bool descending = false;
  bool no_case = false;  // strings compare case-insensitively
};

class Queue {
 public:
  explicit Queue(RecordLayout layout);
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  const RecordLayout& Layout() const { return layout_; }
  // Bytes of one record (at least what the layout's fields cover).
  std::size_t RecordSize() const { return record_size_; }

  std::uint8_t* Buffer() { return buffer_.data(); }
  const std::uint8_t* Buffer() const { return buffer_.data(); }
  // A reference to field `field` of the entry buffer; nullptr for an unknown field.
  std::unique_ptr<ValueRef> BufferField(std::size_t field);
  // Blanks, zeros and empty values in every field of the buffer (CLEAR of the entry).
  void ClearBuffer(int direction = 0);

  std::size_t Records() const { return rows_.size(); }
  std::size_t Pointer() const { return pointer_; }

  void Append();
  // Before entry `position` (1-based); 0 or a position past the end appends.
  void Insert(std::size_t position);
  // After the last entry that does not order after the buffer (the queue is kept sorted by keys).
  void InsertSorted(const std::vector<QueueKey>& keys);
  bool Get(std::size_t position);
  // The first entry whose key fields equal the buffer's.
  bool Find(const std::vector<QueueKey>& keys);
  bool Put();
  bool Delete();
  // Stable: entries with equal keys keep their order. No entry is current afterwards.
  void Sort(const std::vector<QueueKey>& keys);
  // Removes every entry.
  void Free();

  // The stored row at `position` (1-based); nullptr when out of range.
  const std::uint8_t* Row(std::size_t position) const;
  // A reference to field `field` of the row at `position`; nullptr when either is out of range.
  std::unique_ptr<ValueRef> Field(std::size_t position, std::size_t field) const;

 private:
  using Row_ = std::unique_ptr<std::uint8_t[]>;
  Row_ CopyOfBuffer() const;
  std::unique_ptr<ValueRef> FieldAt(const std::uint8_t* row, std::size_t field) const;
  // -1, 0, 1 for row a against row b in key order.
  int CompareRows(const std::uint8_t* a, const std::uint8_t* b,
                  const std::vector<QueueKey>& keys) const;
  bool NotFound();

  RecordLayout layout_;
  std::size_t record_size_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::vector<Row_> rows_;
  std::size_t pointer_ = 0;
};

}  // namespace ordilan
