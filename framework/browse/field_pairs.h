#pragma once
// Field pairs: lists of (left, right) field references of any kind, with whole-list assignment,
// comparison and clearing. The view manager keeps its range values in them (left the range
// variable, right the value last applied), the browse list its columns (left the list queue's
// field, right the file's) and the fields whose change forces a reset.
//
// BufferedFieldPairs adds a saved copy of each left value (save, compare with, restore).
//
// Ownership: the list owns the ValueRef objects it is given and any storage it holds itself (a
// right side "held" by the list, the buffers); the variables the references point at belong to
// their owners and must outlive the list's use. Not thread-safe.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/value_ref.h"

namespace ordilan {

// A value of a given kind stored by its holder: the storage and a reference to it.
class HeldValue {
 public:
  // A cleared value of the same kind, size and places as `like`.
  explicit HeldValue(const ValueRef& like);
  ValueRef& Ref() const { return *ref_; }

 private:
  std::unique_ptr<std::uint8_t[]> storage_;
  std::unique_ptr<ValueRef> ref_;
};

class FieldPairs {
 public:
  FieldPairs() = default;
  virtual ~FieldPairs() = default;
  FieldPairs(const FieldPairs&) = delete;
  FieldPairs& operator=(const FieldPairs&) = delete;

  // Neither side may be null.
  void AddPair(std::unique_ptr<ValueRef> left, std::unique_ptr<ValueRef> right);
  // The right side is a value of the left's kind that the list holds itself, starting as a copy
  // of the left value.
  void AddPairWithHeldRight(std::unique_ptr<ValueRef> left);

  std::size_t Count() const { return pairs_.size(); }
  ValueRef& Left(std::size_t index) const { return *pairs_.at(index).left; }
  ValueRef& Right(std::size_t index) const { return *pairs_.at(index).right; }

  void AssignLeftToRight();
  void AssignRightToLeft();
  bool EqualLeftRight() const;
  void ClearLeft();
  void ClearRight();
  // Removes every pair.
  void Kill();

 protected:
  struct Pair {
    std::unique_ptr<ValueRef> left;
    std::unique_ptr<ValueRef> right;
    std::unique_ptr<HeldValue> held_right;  // when the list holds the right side
    std::unique_ptr<HeldValue> buffer;      // BufferedFieldPairs only
  };
  virtual void PairAdded(Pair&) {}
  std::vector<Pair>& pairs() { return pairs_; }
  const std::vector<Pair>& pairs() const { return pairs_; }

 private:
  std::vector<Pair> pairs_;
};

class BufferedFieldPairs : public FieldPairs {
 public:
  void SaveLeft();
  bool EqualLeftBuffer() const;
  void RestoreLeft();
  // The saved copy of pair `index`'s left value.
  ValueRef& Buffer(std::size_t index) const { return pairs().at(index).buffer->Ref(); }

 protected:
  void PairAdded(Pair& pair) override;
};

}  // namespace ordilan
