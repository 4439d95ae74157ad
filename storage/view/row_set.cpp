/*
 * Builds a VIEW's rows in one pass over the primary file and keeps them in memory for positioned
 * access. For each primary record, EvaluateJoins walks the join tree depth first, fills one
 * pointer per file and takes at most one match per join. Rows that survive the inner joins and the
 * filter get their ORDER values and are stable-sorted by them, with ties broken by primary
 * pointer. Load re-reads a row by its pointers. Find, Bound and PlaceAfter locate rows, the last
 * two by binary search over that order.
 */
#include "storage/view/row_set.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "runtime/error_state.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"

namespace ordilan::view {
namespace {

constexpr int kRecordNotAvailable = 33;
constexpr int kRecordNotFound = 35;

// Counts the join's own file plus all nested ones, which is how many pointer slots its subtree
// occupies.
std::size_t FilesIn(const JoinDesc& join) {
  std::size_t count = 1;
  for (const JoinDesc& nested : join.joins) count += FilesIn(nested);
  return count;
}

void ClearJoinedFiles(const JoinDesc& join) {
  Clear(*join.file);
  for (const JoinDesc& nested : join.joins) ClearJoinedFiles(nested);
}

// With ignore_case and two strings, both are upper-cased byte by byte and lose their trailing
// blanks, so "ab " equals "AB". Every other pair compares through ValueRef::Compare.
int CompareFieldValues(const ValueRef& left, const ValueRef& right, bool ignore_case) {
  if (ignore_case && left.Family() == ValueFamily::kString &&
      right.Family() == ValueFamily::kString) {
    std::string a = left.GetText();
    std::string b = right.GetText();
    for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!a.empty() && a.back() == ' ') a.pop_back();
    while (!b.empty() && b.back() == ' ') b.pop_back();
    return a.compare(b);
  }
  return left.Compare(right);
}

// JOIN by key: the linking fields fill the leading key components. A full key is read directly;
// a partial one positions the key at the first entry with those leading values.
// Returns 1 for a match, 0 for none, or -1 when a driver failed.
int LookUpByKey(const JoinDesc& join) {
  FileDesc& file = *join.file;
  KeyDesc& key = *join.key;
  const std::size_t linked = std::min(join.linking_fields.size(), key.components.size());
  for (std::size_t i = 0; i < linked; ++i) {
    auto target = file.FieldValue(std::abs(key.components[i]));
    const FieldRef& source_ref = join.linking_fields[i];
    auto source =
        source_ref.file == nullptr ? nullptr : source_ref.file->FieldValue(source_ref.field);
    if (target == nullptr || source == nullptr) return 0;
    target->Assign(*source);
  }
  // A full key is read with GET. Not found means no match (0); any other error is a failure (-1).
  if (linked == key.components.size()) {
    Get(file, key);
    if (ErrorCode() == kRecordNotFound) return 0;
    return ErrorCode() == 0 ? 1 : -1;
  }
  // The linked values are cloned before SET and NEXT overwrite the buffer, so the entry found can
  // be checked against them.
  std::vector<std::unique_ptr<ValueRef>> wanted;
  for (std::size_t i = 0; i < linked; ++i) {
    wanted.push_back(file.FieldValue(std::abs(key.components[i]))->Clone());
  }
  for (std::size_t i = linked; i < key.components.size(); ++i) {
    const FieldDesc* field = file.Field(std::abs(key.components[i]));
    if (field != nullptr) ClearField(*field, file.record, key.components[i] < 0 ? 1 : -1);
  }
  Set(key, key);
  if (ErrorCode() != 0) return -1;
  // Only the first entry from the key position is read. It matches when its leading components
  // equal the cloned values, compared with the key's case rule.
  Next(file);
  if (ErrorCode() == kRecordNotAvailable) return 0;
  if (ErrorCode() != 0) return -1;
  for (std::size_t i = 0; i < linked; ++i) {
    auto found = file.FieldValue(std::abs(key.components[i]));
    if (CompareFieldValues(*found, *wanted[i], key.IgnoresCase()) != 0) return 0;
  }
  return 1;
}

// JOIN by field pairs: the first record of the joined file whose fields equal the outer ones.
int LookUpByFields(const JoinDesc& join) {
  FileDesc& file = *join.file;
  std::vector<std::unique_ptr<ValueRef>> wanted;
  for (const FieldPair& pair : join.field_pairs) {
    auto value = pair.left.file == nullptr ? nullptr : pair.left.file->FieldValue(pair.left.field);
    if (value == nullptr) return 0;
    wanted.push_back(value->Clone());
  }
  Set(file);
  if (ErrorCode() != 0) return -1;
  while (true) {
    Next(file);
    if (ErrorCode() == kRecordNotAvailable) return 0;
    if (ErrorCode() != 0) return -1;
    bool equal = true;
    for (std::size_t i = 0; i < join.field_pairs.size() && equal; ++i) {
      auto found = file.FieldValue(join.field_pairs[i].right.field);
      equal = found != nullptr && CompareFieldValues(*found, *wanted[i], false) == 0;
    }
    if (equal) return 1;
  }
}

// Evaluates `joins` for the current records of their outer file. Fills the pointers from `slot`
// on. Returns 1 to keep the row, 0 to drop it (an inner join without a match), -1 on failure.
int EvaluateJoins(const std::vector<JoinDesc>& joins, Row& row, std::size_t& slot) {
  // slot advances once per file in depth-first order. A matched join takes one slot before its
  // nested joins fill theirs; an unmatched outer join skips FilesIn slots, which stay 0.
  for (const JoinDesc& join : joins) {
    const std::size_t own_slot = slot;
    int found = 0;
    if (join.file != nullptr && join.key != nullptr) {
      found = LookUpByKey(join);
    } else if (join.file != nullptr) {
      found = LookUpByFields(join);
    }
    if (found < 0) return -1;
    if (found == 0) {
      // A join without a file also lands here, so it drops the row if inner and otherwise only
      // skips its slots.
      if (join.inner) return 0;
      if (join.file != nullptr) ClearJoinedFiles(join);
      slot += FilesIn(join);
      continue;
    }
    row.pointers[own_slot] = Pointer(*join.file);
    ++slot;
    const int nested = EvaluateJoins(join.joins, row, slot);
    // A nested inner join without a match, or a failure, ends the whole row with that result.
    if (nested <= 0) return nested;
  }
  return 1;
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Compares the first `count` components in turn. A descending component has its result negated,
// and the first nonzero result decides.
int CompareKeys(const std::vector<SortValue>& left, const std::vector<SortValue>& right,
                const std::vector<OrderComponent>& order, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    int c = CompareSortValues(left[i], right[i]);
    if (order[i].descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace

// Texts compare by bytes and numbers numerically. Any text sorts after any number, and the result
// is reduced to -1, 0 or 1.
int CompareSortValues(const SortValue& left, const SortValue& right) {
  if (left.is_text && right.is_text) {
    const int c = left.text.compare(right.text);  // bytes, as unsigned: std::char_traits<char>
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (left.is_text != right.is_text) return left.is_text ? 1 : -1;
  if (left.number < right.number) return -1;
  return left.number > right.number ? 1 : 0;
}

// Without an expression the value is the default number 0. Text results lose their trailing
// blanks, so padded fields sort by their content.
SortValue OrderComponent::Evaluate() const {
  SortValue value;
  const ExprNode* root = expression.Root();
  if (root == nullptr) return value;
  if (root->Kind() == ExprKind::kString) {
    value.is_text = true;
    value.text = WithoutTrailingBlanks(root->EvalText());
  } else {
    value.number = root->EvalReal();
  }
  return value;
}

int RowSet::Build(ViewDesc& view, const CompiledExpression* filter,
                  const std::vector<OrderComponent>& order) {
  rows_.clear();
  FileDesc& primary = *view.primary;
  const std::size_t file_count = view.Files().size();
  // SET places the primary at its start and each NEXT reads one record. End of file ends the loop;
  // any other error returns its code, which stays posted.
  Set(primary);
  if (ErrorCode() != 0) return ErrorCode();
  while (true) {
    Next(primary);
    if (ErrorCode() == kRecordNotAvailable) break;
    if (ErrorCode() != 0) return ErrorCode();
    Row row;
    row.pointers.assign(file_count, 0);
    row.pointers[0] = Pointer(primary);
    // Slot 0 already holds the primary pointer, so the joins fill from 1.
    std::size_t slot = 1;
    const int joined = EvaluateJoins(view.joins, row, slot);
    if (joined < 0) return ErrorCode();
    if (joined == 0) continue;
    // The filter runs after the joins, so every joined buffer holds this row's records.
    if (filter != nullptr && filter->IsCompiled() && !filter->EvaluateTruth()) continue;
    row.keys.reserve(order.size());
    for (const OrderComponent& component : order) row.keys.push_back(component.Evaluate());
    rows_.push_back(std::move(row));
  }
  ClearError();
  if (!order.empty()) {
    // Ties in the keys fall back to the primary pointer, the same rule PlaceAfter searches by.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
      const int by_keys = CompareKeys(a.keys, b.keys, order, order.size());
      return by_keys != 0 ? by_keys < 0 : a.pointers[0] < b.pointers[0];
    });
  }
  return 0;
}

int RowSet::Load(ViewDesc& view, std::size_t index, bool watch) const {
  const std::vector<FileDesc*> files = view.Files();
  const Row& row = rows_[index];
  for (std::size_t i = 0; i < files.size() && i < row.pointers.size(); ++i) {
    if (row.pointers[i] == 0) {
      Clear(*files[i]);
      continue;
    }
    if (watch && i == 0) Watch(*files[i]);
    Get(*files[i], row.pointers[i]);
    if (ErrorCode() != 0) return ErrorCode();
  }
  return 0;
}

// Linear search over whole pointer vectors; the first equal row wins.
std::int64_t RowSet::Find(const std::vector<std::int32_t>& pointers) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].pointers == pointers) return static_cast<std::int64_t>(i);
  }
  return -1;
}

std::size_t RowSet::Bound(const std::vector<SortValue>& prefix,
                          const std::vector<OrderComponent>& order, bool after_equal) const {
  // Only the leading `count` components are compared, so a short prefix matches a range of rows.
  const std::size_t count = std::min(prefix.size(), order.size());
  auto it = std::partition_point(rows_.begin(), rows_.end(), [&](const Row& row) {
    const int c = CompareKeys(row.keys, prefix, order, count);
    return after_equal ? c <= 0 : c < 0;
  });
  return static_cast<std::size_t>(it - rows_.begin());
}

std::size_t RowSet::PlaceAfter(const std::vector<SortValue>& keys, std::int32_t primary_pointer,
                               const std::vector<OrderComponent>& order) const {
  // A row with equal keys and a pointer at or below primary_pointer counts as before the place, so
  // the result is the first row past it.
  auto it = std::partition_point(rows_.begin(), rows_.end(), [&](const Row& row) {
    const int c = CompareKeys(row.keys, keys, order, order.size());
    return c != 0 ? c < 0 : row.pointers[0] <= primary_pointer;
  });
  return static_cast<std::size_t>(it - rows_.begin());
}

}  // namespace ordilan::view
