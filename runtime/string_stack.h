#pragma once
// The string stack: 32 entries of temporaries on which string and decimal temporaries pass between
// runtime operations. Runtime string functions pop their arguments and push their result; every
// operation that pushes also pops before it returns to generated code, so the stack is empty
// between statements.
//
// An entry holds either text it owns (kind 1) or another temporary object (kind 10) that is
// converted to text when a string operation reads it and destroyed when the entry is popped.
// A push onto a full stack is not performed (the push returns false). Each thread has its own
// stack; nothing here locks.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ordilan {

class ValueRef;

// A temporary object a string-stack entry may hold.
class StackTemporary {
 public:
  virtual ~StackTemporary() = default;
  virtual std::string ToText() const = 0;
};

class StringStack {
 public:
  static constexpr std::size_t kCapacity = 32;
  enum class EntryKind { kText = 1, kObject = 10 };

  bool PushText(std::string_view text);    // copied
  bool PushTakenText(std::string&& text);  // taken over, not copied
  bool PushObject(std::unique_ptr<StackTemporary> object);
  // The value's text form (StringStack never keeps the reference).
  bool PushValue(const ValueRef& value);

  // Pops the top entry as text; empty text when the stack is empty.
  std::string PopText();
  // Pops the top entry into a variable; false (and the variable untouched) when empty.
  bool PopInto(ValueRef& target);
  // Replaces the top entry by `function` of its text (LEFT, CLIP, UPPER, ... work this way);
  // false when empty.
  bool ApplyToTop(const std::function<std::string(std::string_view)>& function);
  // The text of the top entry (converting an object entry); empty when the stack is empty.
  const std::string& TopText();
  EntryKind TopKind() const;

  std::size_t Depth() const { return depth_; }
  bool Empty() const { return depth_ == 0; }
  void Clear();

 private:
  struct Entry {
    EntryKind kind = EntryKind::kText;
    std::string text;
    std::unique_ptr<StackTemporary> object;
  };
  Entry* Push();
  void MakeText(Entry& entry);

  std::array<Entry, kCapacity> entries_;
  std::size_t depth_ = 0;
};

// This thread's string stack.
StringStack& CurrentStringStack();

}  // namespace ordilan
