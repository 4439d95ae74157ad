/*
 * Implements PointerArray's size-class storage over two fixed tables: one holds each class's
 * capacity and the other the count at or below which a delete drops one class. Insert climbs one
 * class when the array is full, and Delete falls one class after removing. MoveToClass does every
 * reallocation to the exact class capacity and copies the current count_ elements. A failed
 * allocation posts an internal runtime error, prints the message and aborts. The destroyer is only
 * called where a caller asks for destruction, and the destructor asks exactly when a destroyer
 * exists.
 */
#include "runtime/pointer_array.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"

namespace ordilan {
namespace {

// Class 0 has no storage, and the last class equals kMaxElements. Each capacity is larger than the
// one before, so a single class step always makes room for one more element.
constexpr std::size_t kCapacities[PointerArray::kClassCount] = {
    0,        2,        4,        8,        16,       32,        64,       128,
    256,      1024,     2048,     4096,     8192,     16000,     32000,    65000,
    130000,   250000,   500000,   1000000,  2000000,  3000000,   4000000,  5000000,
    6000000,  7000000,  8000000,  9000000,  10000000, 20000000,  30000000, 40000000,
    50000000, 60000000, 70000000, 80000000, 90000000, 100000000,
};

// Classes 0 to 6 have threshold 0, so they shrink only when emptied. Each threshold is at most the
// previous class's capacity, so the copy in MoveToClass fits after a shrink.
constexpr std::size_t kShrinkThresholds[PointerArray::kClassCount] = {
    0,        0,        0,        0,        0,        0,        0,        48,
    96,       192,      640,      1536,     3072,     6144,     14000,    28000,
    55000,    120000,   200000,   400000,   800000,   1600000,  2400000,  3600000,
    4500000,  5500000,  6500000,  7500000,  8500000,  9500000,  19000000, 29000000,
    39000000, 49000000, 59000000, 69000000, 79000000, 89000000,
};

static_assert(kCapacities[PointerArray::kClassCount - 1] == PointerArray::kMaxElements);

[[noreturn]] void OutOfMemory() {
  PostRuntimeError(kErrorInternal, "Out of memory in VELARRAY!");
  std::fputs("Out of memory in VELARRAY!\n", stderr);
  std::abort();
}

}  // namespace

std::size_t PointerArray::ClassCapacity(int size_class) {
  // Out-of-range class numbers are clamped: a negative one reads class 0 and anything past the end
  // reads the last class.
  return kCapacities[std::clamp(size_class, 0, kClassCount - 1)];
}

std::size_t PointerArray::ClassShrinkThreshold(int size_class) {
  return kShrinkThresholds[std::clamp(size_class, 0, kClassCount - 1)];
}

PointerArray::~PointerArray() { Clear(destroyer_ != nullptr); }

// The source keeps its destroyer but is left empty at class 0 with no storage, so its destructor
// destroys nothing.
PointerArray::PointerArray(PointerArray&& other) noexcept
    : destroyer_(other.destroyer_),
      size_class_(std::exchange(other.size_class_, 0)),
      count_(std::exchange(other.count_, 0)),
      items_(std::move(other.items_)) {}

PointerArray& PointerArray::operator=(PointerArray&& other) noexcept {
  if (this != &other) {
    // This array's own elements are destroyed through its own destroyer before the other's are
    // taken over.
    Clear(destroyer_ != nullptr);
    destroyer_ = other.destroyer_;
    size_class_ = std::exchange(other.size_class_, 0);
    count_ = std::exchange(other.count_, 0);
    items_ = std::move(other.items_);
  }
  return *this;
}

void PointerArray::MoveToClass(int size_class) {
  const std::size_t capacity = ClassCapacity(size_class);
  std::unique_ptr<void*[]> items;
  if (capacity > 0) {
    // Precondition: count_ fits in the new capacity. Insert grows before incrementing, and Delete
    // shrinks only after the count has reached the threshold. A capacity of 0 just releases the
    // storage.
    items.reset(new (std::nothrow) void*[capacity]);
    if (items == nullptr) OutOfMemory();
    std::copy(items_.get(), items_.get() + count_, items.get());
  }
  items_ = std::move(items);
  size_class_ = size_class;
}

bool PointerArray::Insert(std::size_t position, void* element) {
  if (count_ >= kMaxElements) return false;
  // Example: at class 8 (capacity 256) with 256 elements, the next insert moves to class 9
  // (capacity 1024).
  if (count_ + 1 > Capacity()) MoveToClass(size_class_ + 1);
  position = std::min(position, count_);
  std::copy_backward(items_.get() + position, items_.get() + count_, items_.get() + count_ + 1);
  items_[position] = element;
  ++count_;
  return true;
}

bool PointerArray::Delete(std::size_t position, bool destroy) {
  if (position >= count_) return false;
  // The element is saved before shifting and shrinking, so the destroyer still receives it after
  // the storage has been reallocated.
  void* element = items_[position];
  std::copy(items_.get() + position + 1, items_.get() + count_, items_.get() + position);
  --count_;
  // Example: at class 11 (capacity 4096), deleting down to 1536 elements moves to class 10
  // (capacity 2048).
  if (size_class_ > 0 && count_ <= ClassShrinkThreshold(size_class_)) {
    MoveToClass(size_class_ - 1);
  }
  if (destroy && destroyer_ != nullptr) destroyer_(element);
  return true;
}

void* PointerArray::Get(std::size_t position) const {
  // A stored nullptr reads the same as an out-of-range position.
  return position < count_ ? items_[position] : nullptr;
}

bool PointerArray::Set(std::size_t position, void* element) {
  if (position >= count_) return false;
  items_[position] = element;
  return true;
}

void PointerArray::Clear(bool destroy) {
  if (destroy && destroyer_ != nullptr) {
    for (std::size_t i = 0; i < count_; ++i) destroyer_(items_[i]);
  }
  items_.reset();
  count_ = 0;
  size_class_ = 0;
}

}  // namespace ordilan
