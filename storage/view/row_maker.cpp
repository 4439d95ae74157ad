/*
 * Expands each primary record into the view's rows by walking its joins as one flat list. The
 * constructor flattens the nested JoinDesc tree depth first into joins_, where each slot knows
 * where its subtree ends. Enumerate recurses over that list: ForEachKeyMatch or ForEachFieldMatch
 * steps the joined file's driver through its matches, and Enumerate calls itself for the next join
 * on each one. Once past the last join, the filter judges the buffers and AppendAccepted builds
 * the row from pointers, ORDER values and, when kept, record images. Load reads a row's records
 * back by pointer.
 */
#include "storage/view/row_maker.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/strings.h"
#include "runtime/value_ref.h"
#include "storage/dispatcher.h"
#include "storage/statements.h"

namespace ordilan::view {
namespace {

// Clears the joined file's buffer and, recursively, every file nested under it, so an outer join
// without a match leaves all of them empty.
void ClearJoinedFiles(const JoinDesc& join) {
  Clear(*join.file);
  for (const JoinDesc& nested : join.joins) ClearJoinedFiles(nested);
}

// A value copied out of a record buffer (a ValueRef only refers to the buffer).
struct HeldValue {
  bool is_text = false;
  std::string text;
  double number = 0;
};

// Copies the text of a string value and the real value of any other; the later SET and NEXT calls
// overwrite the buffer the ValueRef points into.
HeldValue Hold(const ValueRef& value) {
  HeldValue held;
  held.is_text = value.Family() == ValueFamily::kString;
  if (held.is_text) {
    held.text = value.GetText();
  } else {
    held.number = value.GetReal();
  }
  return held;
}

// Wanted text matches only a string field, with or without case. A wanted number matches by exact
// equality with GetReal. Wanted text against a non-string field gives false.
bool SameValue(const ValueRef& found, const HeldValue& wanted, bool ignore_case) {
  if (wanted.is_text && found.Family() == ValueFamily::kString) {
    return (ignore_case ? CompareStringsNoCase(found.GetText(), wanted.text)
                        : CompareStrings(found.GetText(), wanted.text)) == 0;
  }
  return !wanted.is_text && found.GetReal() == wanted.number;
}

using MatchHandler = std::function<int()>;

// JOIN by key: the linking fields fill the leading key components; a full unique key is read
// directly, otherwise every entry with those leading values matches. Calls `on_match` with each
// match in the buffer. Returns 0 or the posted error.
int ForEachKeyMatch(const JoinDesc& join, const MatchHandler& on_match) {
  FileDesc& file = *join.file;
  KeyDesc& key = *join.key;
  // Only as many linking fields as the key has components are used. Fewer give a partial key: for
  // example, 2 linking fields on a 3-component key give linked = 2.
  const std::size_t linked = std::min(join.linking_fields.size(), key.components.size());
  std::vector<HeldValue> wanted;
  for (std::size_t i = 0; i < linked; ++i) {
    // Key component numbers may be negative: the field is the absolute value, and the sign picks
    // how the field is cleared below.
    auto target = file.FieldValue(std::abs(key.components[i]));
    const FieldRef& source_ref = join.linking_fields[i];
    auto source =
        source_ref.file == nullptr ? nullptr : source_ref.file->FieldValue(source_ref.field);
    // A missing field on either side means no match, not an error.
    if (target == nullptr || source == nullptr) return 0;
    target->Assign(*source);
    // The value is held after Assign, so it carries the target field's type and not the source's.
    wanted.push_back(Hold(*target));
  }
  // A full unique key can match only one record, so a single GET decides it. Not found yields 0
  // and no call to on_match.
  if (linked == key.components.size() && !key.AllowsDuplicates()) {
    Get(file, key);
    if (ErrorCode() == kErrorRecordNotFound) return 0;
    if (ErrorCode() != 0) return ErrorCode();
    return on_match();
  }
  for (std::size_t i = linked; i < key.components.size(); ++i) {
    const FieldDesc* field = file.Field(std::abs(key.components[i]));
    // The unlinked components are cleared with 1 for a negative component and -1 otherwise, so
    // that SET starts at the first entry with the linked leading values.
    if (field != nullptr) ClearField(*field, file.record, key.components[i] < 0 ? 1 : -1);
  }
  Set(key, key);
  if (ErrorCode() != 0) return ErrorCode();
  // Entries come in key order, so all matching entries are adjacent. The first entry whose leading
  // components differ from the held values ends the scan.
  while (true) {
    Next(file);
    if (ErrorCode() == kErrorRecordNotAvailable) return 0;
    if (ErrorCode() != 0) return ErrorCode();
    for (std::size_t i = 0; i < linked; ++i) {
      auto found = file.FieldValue(std::abs(key.components[i]));
      if (found == nullptr || !SameValue(*found, wanted[i], key.IgnoresCase())) return 0;
    }
    // An error from the handler stops the scan. Otherwise the scan goes on to the next entry.
    if (const int error = on_match(); error != 0) return error;
  }
}

// JOIN by field pairs: every record of the joined file whose fields equal the outer ones.
int ForEachFieldMatch(const JoinDesc& join, const MatchHandler& on_match) {
  // No key helps here, so the whole joined file is scanned from its start and compared
  // case-sensitively; a missing left field means no match.
  FileDesc& file = *join.file;
  std::vector<HeldValue> wanted;
  for (const FieldPair& pair : join.field_pairs) {
    auto value = pair.left.file == nullptr ? nullptr : pair.left.file->FieldValue(pair.left.field);
    if (value == nullptr) return 0;
    wanted.push_back(Hold(*value));
  }
  Set(file);
  if (ErrorCode() != 0) return ErrorCode();
  while (true) {
    Next(file);
    if (ErrorCode() == kErrorRecordNotAvailable) return 0;
    if (ErrorCode() != 0) return ErrorCode();
    bool equal = true;
    for (std::size_t i = 0; i < join.field_pairs.size() && equal; ++i) {
      auto found = file.FieldValue(join.field_pairs[i].right.field);
      equal = found != nullptr && SameValue(*found, wanted[i], false);
    }
    if (!equal) continue;
    if (const int error = on_match(); error != 0) return error;
  }
}

}  // namespace

// file_count_ counts the primary plus one per flattened join, which is the length of every
// Row::pointers built here.
RowMaker::RowMaker(ViewDesc& view, const CompiledExpression* filter,
                   const BufferExpression* compiled_filter, const OrderList& order)
    : view_(view),
      files_(view.Files()),
      filter_(filter),
      compiled_filter_(compiled_filter),
      order_(order) {
  Flatten(view.joins);
  file_count_ = 1 + joins_.size();
}

// Depth first: each join takes slot index+1, since slot 0 is the primary, and gets subtree_end
// after its nested joins are added. For example, joins A{B}, C give A: slot 1, end 2; B: slot 2,
// end 2; C: slot 3, end 3.
void RowMaker::Flatten(const std::vector<JoinDesc>& joins) {
  for (const JoinDesc& join : joins) {
    const std::size_t index = joins_.size();
    joins_.push_back({&join, index + 1, 0});
    Flatten(join.joins);
    joins_[index].subtree_end = joins_.size();
  }
}

std::vector<SortValue> RowMaker::KeysOfBuffers() const {
  std::vector<SortValue> keys;
  FillKeys(keys);
  return keys;
}

// Uncompiled components are evaluated from the buffers. Compiled ones are copied from their value
// view, and assign reuses the key's existing string room.
void RowMaker::FillKeys(std::vector<SortValue>& keys) const {
  keys.resize(order_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const OrderComponent& component = order_[i];
    if (component.compiled == nullptr) {
      keys[i] = component.Evaluate();
      continue;
    }
    const SortValueView value = component.compiled->ValueView();
    keys[i].is_text = value.is_text;
    keys[i].text.assign(value.text);
    keys[i].number = value.number;
  }
}

void RowMaker::KeyViewsOfBuffers(std::vector<SortValueView>& views,
                                 std::vector<SortValue>& held) const {
  views.resize(order_.size());
  held.resize(order_.size());  // before any view refers to it
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const OrderComponent& component = order_[i];
    if (component.compiled != nullptr) {
      views[i] = component.compiled->ValueView();
      continue;
    }
    held[i] = component.Evaluate();
    // The view refers to held[i].text, so `held` must not be resized while `views` is in use.
    views[i] = {held[i].is_text, held[i].text, held[i].number};
  }
}

// A missing or uncompiled filter accepts every combination. The buffer-reading form is used in
// place of general evaluation when it exists.
bool RowMaker::Accepts() const {
  if (filter_ == nullptr || !filter_->IsCompiled()) return true;
  return compiled_filter_ != nullptr ? compiled_filter_->Truth() : filter_->EvaluateTruth();
}

int RowMaker::Enumerate(std::size_t index, Row& row, std::vector<Row>& out, bool& reached) {
  // Every join has placed its record, so the combination is complete; reached is set even when the
  // filter then rejects it.
  if (index == joins_.size()) {
    reached = true;
    if (Accepts()) AppendAccepted(row.pointers, out);
    return 0;
  }
  const JoinSlot& slot = joins_[index];
  const JoinDesc& join = *slot.join;
  // A join without a file adds nothing: its whole subtree is skipped and those pointers stay 0.
  if (join.file == nullptr) return Enumerate(slot.subtree_end, row, out, reached);
  // A match counts when the joins after it (its nested INNER joins above all) keep it.
  int kept = 0;
  // Each match writes its record pointer and recurses into the next flat join, which is its first
  // nested join or the next sibling. kept_this tells whether that combination got past every later
  // join.
  const MatchHandler on_match = [&]() {
    row.pointers[slot.slot] = Pointer(*join.file);
    bool kept_this = false;
    const int error = Enumerate(index + 1, row, out, kept_this);
    if (kept_this) ++kept;
    return error;
  };
  const int error =
      join.key != nullptr ? ForEachKeyMatch(join, on_match) : ForEachFieldMatch(join, on_match);
  if (error != 0) return error;
  if (kept > 0) reached = true;
  // Otherwise this is an outer join with no surviving match. Its file and nested files are
  // cleared, their slots zeroed, and enumeration continues after its subtree.
  if (kept > 0 || join.inner) return 0;
  ClearJoinedFiles(join);
  for (std::size_t i = index; i < slot.subtree_end; ++i) row.pointers[joins_[i].slot] = 0;
  return Enumerate(slot.subtree_end, row, out, reached);
}

int RowMaker::Expand(std::int32_t pointer, std::vector<Row>& out) {
  if (joins_.empty()) {
    // One record, at most one row: no combination to enumerate.
    if (Accepts()) AppendAccepted({&pointer, 1}, out);
    // Anything the filter left posted is cleared, so a 0 return leaves no error state.
    ClearError();
    return 0;
  }
  const std::size_t first = out.size();
  Row row;
  row.pointers.assign(file_count_, 0);
  row.pointers[0] = pointer;
  bool reached = false;
  if (const int error = Enumerate(0, row, out, reached); error != 0) return error;
  // Each finished scan leaves its end-of-file code posted, and that code is cleared here.
  ClearError();
  // Only the range appended for this primary record is sorted; earlier rows in `out` keep their
  // place.
  if (out.size() - first > 1) {
    std::sort(
        out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
        [](const Row& a, const Row& b) { return ComparePointers(a.pointers, b.pointers) < 0; });
  }
  return 0;
}

void RowMaker::AppendAccepted(std::span<const std::int32_t> pointers, std::vector<Row>& out) const {
  // A spare row is moved in to reuse its vectors' storage. Pointers, keys, images and stamps are
  // all rewritten below, so nothing stale survives.
  if (spare_ != nullptr && !spare_->empty()) {
    out.push_back(std::move(spare_->back()));
    spare_->pop_back();
  } else {
    out.emplace_back();
  }
  Row& row = out.back();
  row.pointers.assign(pointers.begin(), pointers.end());
  FillKeys(row.keys);
  TakeRecords(row);
}

void RowMaker::TakeRecords(Row& row) const {
  row.images.clear();
  row.stamps.clear();
  if (!keep_records_) return;
  for (const FileDesc* file : files_) {
    row.images.insert(row.images.end(), file->record.begin(), file->record.end());
  }
  for (FileDesc* file : files_) row.stamps.push_back(StampOf(*file));
}

// Files follow the order of Row::pointers, and a pointer of 0 clears its file instead of reading.
// Only the primary is watched, and only on request. The first failing GET stops the load.
int RowMaker::Load(const std::vector<std::int32_t>& pointers, bool watch_primary) const {
  for (std::size_t i = 0; i < files_.size() && i < pointers.size(); ++i) {
    if (pointers[i] == 0) {
      Clear(*files_[i]);
      continue;
    }
    if (watch_primary && i == 0) Watch(*files_[i]);
    Get(*files_[i], pointers[i]);
    if (ErrorCode() != 0) return ErrorCode();
  }
  return 0;
}

}  // namespace ordilan::view
