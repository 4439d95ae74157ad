#pragma once
// The entry editor: what typing into an entry control does to its text, given the entry's
// compiled picture. Shared by both runtimes; it knows nothing of windows.
//
// Two ways of editing, by the picture's family:
//   - positional (pattern @p, key-in @k): the text always has the picture's display width; the
//     literals stay where they are, each typed character overwrites the next input position and
//     must fit that position's kind (digit; letter or blank; letter shown upper or lower case;
//     any character), the cursor skips the literals;
//   - free (string @s, numeric @n, scientific @e, date @d, time @t): the text is what the user
//     typed, at most the display width long, inserted at the cursor. A character is refused when
//     the text would stop being the beginning of a value of the picture: for numbers an optional
//     leading "-" or "(", at most the picture's integer digits, its decimal character only when it
//     has decimal places and then at most that many decimals; for dates and times digits and
//     separators, no more fields than the picture has, month names and AM/PM letters only where
//     the picture shows them.
// Load puts the value's display text in and selects it all, as an entry does when it gets the
// focus: the first character typed replaces the whole text. Moving the cursor ends the selection.
//
// Commit reads the value back: numeric and scientific texts are laid out through the picture
// (Format) and read back (Deformat), which also rounds to the picture's places; the other
// families go to Deformat as they stand. A date whose day or month does not exist, an impossible
// time (Deformat's -1) and a date text without any field are refused.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/picture.h"

namespace ordilan {

// What a key did: kNotEditing for keys the editor has no use for (the runtime handles them),
// kRefused for an editing key that could not act (Backspace at the start, a deletion that would
// leave no valid beginning of a value).
enum class EntryKeyResult { kNotEditing, kDone, kRefused };

struct EntryCommit {
  bool accepted = false;
  std::string value;  // Deformat's text of the value, when accepted
};

class EntryEditor {
 public:
  // The picture is copied; an invalid picture edits like a string of up to 255 characters.
  explicit EntryEditor(const CompiledPicture& picture);
  explicit EntryEditor(std::string_view picture_text);

  // Replaces the text with `display_text` (normally Format of the bound value) and selects it.
  void Load(std::string_view display_text);
  // Selects the whole text again (after a refused value the entry offers it for retyping).
  void SelectAll() { all_selected_ = true; }
  // Types one character; false (and nothing changes) when the picture refuses it.
  bool Type(unsigned char c);
  // Types each character in turn; the number of characters refused.
  int TypeText(std::string_view text);
  // Backspace, Delete, Left, Right, Home, End, and Ctrl+A, which selects the whole text.
  EntryKeyResult Key(int key_code);

  const std::string& Text() const { return text_; }
  std::size_t Cursor() const { return cursor_; }
  bool AllSelected() const { return all_selected_; }
  bool Positional() const { return positional_; }
  const CompiledPicture& Picture() const { return picture_; }

  EntryCommit Commit() const;

 private:
  void ClearForTyping();
  bool TypePositional(unsigned char c);
  bool TypeFree(unsigned char c);
  bool FreeTextAcceptable(std::string_view text) const;
  bool NumericAcceptable(std::string_view text) const;
  bool ScientificAcceptable(std::string_view text) const;
  bool DateTimeAcceptable(std::string_view text) const;
  bool IsInputPosition(std::size_t index) const;
  std::size_t NextInput(std::size_t from) const;      // from itself onwards; npos-like size
  std::size_t PreviousInput(std::size_t from) const;  // strictly before; npos when none
  bool DateFieldsExist(std::string_view value) const;

  CompiledPicture picture_;
  bool positional_ = false;
  std::size_t max_length_ = 0;
  // Positional pictures: the element behind each display position.
  std::vector<PictureElement> positions_;
  std::string text_;
  std::size_t cursor_ = 0;
  bool all_selected_ = false;
};

}  // namespace ordilan
