/*
 * Implements the per-thread stack as a fixed array of reusable slots. Each push claims the next
 * slot and fills it with copied text, moved text or an object, and every read of the top goes
 * through MakeText first, so callers only ever see text.
 */
#include "runtime/string_stack.h"

#include "runtime/value_ref.h"

namespace ordilan {

// Returns nullptr when full; otherwise resets the reused slot to empty text, destroying any object
// left in it.
StringStack::Entry* StringStack::Push() {
  if (depth_ == kCapacity) return nullptr;
  Entry& entry = entries_[depth_++];
  entry.kind = EntryKind::kText;
  entry.text.clear();
  entry.object.reset();
  return &entry;
}

// Calls ToText once and destroys the object, so later reads see the stored text; a null object
// becomes empty text.
void StringStack::MakeText(Entry& entry) {
  if (entry.kind != EntryKind::kObject) return;
  entry.text = entry.object != nullptr ? entry.object->ToText() : std::string();
  entry.object.reset();
  entry.kind = EntryKind::kText;
}

bool StringStack::PushText(std::string_view text) {
  Entry* entry = Push();
  if (entry == nullptr) return false;
  entry->text.assign(text);
  return true;
}

bool StringStack::PushTakenText(std::string&& text) {
  Entry* entry = Push();
  if (entry == nullptr) return false;
  entry->text = std::move(text);
  return true;
}

bool StringStack::PushObject(std::unique_ptr<StackTemporary> object) {
  Entry* entry = Push();
  if (entry == nullptr) return false;
  entry->kind = EntryKind::kObject;
  entry->object = std::move(object);
  return true;
}

bool StringStack::PushValue(const ValueRef& value) { return PushText(value.GetText()); }

std::string StringStack::PopText() {
  if (depth_ == 0) return {};
  Entry& entry = entries_[--depth_];
  MakeText(entry);
  // Moving out leaves the slot's string valid but unspecified; clearing it makes the slot empty
  // text again.
  std::string text = std::move(entry.text);
  entry.text.clear();
  return text;
}

bool StringStack::PopInto(ValueRef& target) {
  if (depth_ == 0) return false;
  target.SetText(PopText());
  return true;
}

bool StringStack::ApplyToTop(const std::function<std::string(std::string_view)>& function) {
  if (depth_ == 0) return false;
  Entry& entry = entries_[depth_ - 1];
  MakeText(entry);
  // The function reads a view of the entry's own text, and its result is assigned only after the
  // call returns.
  entry.text = function(entry.text);
  return true;
}

const std::string& StringStack::TopText() {
  static const std::string kEmpty;
  if (depth_ == 0) return kEmpty;
  Entry& entry = entries_[depth_ - 1];
  MakeText(entry);
  // The reference stays valid until this slot is popped or reused.
  return entry.text;
}

StringStack::EntryKind StringStack::TopKind() const {
  return depth_ == 0 ? EntryKind::kText : entries_[depth_ - 1].kind;
}

void StringStack::Clear() {
  while (depth_ > 0) {
    Entry& entry = entries_[--depth_];
    entry.object.reset();
    entry.text.clear();
  }
}

StringStack& CurrentStringStack() {
  // thread_local gives each thread its own stack, created on that thread's first call.
  thread_local StringStack stack;
  return stack;
}

}  // namespace ordilan
