/*
 * Decides what each keystroke does to an entry's text under a compiled picture, and reads the
 * finished text back as a value. The constructor picks positional editing (pattern and key-in) or
 * free editing. Positional mode keeps one picture element per display position in positions_ and a
 * text_ of the same length with the literals filled in. Free mode keeps only the typed text, up to
 * max_length_, and tries each edit on a candidate copy that FreeTextAcceptable must pass before it
 * replaces text_. all_selected_, set by Load, SelectAll and Ctrl+A, makes the next typed character
 * or deletion clear the text first, and Commit dispatches on the picture family to Format,
 * Deformat and DateFieldsExist.
 */
#include "ui/entry_editor.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/char_tables.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

// Used as max_length_ when the picture is not valid.
constexpr std::size_t kInvalidPictureLength = 255;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsLetter(unsigned char c) {
  // A letter is whatever the current character tables class as upper or lower case, so bytes above
  // 127 count when the tables say so.
  return (CurrentCharTables().char_class[c] & (kCharUpper | kCharLower)) != 0;
}

// A range check over the enum, so every kind from kDayDigit through kHourDigit is taken as a date
// or time digit field.
bool IsDateTimeDigit(PictureElementKind kind) {
  return kind >= PictureElementKind::kDayDigit && kind <= PictureElementKind::kHourDigit;
}

// A run of the typed text or the display text: digits or letters.
struct Group {
  std::string text;
  // True for a run of letters, false for a run of digits; it is compared with Slot::name.
  bool letters = false;
};

// A place of a date or time picture that one typed group fills: adjacent digit fields without a
// separator between them (yymmdd) form one slot; a month name or AM/PM is a slot of its own.
struct Slot {
  // True for a month name or AM/PM slot, which only a letter group may fill.
  bool name = false;
  // Number of picture positions the slot covers; a typed group may be no longer, except for month
  // names in dates.
  std::size_t capacity = 0;
  PictureElementKind kind = PictureElementKind::kEnd;  // when the slot is a single field
  // False once a second digit field has joined the slot; such a run must then be typed in full
  // (DateFieldsExist).
  bool single_field = true;
};

// Walks the positioned elements up to kEnd, grouping date and time fields into slots and adding
// each literal character to `separators` once. For a yymmdd run the first y opens a slot, the
// second y is the same kind (capacity 2), and the first m follows with no literal between, so it
// joins the slot (capacity 3, single_field false), and so on up to capacity 6. With literals
// between the fields, as in 29/02/2024, each literal sets `separated`, so every field opens its
// own slot.
std::vector<Slot> DateTimeSlots(const CompiledPicture& picture, std::string& separators) {
  std::vector<Slot> slots;
  // Starts true so that the first field always opens a slot.
  bool separated = true;
  PictureElementKind last_kind = PictureElementKind::kEnd;
  for (const PictureElement& element : picture.elements) {
    if (element.kind == PictureElementKind::kEnd) break;
    if (!element.HasPosition()) continue;
    const bool name = element.kind == PictureElementKind::kName;
    if (name || IsDateTimeDigit(element.kind)) {
      const bool field_start = (element.flags & kElementFieldStart) != 0;
      // The same field continues with an element of the same kind right after the last one, unless
      // it is a digit element flagged as the start of a field.
      const bool same_field =
          !slots.empty() && !separated && element.kind == last_kind && !(field_start && !name);
      if (same_field) {
        ++slots.back().capacity;
      } else if (!slots.empty() && !separated && !name && !slots.back().name) {
        ++slots.back().capacity;  // the next field of a run such as yymmdd
        slots.back().single_field = false;
      } else {
        slots.push_back({name, 1, element.kind, true});
      }
      last_kind = element.kind;
      separated = false;
    } else {
      // Elements without a date or time kind are literals; those with a zero character are
      // skipped.
      if (element.character != 0 && separators.find(element.character) == std::string::npos) {
        separators += element.character;
      }
      separated = true;
    }
  }
  // A blank always separates groups, even where the picture has no blank literal.
  if (separators.find(' ') == std::string::npos) separators += ' ';
  return slots;
}

// Splits `text` at separator characters and where digits meet letters. False for a character
// that is neither.
bool SplitGroups(std::string_view text, std::string_view separators, std::vector<Group>& groups) {
  // Example with the separators "/ ": "12/3" gives the digit groups "12" and "3", and "Feb29"
  // gives "Feb" (letters) and "29". "1-2" fails at '-' when '-' is not a separator.
  groups.clear();
  bool after_separator = true;
  for (unsigned char c : text) {
    if (separators.find(static_cast<char>(c)) != std::string_view::npos) {
      after_separator = true;
      continue;
    }
    const bool letter = IsLetter(c);
    if (!letter && !IsDigit(c)) return false;
    // A new group starts at the beginning, after a separator, or where letters and digits meet.
    if (after_separator || groups.empty() || groups.back().letters != letter) {
      groups.push_back({std::string(), letter});
    }
    groups.back().text += static_cast<char>(c);
    after_separator = false;
  }
  return true;
}

}  // namespace

EntryEditor::EntryEditor(const CompiledPicture& picture) : picture_(picture) {
  // Pattern and key-in pictures edit positionally. positions_ keeps each positioned element up to
  // kEnd, so text_[i] always belongs to positions_[i].
  positional_ =
      picture_.family == PictureFamily::kPattern || picture_.family == PictureFamily::kKeyIn;
  max_length_ = picture_.Valid() ? picture_.display_width : kInvalidPictureLength;
  if (positional_) {
    for (const PictureElement& element : picture_.elements) {
      if (element.kind == PictureElementKind::kEnd) break;
      if (element.HasPosition()) positions_.push_back(element);
    }
    // Input positions start blank and literal positions show their character; the cursor goes to
    // the first input position, or to positions_.size() when there is none.
    text_.assign(positions_.size(), ' ');
    for (std::size_t i = 0; i < positions_.size(); ++i) {
      if (!IsInputPosition(i)) text_[i] = positions_[i].character;
    }
    cursor_ = NextInput(0);
  }
}

// Compiles the text into a temporary picture and delegates to the other constructor, which judges
// it through Valid().
EntryEditor::EntryEditor(std::string_view picture_text)
    : EntryEditor([&] {
        CompiledPicture picture;
        CompilePicture(picture_text, picture);
        return picture;
      }()) {}

void EntryEditor::Load(std::string_view shown) {
  // A variable never written holds zero bytes; an entry shows them as blanks.
  std::string display(shown);
  // Zero bytes become blanks before trimming, so they are trimmed like blanks.
  std::replace(display.begin(), display.end(), '\0', ' ');
  const std::string_view display_text = display;
  if (positional_) {
    // The positional text keeps exactly positions_.size() characters: a longer display text is cut
    // and a shorter one padded with blanks.
    text_.assign(display_text.substr(0, positions_.size()));
    text_.resize(positions_.size(), ' ');
    cursor_ = NextInput(0);
  } else {
    // The display text is laid out in the picture's width; the editor works on what it shows.
    std::size_t first = display_text.find_first_not_of(' ');
    std::size_t last = display_text.find_last_not_of(' ');
    // An empty or all-blank display text leaves the text empty.
    if (first == std::string_view::npos) {
      text_.clear();
    } else if (picture_.family == PictureFamily::kString || !picture_.Valid()) {
      text_.assign(display_text.substr(0, last + 1));  // leading blanks of a text are its own
    } else {
      // Numbers, dates and times lose leading and trailing blanks, e.g. "   -12.50" becomes
      // "-12.50".
      text_.assign(display_text.substr(first, last - first + 1));
    }
    // A display text longer than the width is cut to max_length_.
    if (text_.size() > max_length_) text_.resize(max_length_);
    cursor_ = text_.size();
  }
  all_selected_ = true;
}

// Refused characters leave the text as it was and typing goes on with the next one, so "12a.5b"
// under "@n-9.2" refuses 2 and shows "12.5".
int EntryEditor::TypeText(std::string_view text) {
  int refused = 0;
  for (unsigned char c : text) {
    if (!Type(c)) ++refused;
  }
  return refused;
}

bool EntryEditor::Type(unsigned char c) {
  // Control characters below 32 and DEL are refused in both modes; bytes above 127 go on to the
  // mode's checks.
  if (c < 32 || c == 127) return false;
  return positional_ ? TypePositional(c) : TypeFree(c);
}

void EntryEditor::ClearForTyping() {
  if (positional_) {
    for (std::size_t i = 0; i < positions_.size(); ++i) {
      // Only input positions are blanked; literals stay.
      if (IsInputPosition(i)) text_[i] = ' ';
    }
    cursor_ = NextInput(0);
  } else {
    text_.clear();
    cursor_ = 0;
  }
  all_selected_ = false;
}

bool EntryEditor::IsInputPosition(std::size_t index) const {
  // An index past the end is not an input position, which lets NextInput and PreviousInput stop
  // there.
  return index < positions_.size() && IsCharacterPosition(positions_[index].kind);
}

// Returns `from` itself when it is an input position, and positions_.size() when none is left,
// which callers take as full.
std::size_t EntryEditor::NextInput(std::size_t from) const {
  while (from < positions_.size() && !IsInputPosition(from)) ++from;
  return std::min(from, positions_.size());
}

std::size_t EntryEditor::PreviousInput(std::size_t from) const {
  while (from > 0) {
    --from;
    if (IsInputPosition(from)) return from;
  }
  return std::string::npos;
}

bool EntryEditor::TypePositional(unsigned char c) {
  // With everything selected, typing starts at the first input position wherever the cursor is.
  const std::size_t at = NextInput(all_selected_ ? 0 : cursor_);
  // No input position at or after the cursor: the entry is full and the character is refused.
  if (at >= positions_.size()) return false;
  const PictureElement& element = positions_[at];
  const CharTables& tables = CurrentCharTables();
  unsigned char shown = c;
  switch (element.kind) {
    case PictureElementKind::kDigit:
      // A digit position also takes a blank when its element suppresses zeros.
      if (!IsDigit(c) && !(c == ' ' && (element.flags & kElementSuppressZero))) return false;
      break;
    case PictureElementKind::kLetterOrBlank:
      if (!IsLetter(c) && c != ' ') return false;
      break;
    case PictureElementKind::kUpperLetter:
      if (!IsLetter(c)) return false;
      shown = tables.ToUpper(c);
      break;
    case PictureElementKind::kLowerLetter:
      if (!IsLetter(c)) return false;
      shown = tables.ToLower(c);
      break;
    default:  // kAnyChar
      break;
  }
  // The selection is cleared only after the character has passed its position's check, so a
  // refused character keeps the selected text.
  if (all_selected_) ClearForTyping();
  text_[at] = static_cast<char>(shown);
  cursor_ = NextInput(at + 1);
  return true;
}

bool EntryEditor::TypeFree(unsigned char c) {
  // With everything selected the candidate starts empty and the character goes in at 0, so it
  // replaces the whole text.
  std::string candidate;
  std::size_t at = 0;
  if (!all_selected_) {
    candidate = text_;
    at = cursor_;
  }
  // A full text refuses before inserting anything.
  if (candidate.size() >= max_length_) return false;
  candidate.insert(candidate.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(c));
  // On refusal text_, the cursor and the selection stay as they were.
  if (!FreeTextAcceptable(candidate)) return false;
  text_ = std::move(candidate);
  cursor_ = at + 1;
  all_selected_ = false;
  return true;
}

EntryKeyResult EntryEditor::Key(int key_code) {
  switch (key_code) {
    case kBackspaceKey:
    case kDeleteKey: {
      // Either deletion key clears a selected text; in positional mode the literals stay.
      if (all_selected_) {
        ClearForTyping();
        return EntryKeyResult::kDone;
      }
      if (positional_) {
        // Backspace blanks the input position before the cursor and moves there; Delete blanks the
        // one at or after the cursor and leaves the cursor. Nothing shifts.
        const std::size_t at =
            key_code == kBackspaceKey ? PreviousInput(cursor_) : NextInput(cursor_);
        if (at >= positions_.size()) return EntryKeyResult::kRefused;
        text_[at] = ' ';
        if (key_code == kBackspaceKey) cursor_ = at;
        return EntryKeyResult::kDone;
      }
      const bool back = key_code == kBackspaceKey;
      if (back ? cursor_ == 0 : cursor_ >= text_.size()) return EntryKeyResult::kRefused;
      std::string candidate = text_;
      candidate.erase(back ? cursor_ - 1 : cursor_, 1);
      // A deletion is checked like an insertion: under "@n-8.2", removing the point from "1234.56"
      // would leave six integer digits and is refused.
      if (!FreeTextAcceptable(candidate)) return EntryKeyResult::kRefused;
      text_ = std::move(candidate);
      if (back) --cursor_;
      return EntryKeyResult::kDone;
    }
    case kLeftKey:
      all_selected_ = false;
      if (positional_) {
        // With no input position before the cursor, Left leaves it where it is.
        const std::size_t at = PreviousInput(cursor_);
        if (at != std::string::npos) cursor_ = at;
      } else if (cursor_ > 0) {
        --cursor_;
      }
      return EntryKeyResult::kDone;
    case kRightKey:
      all_selected_ = false;
      if (positional_) {
        // Right goes to the next input position after the cursor, or to positions_.size().
        if (cursor_ < positions_.size()) cursor_ = NextInput(cursor_ + 1);
      } else if (cursor_ < text_.size()) {
        ++cursor_;
      }
      return EntryKeyResult::kDone;
    case kHomeKey:
      all_selected_ = false;
      cursor_ = positional_ ? NextInput(0) : 0;
      return EntryKeyResult::kDone;
    case kEndKey:
      all_selected_ = false;
      // In positional mode End puts the cursor past the last position, where typing finds no input
      // position and is refused.
      cursor_ = positional_ ? positions_.size() : text_.size();
      return EntryKeyResult::kDone;
    // Ctrl+A arrives as kCtrlKey combined with kAKey by bitwise or.
    case kCtrlKey | kAKey:
      all_selected_ = true;
      return EntryKeyResult::kDone;
    default:
      // Other keys leave the text, the cursor and the selection untouched.
      return EntryKeyResult::kNotEditing;
  }
}

bool EntryEditor::FreeTextAcceptable(std::string_view text) const {
  if (text.size() > max_length_) return false;
  switch (picture_.family) {
    case PictureFamily::kNumeric:
      return NumericAcceptable(text);
    case PictureFamily::kScientific:
      return ScientificAcceptable(text);
    case PictureFamily::kDate:
    case PictureFamily::kTime:
      return DateTimeAcceptable(text);
    default:
      // Other families, such as strings and invalid pictures, accept any text that fits the width.
      return true;
  }
}

// Accepts any beginning of a value: an optional leading '-' or '(', digits counted before and
// after the decimal character, grouping characters ignored before the point, and ')' only to close
// a '(' and only as the last character. Under "@n-9.2", "1234.5" has 4 integer digits and 1
// decimal and passes, while "-12.345" has 3 decimals and fails.
bool EntryEditor::NumericAcceptable(std::string_view text) const {
  std::size_t i = 0;
  bool parenthesis = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '(')) {
    parenthesis = text[i] == '(';
    ++i;
  }
  int integer_digits = 0;
  int decimals = 0;
  bool point = false;
  bool closed = false;
  for (; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (closed) return false;
    if (IsDigit(c)) {
      ++(point ? decimals : integer_digits);
    } else if (picture_.decimal_point != 0 &&
               c == static_cast<unsigned char>(picture_.decimal_point) && !point &&
               picture_.decimal_places > 0) {
      point = true;
    } else if (picture_.grouping != 0 && picture_.grouping != ' ' &&
               c == static_cast<unsigned char>(picture_.grouping) && !point) {
      // Grouping typed by habit; it is not part of the value.
    } else if (c == ')' && parenthesis) {
      closed = true;
    } else {
      return false;
    }
  }
  // An empty text passes, having no digits at all.
  return integer_digits <= picture_.integer_digits && decimals <= picture_.decimal_places;
}

// Accepts an optional sign, a mantissa of digits with at most one '.', an 'E' or 'e' only after a
// digit, then an optional exponent sign and at most three exponent digits. A second 'e' lands in
// the exponent loop and fails there as a non-digit.
bool EntryEditor::ScientificAcceptable(std::string_view text) const {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const unsigned char c = text[i];
    if (IsDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if ((c == 'E' || c == 'e') && digits) {
      ++i;
      break;
    } else {
      return false;
    }
  }
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  int exponent_digits = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(static_cast<unsigned char>(text[i])) || ++exponent_digits > 3) return false;
  }
  return true;
}

// The text may not begin with a separator, must split into no more groups than the picture has
// slots, and may not end with a separator once every slot has a group, e.g. "1/2/2024/" against
// three slots.
bool EntryEditor::DateTimeAcceptable(std::string_view text) const {
  std::string separators;
  const std::vector<Slot> slots = DateTimeSlots(picture_, separators);
  if (!text.empty() && separators.find(text.front()) != std::string::npos) return false;
  std::vector<Group> groups;
  if (!SplitGroups(text, separators, groups) || groups.size() > slots.size()) return false;
  // A separator leads to the next field; after the last one there is none.
  if (!text.empty() && separators.find(text.back()) != std::string::npos &&
      groups.size() >= slots.size()) {
    return false;
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Slot& slot = slots[i];
    // Groups fill the slots in order, and each must be letters exactly where its slot is a name.
    if (groups[i].letters != slot.name) return false;
    // A month name may be typed in full even where the picture shows its abbreviation.
    const std::size_t capacity = slot.name && picture_.family == PictureFamily::kDate
                                     ? std::max<std::size_t>(slot.capacity, 9)
                                     : slot.capacity;
    if (groups[i].text.size() > capacity) return false;
  }
  return true;
}

// Every field of the picture was typed (a run such as yymmdd in full) and the day and month
// typed are those of the date they give: 31/02 does not silently become 2 March.
bool EntryEditor::DateFieldsExist(std::string_view value) const {
  // Reads `value` (Deformat's date number) with strtol and formats it back through the picture.
  // The typed groups must be one per slot, so "12/3" against three slots is refused, and a merged
  // run must be typed to its full capacity. Single day or month fields are compared as numbers, so
  // a typed "1" matches a shown "01"; merged runs are compared as text.
  const long date = std::strtol(std::string(value).c_str(), nullptr, 10);
  const std::string shown = Format(date, picture_);
  std::string separators;
  const std::vector<Slot> slots = DateTimeSlots(picture_, separators);
  std::vector<Group> typed;
  std::vector<Group> formatted;
  if (!SplitGroups(text_, separators, typed) || !SplitGroups(shown, separators, formatted) ||
      typed.size() != slots.size()) {
    return false;
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].single_field && typed[i].text.size() != slots[i].capacity) return false;
  }
  for (std::size_t i = 0; i < typed.size() && i < formatted.size() && i < slots.size(); ++i) {
    const Slot& slot = slots[i];
    // Name slots and single fields other than day and month are not compared.
    if (slot.name) continue;
    const bool day_or_month =
        slot.kind == PictureElementKind::kDayDigit || slot.kind == PictureElementKind::kMonthDigit;
    if (slot.single_field && day_or_month) {
      if (std::atoi(typed[i].text.c_str()) != std::atoi(formatted[i].text.c_str())) return false;
    } else if (!slot.single_field && typed[i].text.size() == slot.capacity &&
               typed[i].text != formatted[i].text) {
      return false;
    }
  }
  return true;
}

EntryCommit EntryEditor::Commit() const {
  // A default commit is not accepted; each refusal below returns it or an empty one.
  EntryCommit commit;
  switch (picture_.family) {
    case PictureFamily::kNumeric: {
      if (!NumericAcceptable(text_)) return commit;
      std::string number;
      for (unsigned char c : text_) {
        // A '-' or '(' puts a '-' at the front, the decimal character becomes '.', and ')' and
        // grouping are dropped: "(15)" gives "-15", and "1234,5" with a comma decimal gives
        // "1234.5".
        if (c == '-' || c == '(') {
          number.insert(number.begin(), '-');
        } else if (IsDigit(c)) {
          number += static_cast<char>(c);
        } else if (picture_.decimal_point != 0 &&
                   c == static_cast<unsigned char>(picture_.decimal_point)) {
          number += '.';
        }
      }
      // A text without digits, such as "" or "-", commits as zero.
      if (number.find_first_of("0123456789") == std::string::npos) number = "0";
      // Laying out and reading back rounds to the picture's places, e.g. "1234.5" under "@n-9.2"
      // commits "1234.50".
      commit.value = Deformat(Format(std::string_view(number), picture_), picture_);
      break;
    }
    case PictureFamily::kScientific: {
      if (!ScientificAcceptable(text_)) return commit;
      // An empty text commits as zero.
      const double value = text_.empty() ? 0.0 : std::strtod(text_.c_str(), nullptr);
      commit.value = Deformat(Format(value, picture_), picture_);
      break;
    }
    case PictureFamily::kDate: {
      commit.value = Deformat(text_, picture_);
      const bool blank = text_.find_first_not_of(' ') == std::string::npos;
      // A blank date commits Deformat's value as it is; a non-blank text that gives "0" or whose
      // fields do not exist is refused.
      if (!blank && (commit.value == "0" || !DateFieldsExist(commit.value))) return {};
      break;
    }
    case PictureFamily::kTime:
      commit.value = Deformat(text_, picture_);
      if (commit.value == "-1") return {};
      break;
    case PictureFamily::kInvalid:
      // Invalid pictures commit the text as typed.
      commit.value = text_;
      break;
    default:
      // Strings and positional pictures go to Deformat as they stand.
      commit.value = Deformat(text_, picture_);
      break;
  }
  commit.accepted = true;
  return commit;
}

}  // namespace ordilan
