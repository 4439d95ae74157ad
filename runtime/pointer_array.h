#pragma once
// PointerArray: the growable array of element pointers behind the runtime's dynamic lists.
//
// The array's storage grows and shrinks by size classes rather than by doubling, so that a list
// that hovers around a boundary does not reallocate on every insert and delete:
//   - an insert that makes the count exceed the class's capacity moves to the next class;
//   - a delete that leaves the count at or below the class's shrink threshold moves to the
//     previous class.
// Each move reallocates to exactly the new class's capacity. An array holds at most 100000000
// elements; an insert beyond that is refused. Running out of memory is runtime error 501 "Out of
// memory in VELARRAY!" and ends the program, as the lists cannot continue without their storage.
//
// Elements are untyped pointers. An array given a destroyer owns its elements: Delete(..., true)
// and the destructor destroy them through it. Not thread-safe.
#include <cstddef>
#include <memory>

namespace ordilan {

class PointerArray {
 public:
  using Destroyer = void (*)(void*);
  static constexpr std::size_t kMaxElements = 100000000;
  static constexpr int kClassCount = 38;

  explicit PointerArray(Destroyer destroyer = nullptr) : destroyer_(destroyer) {}
  ~PointerArray();
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;
  PointerArray(PointerArray&& other) noexcept;
  PointerArray& operator=(PointerArray&& other) noexcept;

  // Inserts before `position` (0-based; a position at or past the end appends). False, and
  // nothing inserted, when the array already holds kMaxElements.
  bool Insert(std::size_t position, void* element);
  bool Append(void* element) { return Insert(count_, element); }
  // Removes the element at `position`, destroying it when asked and a destroyer exists.
  // False when the position is out of range.
  bool Delete(std::size_t position, bool destroy = false);
  // nullptr when out of range.
  void* Get(std::size_t position) const;
  // Replaces the element at `position` (the old one is not destroyed); false when out of range.
  bool Set(std::size_t position, void* element);
  // Removes every element (destroying them when asked) and releases the storage.
  void Clear(bool destroy = false);

  std::size_t Count() const { return count_; }
  int SizeClass() const { return size_class_; }
  std::size_t Capacity() const { return ClassCapacity(size_class_); }

  static std::size_t ClassCapacity(int size_class);
  static std::size_t ClassShrinkThreshold(int size_class);

 private:
  void MoveToClass(int size_class);

  Destroyer destroyer_;
  int size_class_ = 0;
  std::size_t count_ = 0;
  std::unique_ptr<void*[]> items_;
};

}  // namespace ordilan
