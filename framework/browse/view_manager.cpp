/*
 * Implements the view manager. Init binds the VIEW and the relation manager and runs ClaimFile on
 * the file manager of each VIEW file it finds. AddOrdering, SetRange and the Define and Choose
 * calls edit the ordering queue in ORDER, whose current entry the order, range, filter and priming
 * methods read through CurrentOrdering. Open applies the buffering settings, sets OPENED and then
 * installs the order and filter texts built from the current ordering. Next and Previous read
 * through CheckRecord, and PrepareRecord primes the buffer from the applied range values. Range
 * and filter edits reach an open VIEW only through InstallFilter, InstallRange or InstallOrder.
 */
#include "framework/browse/view_manager.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/data/file_manager.h"
#include "framework/data/message_ids.h"
#include "framework/data/relation_manager.h"
#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/strings.h"
#include "runtime/type_codes.h"
#include "storage/statements.h"
#include "storage/view/view_engine.h"

namespace ordilan {
namespace {

// These are the types a key compares as text, so a NOCASE component on them is wrapped in UPPER().
bool IsText(TypeCode type) {
  return type == TypeCode::kString || type == TypeCode::kCString || type == TypeCode::kPString ||
         type == TypeCode::kGroup;
}

// Empty text counts as blank too, since it has no non-space character.
bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The literal of a range value: a quoted text for a string key field, the plain text otherwise.
// False when it would exceed `limit` characters.
bool RangeLiteral(const ValueRef& key_field, const ValueRef& value, bool upper, std::size_t limit,
                  std::string& out) {
  out.clear();
  // A non-string key field takes the value's text unquoted.
  if (key_field.Family() != ValueFamily::kString) {
    out = value.GetText();
    return out.size() <= limit;
  }
  // Trailing blanks are clipped and each quote is doubled, so O'Hara becomes 'O''Hara' and the
  // quote cannot end the literal early.
  std::string quoted = "'";
  for (char c : Clip(value.GetText())) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  // `upper` is set when the component's name carries UPPER(, so both sides compare in upper case:
  // acme gives UPPER('acme').
  out = upper ? "UPPER(" + quoted + ")" : quoted;
  return out.size() <= limit;
}

}  // namespace

Level ViewManager::Init(ViewDesc& view, RelationManager& primary, OrderingQueue* orders) {
  VIEW = &view;
  PRIMARY = &primary;
  // The queue is either created and owned here (DISPOSEORDER 1) or borrowed from the caller
  // (DISPOSEORDER 0), and Kill frees only an owned one.
  if (orders == nullptr) {
    owned_orders_ = std::make_unique<OrderingQueue>();
    ORDER = owned_orders_.get();
    DISPOSEORDER = 1;
  } else {
    ORDER = orders;
    DISPOSEORDER = 0;
  }
  // These are the buffering values Open passes to Buffer, so a caller may change them between Init
  // and Open.
  PAGESAHEAD = 0;
  PAGESBEHIND = 2;
  PAGESIZE = 20;
  TIMEOUT = 60;
  OPENED = 0;
  for (FileDesc* file : view.Files()) {
    // The primary file uses the relation manager's own file manager, other files are looked up by
    // label, and a file with no manager is skipped.
    FileManager* manager = file == primary.ME->FILE ? primary.ME : FindFileManager(file->label);
    if (manager == nullptr) continue;
    const Level level = manager->ClaimFile();
    // The loop stops at the first failing claim, so later files are left unclaimed.
    if (level != kLevelBenign) return level;
  }
  return kLevelBenign;
}

std::size_t ViewManager::AddOrdering(KeyDesc* key) {
  return AddOrdering(std::make_unique<Ordering>(), key);
}

std::size_t ViewManager::AddOrdering(std::unique_ptr<Ordering> entry, KeyDesc* key) {
  entry->MAINKEY = key;
  entry->RANGELIST = std::make_unique<BufferedFieldPairs>();
  // With a key, FREEELEMENT starts at its first component and ORDER at the full order text, for
  // example UPPER(DAT:COMPANY),UPPER(DAT:RATES) for key 7.
  if (key != nullptr && !key->components.empty()) {
    entry->FREEELEMENT = key->file->FieldValue(std::abs(key->components.front()));
    entry->ORDER = OrderTextOf(*key, 1);
  }
  ORDER->entries.push_back(std::move(entry));
  // Only the first ordering added becomes current; later ones wait for ChooseOrdering.
  if (ORDER->current == 0) ORDER->current = 1;
  return ORDER->entries.size();
}

std::vector<KeyComponent> ViewManager::ComponentsOf(KeyDesc& key) const {
  FileManager* manager = PRIMARY != nullptr && PRIMARY->ME->FILE == key.file
                             ? PRIMARY->ME
                             : FindFileManager(key.file->label);
  // The components the owning file manager registered are preferred, and they are computed from
  // the key only when none match.
  if (manager != nullptr && manager->KEYS != nullptr) {
    for (const KeyInfo& info : *manager->KEYS) {
      if (info.KEY == &key) return info.FIELDS;
    }
  }
  std::vector<KeyComponent> parts;
  for (int component : key.components) {
    KeyComponent part;
    part.FIELD = std::abs(component);
    // A negative component number marks a descending component.
    part.ASCEND = component > 0;
    const FieldDesc* field = key.file->Field(part.FIELD);
    const std::string label = field != nullptr ? field->name : std::string();
    part.FIELDNAME = key.IgnoresCase() && field != nullptr && IsText(field->type)
                         ? "UPPER(" + label + ")"
                         : label;
    parts.push_back(std::move(part));
  }
  return parts;
}

std::string ViewManager::OrderTextOf(KeyDesc& key, std::size_t first) const {
  std::string text;
  const std::vector<KeyComponent> parts = ComponentsOf(key);
  // `first` is 1-based and 0 is read as 1; a `first` past the last component gives an empty text.
  for (std::size_t i = first == 0 ? 0 : first - 1; i < parts.size(); ++i) {
    if (!text.empty()) text += ',';
    if (!parts[i].ASCEND) text += '-';
    text += parts[i].FIELDNAME;
  }
  return text;
}

bool ViewManager::SetRange(std::uint8_t limit_type,
                           std::vector<std::unique_ptr<ValueRef>> variables) {
  Ordering* order = CurrentOrdering();
  // Without a key there are no components to limit, so the range is refused.
  if (order == nullptr || order->MAINKEY == nullptr) return false;
  const std::size_t components = order->MAINKEY->components.size();
  const std::size_t n = variables.size();
  switch (limit_type) {
    case kLimitCurrent:
    case kLimitSingle:
    case kLimitFile:
      // Types 1, 2 and 4 take one value per fixed leading component, so the count runs from 1 up
      // to the key's component count.
      if (n == 0 || n > components) return false;
      break;
    case kLimitRange:
      // Type 3 takes the fixed values plus a low and a high bound on one more component, so a
      // one-component key needs exactly two values and key 7 takes two or three.
      if (n < 2 || n - 1 > components) return false;
      break;
    default:
      return false;
  }
  for (const auto& variable : variables) {
    // Every check runs before anything changes, so a refused call leaves the old range in place.
    if (variable == nullptr) return false;
  }
  order->LIMITTYPE = limit_type;
  order->RANGELIST->Kill();
  for (auto& variable : variables) order->RANGELIST->AddPairWithHeldRight(std::move(variable));
  // The position is computed after LIMITTYPE and the list are set, since it depends on both: one
  // single value on key 7 gives 2 (RATES), and two file values give 0.
  const std::size_t free = FreeElementPosition();
  order->FREEELEMENT.reset();
  if (free != 0) {
    order->FREEELEMENT =
        order->MAINKEY->file->FieldValue(std::abs(order->MAINKEY->components[free - 1]));
  }
  return true;
}

FileManager& ViewManager::PrimaryFile() const { return *PRIMARY->ME; }

void ViewManager::ThrowViewError() {
  FileManager& file = PrimaryFile();
  // The file name goes to the error manager before id 40 is thrown, so the shown error has it.
  file.ERRORS->SetFileName(file.FileName());
  file.Throw(kMessageViewOpenError);
}

ReadBatch ViewManager::ReadingRun() const { return ReadBatch(ViewFiles()); }

std::vector<FileDesc*> ViewManager::ViewFiles() const {
  return VIEW != nullptr ? VIEW->Files() : std::vector<FileDesc*>();
}

bool ViewManager::BuildFilterText(std::string& text) const {
  text.clear();
  const Ordering* order = CurrentOrdering();
  if (order == nullptr) return true;
  auto append = [&text](std::string_view part) {
    if (!text.empty()) text += " AND ";
    text += part;
  };
  const std::size_t n = order->RANGELIST != nullptr ? order->RANGELIST->Count() : 0;
  if (order->LIMITTYPE != kLimitNone && n > 0 && order->MAINKEY != nullptr) {
    const std::vector<KeyComponent> parts = ComponentsOf(*order->MAINKEY);
    const BufferedFieldPairs& range = *order->RANGELIST;
    // Each call adds `name op literal` for one range entry against one key component, and fails
    // when the key lacks that component or the literal exceeds kMaxLiteral.
    auto term = [&](std::size_t entry, std::size_t component, std::string_view op) {
      if (component >= parts.size()) return false;
      const std::string& name = parts[component].FIELDNAME;
      std::string literal;
      if (!RangeLiteral(range.Left(entry), range.Right(entry),
                        name.find("UPPER(") != std::string::npos, kMaxLiteral, literal)) {
        return false;
      }
      append(name + std::string(op) + literal);
      return true;
    };
    // For type 3 the last two entries are bounds, so only n - 2 entries become = terms; three
    // values on key 7 give one = term, on COMPANY.
    const std::size_t fixed = order->LIMITTYPE == kLimitRange ? n - 2 : n;
    for (std::size_t i = 0; i < fixed; ++i) {
      // Any failed term empties the whole text, so no partial range is ever returned.
      if (!term(i, i, " = ")) return text.clear(), false;
    }
    if (order->LIMITTYPE == kLimitRange) {
      // Both bounds apply to component n - 2, the one after the fixed ones: the low bound with >=
      // and the high bound with <=.
      if (!term(n - 2, n - 2, " >= ") || !term(n - 1, n - 2, " <= ")) return text.clear(), false;
    }
  }
  if (order->FILTER != nullptr) {
    // Named filters follow in the queue's ID order, each in parentheses so that its own AND or OR
    // stays inside it.
    for (const FilterEntry& entry : *order->FILTER) append("(" + entry.FILTER + ")");
  }
  // The limit covers the whole joined text, range terms included.
  if (text.size() > kMaxFilter) return text.clear(), false;
  return true;
}

void ViewManager::InstallFilter() {
  std::string text;
  if (!BuildFilterText(text)) {
    // Too long to install whole: refused rather than cut, so no partial filter selects rows the
    // user did not ask for.
    SetProperty(*VIEW, view::kPropFilter, "");
    PostRuntimeError(kErrorInvalidExpression, "Filter text too long");
    ThrowViewError();
    return;
  }
  SetProperty(*VIEW, view::kPropFilter, text);
  // A failed compile shows up in ErrorCode; the error is shown first and the filter is then
  // cleared, so the VIEW still reads without it.
  if (ErrorCode() != 0) {
    ThrowViewError();
    SetProperty(*VIEW, view::kPropFilter, "");
  }
}

void ViewManager::InstallOrder() {
  const Ordering* order = CurrentOrdering();
  SetProperty(*VIEW, view::kPropOrder, order == nullptr ? std::string() : order->ORDER);
  if (ErrorCode() != 0) {
    ThrowViewError();
    SetProperty(*VIEW, view::kPropOrder, "");
  }
}

bool ViewManager::InstallRange() {
  Ordering* order = CurrentOrdering();
  if (order == nullptr || order->RANGELIST == nullptr) return false;
  BufferedFieldPairs& range = *order->RANGELIST;
  const std::size_t n = range.Count();
  if (n == 0) return false;
  bool changed = false;
  switch (order->LIMITTYPE) {
    case kLimitSingle:
      // A single value watches only the last entry.
      changed = range.Left(n - 1).Compare(range.Right(n - 1)) != 0;
      break;
    case kLimitRange:
      // A range watches only its low bound, so a changed high bound alone does not refresh the
      // filter.
      changed = n >= 2 && range.Left(n - 2).Compare(range.Right(n - 2)) != 0;
      break;
    case kLimitFile:
      // File values refresh when any entry changed, while current values (type 1) fall to the
      // default case and never refresh.
      changed = !range.EqualLeftRight();
      break;
    default:
      break;
  }
  if (!changed) return false;
  // Copying left to right marks the values as applied, so an immediate second call returns false.
  range.AssignLeftToRight();
  InstallFilter();
  return true;
}

void ViewManager::Close() {
  if (OPENED) ordilan::Close(*VIEW);
  OPENED = 0;
}

std::size_t ViewManager::FreeElementPosition() {
  const Ordering* order = CurrentOrdering();
  if (order == nullptr || order->MAINKEY == nullptr) return 0;
  const std::size_t entries = order->RANGELIST != nullptr ? order->RANGELIST->Count() : 0;
  // The free component is the one after those the range fixes: n single values leave n + 1, while
  // a range's n entries include two bounds on component n - 1, leaving n. With no range this gives
  // 1.
  const std::size_t position = entries + (order->LIMITTYPE == kLimitRange ? 0 : 1);
  return position > order->MAINKEY->components.size() ? 0 : position;
}

std::string ViewManager::FreeElementName() {
  const std::size_t position = FreeElementPosition();
  if (position == 0) return {};
  return ComponentsOf(*CurrentOrdering()->MAINKEY)[position - 1].FIELDNAME;
}

void ViewManager::Kill() {
  Close();
  if (ORDER != nullptr) {
    // Each entry's data is released, but the entries themselves stay in a queue the caller
    // supplied.
    for (auto& entry : ORDER->entries) {
      if (entry->RANGELIST != nullptr) entry->RANGELIST->Kill();
      entry->RANGELIST.reset();
      entry->FILTER.reset();
      entry->ORDER.clear();
      entry->FREEELEMENT.reset();
    }
  }
  owned_orders_.reset();
  ORDER = nullptr;
}

void ViewManager::Open() {
  // A second Open does nothing, so Reset can call it on every use.
  if (OPENED) return;
  ordilan::Open(*VIEW, kOpenMode);
  // On failure OPENED stays 0 and no order or filter is installed.
  if (ErrorCode() != 0) {
    ThrowViewError();
    return;
  }
  Buffer(*VIEW, PAGESIZE, PAGESBEHIND, PAGESAHEAD, TIMEOUT);
  OPENED = 1;
  InstallOrder();
  InstallFilter();
}

Level ViewManager::Read(bool forward) {
  for (;;) {
    forward ? ordilan::Next(*VIEW) : ordilan::Previous(*VIEW);
    const int error = ErrorCode();
    // Running off either end is the normal end of a read and is answered as Notify without a
    // message.
    if (error == kErrorRecordNotAvailable) return kLevelNotify;
    if (error != 0) {
      FileManager& file = PrimaryFile();
      file.ERRORS->SetFileName(file.FileName());
      file.Throw(kMessageRecordRetrievalError);
      return kLevelFatal;
    }
    const int verdict = CheckRecord();
    // A verdict of 0 accepts the record and 1 ends the read; any other value loops on to the next
    // record.
    if (verdict == 0) return kLevelBenign;
    if (verdict == 1) return kLevelNotify;
  }
}

Level ViewManager::Next() { return Read(true); }
Level ViewManager::Previous() { return Read(false); }

void ViewManager::PrepareRecord(bool keep_buffer) {
  if (!keep_buffer) {
    // Every file of the VIEW is cleared, not only the primary one.
    for (FileDesc* file : VIEW->Files()) ClearRecord(file->layout, file->record);
  }
  const Ordering* order = CurrentOrdering();
  if (order != nullptr && order->MAINKEY != nullptr && order->RANGELIST != nullptr) {
    const BufferedFieldPairs& range = *order->RANGELIST;
    const std::size_t n = range.Count();
    std::size_t fixed = 0;
    switch (order->LIMITTYPE) {
      case kLimitCurrent:
      case kLimitSingle:
      case kLimitFile:
        fixed = n;
        break;
      case kLimitRange:
        // Type 3's bounds describe a span rather than a value, so only the entries before them are
        // primed: Bolt, 1 and 9 on key 7 set COMPANY and leave RATES alone.
        fixed = n >= 2 ? n - 2 : 0;
        break;
      default:
        break;
    }
    KeyDesc& key = *order->MAINKEY;
    for (std::size_t i = 0; i < fixed && i < key.components.size(); ++i) {
      std::unique_ptr<ValueRef> field = key.file->FieldValue(std::abs(key.components[i]));
      // The right side holds the applied value, so a variable changed since the last InstallRange
      // does not reach the new record.
      if (field != nullptr) field->Assign(range.Right(i));
    }
  }
  // The buffer was prepared above: the file manager must keep it.
  (void)PrimaryFile().PrepareRecord(true);
}

void ViewManager::Reset(int components) {
  Open();
  if (!OPENED) return;
  // With 0 components the VIEW starts at its first record; a count of 1 or more starts at the
  // buffer's values of that many leading order components.
  Set(*VIEW, components);
  if (ErrorCode() != 0) ThrowViewError();
}

void ViewManager::Reset() { Reset(0); }

void ViewManager::DefineFilter(std::string_view expression) {
  DefineFilter(expression, kStandardFilterId);
}

void ViewManager::DefineFilter(std::string_view expression, std::string_view id) {
  Ordering* order = CurrentOrdering();
  if (order == nullptr) return;
  if (order->FILTER == nullptr) order->FILTER = std::make_unique<std::vector<FilterEntry>>();
  std::vector<FilterEntry>& filters = *order->FILTER;
  // IDs are cut to kIdLength and clipped, so IDs that agree in their first 30 characters name the
  // same filter.
  const std::string key = Clip(id.substr(0, FilterEntry::kIdLength));
  // The queue stays sorted by ID, and lower_bound gives either the entry to replace or the
  // insertion point that keeps the order.
  auto place = std::lower_bound(
      filters.begin(), filters.end(), key,
      [](const FilterEntry& entry, const std::string& wanted) { return entry.ID < wanted; });
  const bool found = place != filters.end() && place->ID == key;
  // A blank expression removes only its own ID's filter.
  if (IsBlank(expression)) {
    if (found) filters.erase(place);
    return;
  }
  if (found) {
    place->FILTER = std::string(expression);
  } else {
    filters.insert(place, FilterEntry{key, std::string(expression)});
  }
}

void ViewManager::DefineOrder(std::string_view text) {
  Ordering* order = CurrentOrdering();
  if (order == nullptr) return;
  order->ORDER = IsBlank(text) ? std::string() : std::string(text);
}

bool ViewManager::ChooseOrdering(std::size_t number) {
  if (ORDER == nullptr) return false;
  if (number == 0) number = 1;
  // The call returns false and changes nothing both for an unknown number and for the ordering
  // that is already current.
  if (number > ORDER->entries.size() || number == ORDER->current) return false;
  ORDER->current = number;
  return true;
}

}  // namespace ordilan
