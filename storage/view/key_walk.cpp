/*
 * Decides how a view reads its primary file, then reads it. ChooseKeyWalk picks the key whose
 * leading components order rows as the view's ORDER does. BoundsFromFilter takes a low and a high
 * bound from the filter's AND-ed comparisons of the lead ORDER component with constants.
 * KeyWalkPlan walks that key (or record order when no key serves) from a boundary, turns records
 * into rows through its RowMaker and hands them to a sink. When the key serves only some
 * components, rows are gathered per group of equal served values and sorted. The walk depends on
 * the file's position and error state, so ErrorCode is read after each step and cleared at a
 * normal end.
 */
#include "storage/view/key_walk.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "runtime/char_tables.h"
#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/expression_nodes.h"
#include "runtime/strings.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"

namespace ordilan::view {
namespace {

// Upper case without blanks: the form two spellings of one expression share.
std::string Normalized(std::string_view text) {
  // Blanks and tabs are dropped and each byte goes through std::toupper, so "upper( f:name )" and
  // "UPPER(F:NAME)" both become "UPPER(F:NAME)".
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

bool IsIntegerType(TypeCode type) {
  switch (type) {
    case TypeCode::kByte:
    case TypeCode::kShort:
    case TypeCode::kUShort:
    case TypeCode::kLong:
    case TypeCode::kULong:
    case TypeCode::kDate:
    case TypeCode::kTime:
      return true;
    default:
      return false;
  }
}

// The values a field of an integer type can hold; a bound outside them cannot be sought (the
// field would not hold it) and is left to the filter alone.
bool FitsIntegerField(double value, TypeCode type) {
  // The default case covers LONG, DATE and TIME as signed 32-bit values. For example, 300 against
  // a BYTE field gives no bound.
  switch (type) {
    case TypeCode::kByte:
      return value >= 0 && value <= 255;
    case TypeCode::kShort:
      return value >= -32768 && value <= 32767;
    case TypeCode::kUShort:
      return value >= 0 && value <= 65535;
    case TypeCode::kULong:
      return value >= 0 && value <= 4294967295.0;
    default:
      return value >= -2147483648.0 && value <= 2147483647.0;
  }
}

// True when ORDER component `text` orders rows as a key component on `field` does.
bool ServesComponent(std::string_view text, const FieldDesc& field, bool no_case) {
  // The match is textual after normalizing. A no-case key on F:NAME is served by "upper(f:name)",
  // and a case-sensitive one by "f:name".
  const std::string name = Normalized(field.name);
  const std::string expression = Normalized(text);
  if (field.type == TypeCode::kString) {
    // Any digraphs in the current character tables make a STRING component unserved.
    if (!CurrentCharTables().digraphs.empty()) return false;
    return expression == (no_case ? "UPPER(" + name + ")" : name);
  }
  // Reals are left out: their keys order -0 before 0 and place NaN, where comparison does not.
  return IsIntegerType(field.type) && expression == name;
}

std::optional<SortValue> ConstantValue(const ExprNode& node, const FieldDesc& field) {
  // A text constant bounds only a STRING field.
  if (const auto* text = dynamic_cast<const TextNode*>(&node)) {
    if (field.type != TypeCode::kString) return std::nullopt;
    SortValue value;
    value.is_text = true;
    value.text = Clip(text->value());
    return value;
  }
  const ExprNode* number = &node;
  double sign = 1;
  // A minus sign before a literal is carried as the sign, so -5 yields the value -5.
  if (const auto* unary = dynamic_cast<const UnaryNode*>(&node);
      unary != nullptr && unary->Operator() == ExprOp::kNegate) {
    number = &unary->operand();
    sign = -1;
  }
  // Only an integer literal bounds an integer-family field. Reals and computed expressions give no
  // bound.
  if (dynamic_cast<const NumberNode*>(number) == nullptr || number->Kind() != ExprKind::kInteger ||
      !IsIntegerType(field.type)) {
    return std::nullopt;
  }
  SortValue value;
  value.number = sign * number->EvalReal();
  // For example, -1 against a BYTE or ULONG field is dropped.
  if (!FitsIntegerField(value.number, field.type)) return std::nullopt;
  return value;
}

// Used when the constant stands on the left: '5 < F:NUM' is read as F:NUM > 5. = and <> are
// symmetric and stay as they are.
ExprOp Flipped(ExprOp op) {
  switch (op) {
    case ExprOp::kLess:
      return ExprOp::kGreater;
    case ExprOp::kGreater:
      return ExprOp::kLess;
    case ExprOp::kLessEqual:
      return ExprOp::kGreaterEqual;
    case ExprOp::kGreaterEqual:
      return ExprOp::kLessEqual;
    default:
      return op;
  }
}

struct BoundCollector {
  std::string lead;  // normalized
  const FieldDesc& field;
  bool lead_is_upper;
  LeadBounds bounds;

  // The node is printed and normalized before comparing, so differences in blanks and case between
  // the filter and the ORDER text do not matter.
  bool IsLead(const ExprNode& node) const {
    std::string printed;
    node.Print(printed, PrintStyle::kExpression);
    return Normalized(printed) == lead;
  }

  // keep_greater is true for the low bound. A new value replaces the held one only if it is
  // tighter, so F:NUM > 2 AND F:NUM >= 5 leaves a low bound of 5.
  void Tighten(std::optional<SortValue>& bound, bool& seekable, const SortValue& value,
               bool keep_greater) {
    // An UPPER(field) bound is sought through the key as its upper-case form: only a bound on the
    // right side of that form can start the walk.
    bool can_seek = true;
    // A text bound on an UPPER lead can start the walk only when its upper-case form does not lie
    // past it on the side the bound limits.
    if (lead_is_upper && value.is_text) {
      const int c = CompareStrings(Upper(value.text), value.text);
      can_seek = keep_greater ? c <= 0 : c >= 0;
    }
    if (bound.has_value()) {
      const int c = CompareSortValues(value, *bound);
      // An equal or looser value keeps the held bound and its seekable flag.
      if (keep_greater ? c <= 0 : c >= 0) return;
    }
    bound = value;
    seekable = can_seek;
  }

  void Collect(const ExprNode& node) {
    const auto* binary = dynamic_cast<const BinaryNode*>(&node);
    if (binary == nullptr) return;
    // Only AND is descended into. A bound found under OR, NOT or XOR would not hold for every row
    // the filter accepts.
    if (binary->Operator() == ExprOp::kAnd) {
      Collect(binary->left());
      Collect(binary->right());
      return;
    }
    if (!IsRelation(binary->Operator())) return;
    ExprOp op = binary->Operator();
    const ExprNode* constant = &binary->right();
    if (!IsLead(binary->left())) {
      if (!IsLead(binary->right())) return;
      constant = &binary->left();
      op = Flipped(op);
    }
    const std::optional<SortValue> value = ConstantValue(*constant, field);
    if (!value) return;
    // = sets both bounds; <> sets neither.
    const bool low = op == ExprOp::kEqual || op == ExprOp::kGreater || op == ExprOp::kGreaterEqual;
    const bool high = op == ExprOp::kEqual || op == ExprOp::kLess || op == ExprOp::kLessEqual;
    if (low) Tighten(bounds.low, bounds.low_seekable, *value, true);
    if (high) Tighten(bounds.high, bounds.high_seekable, *value, false);
  }
};

}  // namespace

// Optional keys and index keys are never chosen. A key component numbered negative runs
// descending, hence the abs when looking up its field.
KeyWalkChoice ChooseKeyWalk(FileDesc& primary, const OrderList& order) {
  KeyWalkChoice best;
  for (KeyDesc& key : primary.keys) {
    if (key.IsOptional() || key.IsIndex()) continue;
    std::size_t served = 0;
    int relation = 0;  // +1 the key runs with the ORDER, -1 against it
    const std::size_t most = std::min(order.size(), key.components.size());
    for (; served < most; ++served) {
      const int component = key.components[served];
      const FieldDesc* field = primary.Field(std::abs(component));
      if (field == nullptr || !order[served].expression.IsCompiled() ||
          !ServesComponent(order[served].text, *field, key.IgnoresCase())) {
        break;
      }
      // A key component runs with the ORDER when its own descending flag equals the component's.
      // Every served component must agree, or the count stops there.
      const int this_relation = (component < 0) == order[served].descending ? 1 : -1;
      if (relation != 0 && this_relation != relation) break;
      relation = this_relation;
    }
    // A key serving no component is no candidate. With none left, best keeps a null key and the
    // view reads in record order.
    if (served == 0) continue;
    // Every component served and nothing after them in the key: ties come by record pointer,
    // walking forwards; walking a key with duplicates backwards, whole groups of equal values are
    // taken in turn, each read forwards (KeyWalkPlan::WalkGroupsAgainstKey).
    const bool exact = served == order.size() && served == key.components.size();
    // More served components win. On a tie an exact key beats an inexact one; otherwise the
    // earlier key stays.
    if (served > best.served || (served == best.served && exact && !best.exact)) {
      best = {&key, served, relation < 0, exact};
    }
  }
  return best;
}

LeadBounds BoundsFromFilter(const CompiledExpression& filter, const OrderComponent& lead,
                            const FieldDesc& lead_field, bool lead_is_upper) {
  // An uncompiled filter yields no bounds.
  BoundCollector collector{Normalized(lead.text), lead_field, lead_is_upper, {}};
  if (filter.IsCompiled()) collector.Collect(*filter.Root());
  return collector.bounds;
}

KeyWalkPlan::KeyWalkPlan(RowMaker maker, const KeyWalkChoice& choice, const LeadBounds& bounds)
    : maker_(std::move(maker)),
      records_(*maker_.view().primary),
      choice_(choice),
      bounds_(bounds) {}

// The first `served` ORDER components, evaluated on the current record buffer.
std::vector<SortValue> KeyWalkPlan::ServedValues() const {
  std::vector<SortValue> values;
  for (std::size_t i = 0; i < choice_.served; ++i) values.push_back(maker_.order()[i].Evaluate());
  return values;
}

// direction is the ORDER's direction. rising means lead values grow along the walk: on a forward
// pass over a descending lead it is false, and the walk ends once values drop below the low bound.
bool KeyWalkPlan::PastBound(int direction) const {
  if (!bounds_.low && !bounds_.high) return false;
  const OrderComponent& lead = maker_.order()[0];
  // Compared where the value stands when the compiled form can read it (no copy per record).
  SortValue held;
  SortValueView value;
  // `held` keeps the evaluated value alive for as long as `value` refers to its text.
  if (lead.compiled != nullptr) {
    value = lead.compiled->ValueView();
  } else {
    held = lead.Evaluate();
    value = {held.is_text, held.text, held.number};
  }
  const auto bound_view = [](const SortValue& bound) {
    return SortValueView{bound.is_text, bound.text, bound.number};
  };
  const bool rising = (direction > 0) == !lead.descending;
  if (rising) return bounds_.high && CompareSortValues(value, bound_view(*bounds_.high)) > 0;
  return bounds_.low && CompareSortValues(value, bound_view(*bounds_.low)) < 0;
}

// The first `count` components take the given values. The rest are cleared toward the end the walk
// enters from, depending on whether the key's direction matches the component's own. A positive
// pointer also positions among equal key values at that record.
void KeyWalkPlan::SeekValues(const std::vector<SortValue>& values, std::size_t count,
                             std::int32_t pointer, int key_direction) {
  FileDesc& file = *maker_.view().primary;
  KeyDesc& key = *choice_.key;
  for (std::size_t i = 0; i < key.components.size(); ++i) {
    const int component = key.components[i];
    if (i < count) {
      auto field = file.FieldValue(std::abs(component));
      if (field == nullptr) continue;
      values[i].is_text ? field->SetText(values[i].text) : field->SetReal(values[i].number);
      continue;
    }
    // The rest of the key at the end the walk starts from.
    const FieldDesc* field = file.Field(std::abs(component));
    if (field != nullptr) {
      ClearField(*field, file.record, (key_direction > 0) == (component > 0) ? -1 : 1);
    }
  }
  if (pointer > 0) {
    Set(key, key, pointer);
  } else {
    Set(key, key);
  }
}

// True when the boundary's lead value lies before the start bound in walk order. Seek then starts
// at the bound instead, and the group walk seeks rather than resuming at the place.
bool KeyWalkPlan::BeforeStartBound(const Boundary& from, int direction) const {
  const OrderComponent& lead = maker_.order()[0];
  const bool rising = (direction > 0) == !lead.descending;
  const std::optional<SortValue>& start_bound = rising ? bounds_.low : bounds_.high;
  if (!start_bound || from.keys.empty()) return false;
  const int c = CompareSortValues(from.keys[0], *start_bound);
  return rising ? c < 0 : c > 0;
}

// Both Next and Previous report through ErrorCode, not through a return value.
int KeyWalkPlan::Step(int key_direction) {
  FileDesc& primary = *maker_.view().primary;
  key_direction > 0 ? Next(primary) : Previous(primary);
  return ErrorCode();
}

// Only record-order stepping reports the pointer. With a key it stays 0, and Walk reads it from
// the file.
int KeyWalkPlan::NextRecord(int key_direction, std::int32_t& pointer) {
  pointer = 0;
  if (choice_.key == nullptr) return records_.Step(key_direction, pointer);
  return Step(key_direction);
}

// Visits groups of equal served values in the key's reverse direction, reading each group in
// `direction`, so ties keep pointer order. A usable place resumes inside its group at its pointer.
// Otherwise it seeks, then steps across once to land on the first group.
int KeyWalkPlan::WalkGroupsAgainstKey(const Boundary& from, int direction, std::size_t limit,
                                      const Sink& sink) {
  const OrderList& order = maker_.order();
  const std::size_t served = choice_.served;
  const int across = -direction;  // the key's direction from group to group
  std::vector<SortValue> group;
  std::int32_t start_pointer = 0;
  if (from.edge == Boundary::Edge::kPlace && from.keys.size() >= served &&
      !BeforeStartBound(from, direction)) {
    group.assign(from.keys.begin(), from.keys.begin() + static_cast<std::ptrdiff_t>(served));
    start_pointer = from.pointers.empty() ? 0 : from.pointers[0];
  } else {
    if (const int error = Seek(from, direction); error != 0) return error;
    const int error = Step(across);
    if (error == kErrorRecordNotAvailable || (error == 0 && PastBound(direction)))
      return ClearError(), 0;
    if (error != 0) return error;
    group = ServedValues();
  }
  std::size_t delivered = 0;
  std::vector<Row> rows;
  while (true) {
    // The group itself in pointer order for the pass: forwards for a forward pass.
    SeekValues(group, served, start_pointer, direction);
    start_pointer = 0;
    while (true) {
      const int error = Step(direction);
      if (error == kErrorRecordNotAvailable) break;
      if (error != 0) return error;
      // A record outside the group ends this group's pass.
      if (CompareKeys(ServedValues(), group, order, served) != 0) break;
      rows.clear();
      if (const int expand = maker_.Expand(Pointer(*maker_.view().primary), rows); expand != 0) {
        return expand;
      }
      if (direction < 0) std::reverse(rows.begin(), rows.end());
      for (Row& row : rows) {
        if (!Beyond(row, from, direction, order)) continue;
        sink(std::move(row));
        ++delivered;
      }
      // The limit is checked per record, so all of one record's rows go out even past the limit.
      if (delivered >= limit) return ClearError(), 0;
    }
    // The neighbouring group against the key: step onto the group's edge (or, when it is gone,
    // onto its neighbour's), then across.
    SeekValues(group, served, 0, direction);
    if (const int error = Step(direction); error != 0 && error != kErrorRecordNotAvailable) {
      return error;
    }
    const int error = Step(across);
    if (error == kErrorRecordNotAvailable || (error == 0 && PastBound(direction))) break;
    if (error != 0) return error;
    std::vector<SortValue> next = ServedValues();
    if (CompareKeys(next, group, order, served) == 0) {
      // Never the same group twice, whatever the file's position did: one more step across.
      const int again = Step(across);
      if (again == kErrorRecordNotAvailable || (again == 0 && PastBound(direction))) break;
      if (again != 0) return again;
      next = ServedValues();
    }
    group = std::move(next);
  }
  ClearError();
  return 0;
}

int KeyWalkPlan::Seek(const Boundary& from, int direction) {
  if (choice_.key == nullptr) {
    // Record order: the record at the place itself comes first either way (Beyond drops it).
    const bool at_place = from.edge == Boundary::Edge::kPlace && !from.pointers.empty();
    records_.StartAt(at_place ? from.pointers[0] : 0);
    return 0;
  }
  // A reversed choice walks the key against the ORDER.
  const int key_direction = choice_.reversed ? -direction : direction;
  const OrderComponent& lead = maker_.order()[0];
  const bool rising = (direction > 0) == !lead.descending;
  const std::optional<SortValue>& start_bound = rising ? bounds_.low : bounds_.high;
  const bool start_seekable = rising ? bounds_.low_seekable : bounds_.high_seekable;
  const bool at_place = from.edge == Boundary::Edge::kPlace && !from.keys.empty() &&
                        !BeforeStartBound(from, direction);
  if (at_place) {
    const std::size_t count = std::min(from.keys.size(), choice_.served);
    // The pointer is used only when the boundary gives every component of an exact key.
    const bool whole_key = choice_.exact && count == choice_.key->components.size();
    const std::int32_t pointer = whole_key && !from.pointers.empty() ? from.pointers[0] : 0;
    SeekValues(from.keys, count, pointer, key_direction);
  } else if (start_bound && start_seekable) {
    SeekValues({*start_bound}, 1, 0, key_direction);
  } else {
    Set(*choice_.key, 0);  // the key's first entry forwards, its last backwards
  }
  return ErrorCode();
}

int KeyWalkPlan::Walk(const Boundary& from, int direction, std::size_t limit, const Sink& sink) {
  held_.clear();
  // A start beyond the last row in the walk's direction delivers nothing.
  if ((from.edge == Boundary::Edge::kAfterAll && direction > 0) ||
      (from.edge == Boundary::Edge::kBeforeAll && direction < 0)) {
    return 0;
  }
  if (choice_.key != nullptr && choice_.exact && choice_.reversed &&
      choice_.key->AllowsDuplicates()) {
    can_continue_ = false;
    return WalkGroupsAgainstKey(from, direction, limit, sink);
  }
  FileDesc& primary = *maker_.view().primary;
  // Resuming without a seek needs all of these: the same direction, an exclusive place at exactly
  // the pointers last delivered, and no statement run on the file since.
  const bool continues = can_continue_ && from.edge == Boundary::Edge::kPlace && !from.inclusive &&
                         direction == stopped_direction_ && from.pointers == stopped_at_ &&
                         primary.statements.calls == calls_at_stop_;
  can_continue_ = false;
  if (!continues) {
    if (const int error = Seek(from, direction); error != 0) return error;
  }
  const OrderList& order = maker_.order();
  const int key_direction = choice_.reversed ? -direction : direction;
  const bool joins = !maker_.view().joins.empty();
  std::size_t delivered = 0;
  std::vector<Row>& rows = scratch_rows_;  // its capacity stays for the next read
  rows.clear();
  std::vector<SortValue> group_values;
  bool in_group = false;
  std::vector<std::int32_t>& last = scratch_last_;  // the last row delivered from a record
  // Without joins the filter has judged the record already (above): it is not judged twice.
  auto expand = [&](std::int32_t pointer) {
    if (joins) return maker_.Expand(pointer, rows);
    maker_.AppendAccepted({&pointer, 1}, rows);
    return 0;
  };
  // Sorts the gathered group by the ORDER in the walk's direction and drops rows not beyond the
  // boundary.
  auto deliver_group = [&]() {
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
      return direction > 0 ? RowBefore(a, b, order) : RowBefore(b, a, order);
    });
    for (Row& row : rows) {
      if (!Beyond(row, from, direction, order)) continue;
      sink(std::move(row));
      ++delivered;
    }
    rows.clear();
  };
  while (true) {
    std::int32_t pointer = 0;
    if (const int error = NextRecord(key_direction, pointer); error != 0) {
      if (error == kErrorRecordNotAvailable) break;
      return error;
    }
    // The key runs in lead order, so once past the bound no later record can be in range.
    if (PastBound(direction)) break;
    if (!joins && !maker_.Accepts()) continue;  // dropped by the filter: no row, no pointer
    if (pointer == 0) pointer = Pointer(primary);
    if (ErrorCode() != 0) return ErrorCode();
    // With an inexact key, records gather until the served values change. The limit is checked
    // only at a group change, so every group goes out whole.
    if (!choice_.exact) {
      std::vector<SortValue> values = ServedValues();
      if (in_group && CompareKeys(values, group_values, order, choice_.served) != 0) {
        deliver_group();
        if (delivered >= limit) {
          in_group = false;
          break;
        }
      }
      group_values = std::move(values);
      in_group = true;
      if (const int error = expand(pointer); error != 0) return error;
      continue;
    }
    rows.clear();
    if (const int error = expand(pointer); error != 0) return error;
    if (direction < 0) std::reverse(rows.begin(), rows.end());
    last.clear();
    for (Row& row : rows) {
      if (!Beyond(row, from, direction, order)) continue;
      last.assign(row.pointers.begin(), row.pointers.end());
      sink(std::move(row));
      ++delivered;
    }
    // The last delivered row's pointers are kept so the next read with the same boundary can
    // continue from here. held_ keeps them only when there are no joins.
    if (delivered >= limit) {
      if (!last.empty()) {
        can_continue_ = true;
        stopped_at_ = last;
        stopped_direction_ = direction;
        calls_at_stop_ = primary.statements.calls;
      }
      if (!joins && !last.empty()) held_ = last;
      break;
    }
  }
  // The final open group, reached at the end of the file or the bound.
  if (in_group) deliver_group();
  ClearError();
  return 0;
}

int KeyWalkPlan::Read(const Boundary& from, int direction, std::size_t limit,
                      std::vector<Row>& out) {
  maker_.KeepRecords(keep_records_);
  return Walk(from, direction, limit, [&](Row&& row) { out.push_back(std::move(row)); });
}

// Counting walks every row from the start with no limit, and asks the RowMaker not to keep
// records.
int KeyWalkPlan::Count(std::int64_t& count) {
  count = 0;
  maker_.KeepRecords(false);
  return Walk(Boundary::BeforeAll(), 1, std::numeric_limits<std::size_t>::max(),
              [&](Row&&) { ++count; });
}

std::string KeyWalkPlan::Describe() const {
  if (choice_.key == nullptr) return "record order";
  std::string text = "key walk " + choice_.key->label;
  if (choice_.reversed) text += " backwards";
  if (!choice_.exact) text += " in groups of " + std::to_string(choice_.served) + " components";
  if (bounds_.low || bounds_.high) text += ", bounded by the filter";
  return text;
}

}  // namespace ordilan::view
