/*
 * Implements the comparisons behind the view's delivery order and the test of whether a row lies
 * past a boundary. CompareSortValues orders single values, CompareKeys reverses descending
 * components, and ComparePointers breaks ties. RowBefore and Beyond combine these, keys first and
 * pointers after. OrderComponent::Evaluate makes the values those comparisons take.
 */
#include "storage/view/row.h"

#include <algorithm>

#include "runtime/strings.h"
#include "storage/view/buffer_expression.h"

namespace ordilan::view {
namespace {

// Keeps SortValue::text without trailing blanks, as row.h states for it.
std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int CompareSortValues(const SortValue& left, const SortValue& right) {
  return CompareSortValues(SortValueView{left.is_text, left.text, left.number},
                           SortValueView{right.is_text, right.text, right.number});
}

int CompareSortValues(const SortValueView& left, const SortValueView& right) {
  if (left.is_text && right.is_text) {
    const int c = CompareStrings(left.text, right.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Mixed kinds: a text sorts after any number, whatever the number.
  if (left.is_text != right.is_text) return left.is_text ? 1 : -1;
  if (left.number < right.number) return -1;
  return left.number > right.number ? 1 : 0;
}

SortValue OrderComponent::Evaluate() const {
  // The form read from the record buffers, when present, takes the place of the general evaluator.
  if (compiled != nullptr) return compiled->Value();
  SortValue value;
  const ExprNode* root = expression.Root();
  // With no expression the value stays a number, 0.
  if (root == nullptr) return value;
  if (root->Kind() == ExprKind::kString) {
    value.is_text = true;
    value.text = WithoutTrailingBlanks(root->EvalText());
  } else {
    value.number = root->EvalReal();
  }
  return value;
}

int CompareKeys(const std::vector<SortValue>& left, const std::vector<SortValue>& right,
                const OrderList& order, std::size_t count) {
  // Stops at the shortest list: a Boundary holding 1 key against an ORDER of 3 compares only the
  // first key.
  count = std::min({count, left.size(), right.size(), order.size()});
  for (std::size_t i = 0; i < count; ++i) {
    int c = CompareSortValues(left[i], right[i]);
    if (order[i].descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

int ComparePointers(const std::vector<std::int32_t>& left, const std::vector<std::int32_t>& right) {
  const std::size_t count = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

bool RowBefore(const Row& left, const Row& right, const OrderList& order) {
  const int by_keys = CompareKeys(left.keys, right.keys, order, order.size());
  if (by_keys != 0) return by_keys < 0;
  return ComparePointers(left.pointers, right.pointers) < 0;
}

Boundary Boundary::AtRow(const Row& row, bool inclusive) {
  Boundary place;
  place.SetAtRow(row, inclusive);
  return place;
}

void Boundary::SetAtRow(const Row& row, bool inclusive) {
  edge = Edge::kPlace;
  keys.assign(row.keys.begin(), row.keys.end());
  pointers.assign(row.pointers.begin(), row.pointers.end());
  this->inclusive = inclusive;
}

bool Beyond(const Row& row, const Boundary& from, int direction, const OrderList& order) {
  switch (from.edge) {
    case Boundary::Edge::kBeforeAll:
      return direction > 0;
    case Boundary::Edge::kAfterAll:
      return direction < 0;
    case Boundary::Edge::kPlace:
      break;
  }
  int c = CompareKeys(row.keys, from.keys, order, from.keys.size());
  // A boundary with no pointers compares none here and gets 0, so a row equal on the keys lies on
  // the boundary and `inclusive` decides.
  if (c == 0) c = ComparePointers(row.pointers, from.pointers);
  if (c == 0) return from.inclusive;
  // With c = 1 (the row after the place), direction +1 gives true and -1 gives false.
  return direction > 0 ? c > 0 : c < 0;
}

}  // namespace ordilan::view
