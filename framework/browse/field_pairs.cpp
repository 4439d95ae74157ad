/*
 * Lists of left/right value-reference pairs, with operations that assign, compare or clear every
 * pair in order. AddPair takes both sides. AddPairWithHeldRight gives the right side storage owned
 * by the list, starting as a copy of the left. Each add calls the PairAdded hook before storing
 * the pair. BufferedFieldPairs uses that hook to give every pair a third value that SaveLeft,
 * EqualLeftBuffer and RestoreLeft work through.
 */
#include "framework/browse/field_pairs.h"

#include <utility>

namespace ordilan {

HeldValue::HeldValue(const ValueRef& like) {
  const std::size_t size = ValueStorageSize(like.Type(), like.Size());
  // At least one byte is allocated, so the reference always points at storage even for a size of
  // 0.
  storage_ = std::make_unique<std::uint8_t[]>(size == 0 ? 1 : size);
  ref_ = MakeValueRef(like.Type(), storage_.get(), size, like.Places());
  if (ref_ == nullptr) {
    // Kinds without a reference of their own are held as text of the same length.
    ref_ = MakeValueRef(TypeCode::kString, storage_.get(), size == 0 ? 1 : size);
  }
  ref_->Clear();
}

void FieldPairs::AddPair(std::unique_ptr<ValueRef> left, std::unique_ptr<ValueRef> right) {
  Pair pair;
  pair.left = std::move(left);
  pair.right = std::move(right);
  // The hook runs while the pair is still local and its left side set; BufferedFieldPairs sizes
  // its buffer from that left side.
  PairAdded(pair);
  pairs_.push_back(std::move(pair));
}

void FieldPairs::AddPairWithHeldRight(std::unique_ptr<ValueRef> left) {
  Pair pair;
  // The held storage and the copy are made from *left before the next steps move left into the
  // pair, which leaves left null.
  pair.held_right = std::make_unique<HeldValue>(*left);
  pair.right = pair.held_right->Ref().Clone();
  pair.right->Assign(*left);
  pair.left = std::move(left);
  PairAdded(pair);
  pairs_.push_back(std::move(pair));
}

void FieldPairs::AssignLeftToRight() {
  for (Pair& pair : pairs_) pair.right->Assign(*pair.left);
}

void FieldPairs::AssignRightToLeft() {
  for (Pair& pair : pairs_) pair.left->Assign(*pair.right);
}

// Stops at the first pair that differs. An empty list counts as equal.
bool FieldPairs::EqualLeftRight() const {
  for (const Pair& pair : pairs_) {
    if (pair.left->Compare(*pair.right) != 0) return false;
  }
  return true;
}

void FieldPairs::ClearLeft() {
  for (Pair& pair : pairs_) pair.left->Clear();
}

void FieldPairs::ClearRight() {
  for (Pair& pair : pairs_) pair.right->Clear();
}

void FieldPairs::Kill() { pairs_.clear(); }

void BufferedFieldPairs::PairAdded(Pair& pair) {
  pair.buffer = std::make_unique<HeldValue>(*pair.left);
}

// Relies on the buffer that PairAdded created for each pair.
void BufferedFieldPairs::SaveLeft() {
  for (Pair& pair : pairs()) pair.buffer->Ref().Assign(*pair.left);
}

bool BufferedFieldPairs::EqualLeftBuffer() const {
  for (const Pair& pair : pairs()) {
    if (pair.left->Compare(pair.buffer->Ref()) != 0) return false;
  }
  return true;
}

void BufferedFieldPairs::RestoreLeft() {
  for (Pair& pair : pairs()) pair.left->Assign(pair.buffer->Ref());
}

}  // namespace ordilan
