/*
 * Tests the entry editor by driving it the way an entry does: load a display text, type characters
 * or send keys, then commit. The table test runs each case through a fresh editor built from
 * picture text and checks the count of refused characters, the text shown and Commit's result. The
 * other tests follow one editor through a sequence of keys, where the selection, the cursor and
 * the order of calls decide the outcome.
 */
#include "ui/entry_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/dates.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

struct TypingCase {
  const char* picture;
  const char* loaded;  // display text loaded first ("" for none)
  const char* typed;
  const char* shown;  // the editor's text afterwards
  int refused;        // characters refused
  bool accepted;      // Commit
  std::string value;  // Commit's value when accepted
};

// Expected date values come from DateFromCalendar rather than being written out as numbers.
std::string DateNumber(int year, int month, int day) {
  return std::to_string(DateFromCalendar(year, month, day));
}

TEST(EntryEditor, TypingThroughPictures) {
  const TypingCase kCases[] = {
      // Numbers: digits, one point, a leading sign; the value is rounded to the places.
      {"@n-9.2", "", "1234.5", "1234.5", 0, true, "1234.50"},
      {"@n-9.2", "", "-12.345", "-12.34", 1, true, "-12.34"},
      {"@n-9.2", "", "12a.5b", "12.5", 2, true, "12.50"},
      {"@n-9.2", "", "1234567", "1234", 3, true, "1234.00"},  // four integer digits
      {"@n-9.2", "", "1.2.3", "1.23", 1, true, "1.23"},
      {"@n-9.2", "", "1-2", "12", 1, true, "12.00"},
      {"@n-9.2", "", "1,234", "1,234", 0, true, "1234.00"},  // grouping typed by habit
      {"@n-9.2", "", "", "", 0, true, "0.00"},
      {"@n9", "", "12.5", "125", 1, true, "125"},  // no places: no point
      {"@n(9.2)", "", "(15)", "(15)", 0, true, "-15.00"},
      {"@n9v2", "", "12.5", "12.5", 0, true, "12.50"},         // implied point
      {"@n12`2", "", "1234,5", "1234,5", 0, true, "1234.50"},  // comma decimal
      {"@n-9.2", "   -12.50", "7", "7", 0, true, "7.00"},      // typing replaces the value
      // Strings: anything printable up to the width.
      {"@s5", "", "Acme Corp", "Acme ", 4, true, "Acme "},
      {"@s20", "Old name", "New", "New", 0, true, "New"},
      // Dates: digits and the picture's separators, no more fields than it has.
      {"@d6", "", "29/02/2024", "29/02/2024", 0, true, DateNumber(2024, 2, 29)},
      {"@d6", "", "1/2/2024", "1/2/2024", 0, true, DateNumber(2024, 2, 1)},
      {"@d6", "", "31/02/2024", "31/02/2024", 0, false, ""},  // no 31 February
      {"@d6", "", "5/13/2024", "5/13/2024", 0, false, ""},    // no month 13
      {"@d6", "", "1-2-2024", "12", 6, false, ""},            // only the picture's separator
      {"@d6", "", "12/3", "12/3", 0, false, ""},              // every field must be given
      {"@d6", "", "12/3/45678", "12/3/4567", 1, true, DateNumber(4567, 3, 12)},
      {"@d6", "", "1/2/3/4", "1/2/34", 1, true, DateNumber(2034, 2, 1)},
      {"@d6", "", "", "", 0, true, "0"},
      {"@d12", "", "20240229x", "20240229", 1, true, DateNumber(2024, 2, 29)},
      {"@d3", "", "Feb 29, 2024", "Feb 29, 2024", 0, true, DateNumber(2024, 2, 29)},
      {"@d6", "", "Feb", "", 3, true, "0"},  // no names in @d6
      // Times.
      {"@t1", "", "13:05", "13:05", 0, true, std::to_string(MakeTime(13, 5, 0, 0))},
      {"@t1", "", "25:00", "25:00", 0, false, ""},
      {"@t3", "", "1:05PM", "1:05PM", 0, true, std::to_string(MakeTime(13, 5, 0, 0))},
      // Positional pictures: literals stay, each position takes its kind.
      {"@p###-##-####p", "", "123x456789", "123-45-6789", 1, true, "123456789"},
      {"@p###-##-####p", "123-45-6789", "9", "9  -  -    ", 0, true, "9"},
      {"@k^^-###k", "", "ab1x23", "AB-123", 1, true, "AB123"},
      {"@k__@k", "", "XY ", "xy ", 0, true, "xy "},
  };
  // A fresh editor per case; Load is called only when `loaded` is not empty, so the other cases
  // start with an empty text and nothing selected.
  for (const TypingCase& c : kCases) {
    SCOPED_TRACE(std::string(c.picture) + " typed \"" + c.typed + "\"");
    EntryEditor editor(c.picture);
    if (*c.loaded) editor.Load(c.loaded);
    EXPECT_EQ(editor.TypeText(c.typed), c.refused);
    EXPECT_EQ(editor.Text(), c.shown);
    const EntryCommit commit = editor.Commit();
    EXPECT_EQ(commit.accepted, c.accepted);
    // The value is compared only for accepted commits; a refused commit's value is not checked.
    if (c.accepted) {
      EXPECT_EQ(commit.value, c.value);
    }
  }
}

TEST(EntryEditor, ScientificValuesGoThroughThePicture) {
  EntryEditor editor("@e12.3");
  // The 'x' after the exponent is the one refused character.
  EXPECT_EQ(editor.TypeText("-1.5e3x"), 1);
  EXPECT_EQ(editor.Text(), "-1.5e3");
  const EntryCommit commit = editor.Commit();
  ASSERT_TRUE(commit.accepted);
  // Compared as a number, since the layout of Deformat's text follows the picture.
  EXPECT_DOUBLE_EQ(std::strtod(commit.value.c_str(), nullptr), -1500.0);
  // A second 'e' fails in the exponent digits.
  EXPECT_EQ(editor.TypeText("e"), 1);  // one exponent only
}

TEST(EntryEditor, LoadSelectsEverythingUntilTheCursorMoves) {
  EntryEditor editor("@s10");
  editor.Load("Acme      ");
  // Load drops the string's trailing blanks and selects the text.
  EXPECT_EQ(editor.Text(), "Acme");
  EXPECT_TRUE(editor.AllSelected());
  // End ends the selection, so the typing that follows appends instead of replacing.
  EXPECT_EQ(editor.Key(kEndKey), EntryKeyResult::kDone);
  EXPECT_EQ(editor.TypeText(" Ltd"), 0);
  EXPECT_EQ(editor.Text(), "Acme Ltd");
  EXPECT_EQ(editor.Key(kHomeKey), EntryKeyResult::kDone);
  // At Home, Delete removes the first character.
  EXPECT_EQ(editor.Key(kDeleteKey), EntryKeyResult::kDone);
  EXPECT_EQ(editor.Text(), "cme Ltd");
  EXPECT_EQ(editor.Key(kBackspaceKey), EntryKeyResult::kRefused);  // at the start
  EXPECT_EQ(editor.Key(kF1Key), EntryKeyResult::kNotEditing);
  editor.Load("Other");
  // Load selected the text again, so Backspace clears it all.
  EXPECT_EQ(editor.Key(kBackspaceKey), EntryKeyResult::kDone);  // clears the selection
  EXPECT_EQ(editor.Text(), "");
}

TEST(EntryEditor, CtrlASelectsEverythingSoTypingReplacesIt) {
  const struct {
    const char* picture;
    const char* loaded;
    const char* typed;
    const char* text;
  } cases[] = {
      {"@s10", "Acme", "Zed", "Zed"},
      {"@n5", "123", "7", "7"},
      {"@p##-##p", "12-34", "9", "9 -  "},
  };
  for (const auto& c : cases) {
    EntryEditor editor(c.picture);
    editor.Load(c.loaded);
    // End first drops the selection, so the test shows that Ctrl+A on its own restores it.
    EXPECT_EQ(editor.Key(kEndKey), EntryKeyResult::kDone);
    EXPECT_FALSE(editor.AllSelected());
    EXPECT_EQ(editor.Key(kCtrlKey | kAKey), EntryKeyResult::kDone);
    EXPECT_TRUE(editor.AllSelected()) << c.picture;
    EXPECT_EQ(editor.TypeText(c.typed), 0);
    EXPECT_EQ(editor.Text(), c.text) << c.picture;
  }
}

TEST(EntryEditor, DeletingMayNotLeaveAnImpossibleNumber) {
  EntryEditor editor("@n-8.2");  // four integer digits
  editor.TypeText("1234.56");
  EXPECT_EQ(editor.Text(), "1234.56");
  // Two Lefts put the cursor just after the point, so Backspace would remove it.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(editor.Key(kLeftKey), EntryKeyResult::kDone);
  // Removing the point would make 123456: six integer digits.
  EXPECT_EQ(editor.Key(kBackspaceKey), EntryKeyResult::kRefused);
  EXPECT_EQ(editor.Text(), "1234.56");
}

TEST(EntryEditor, PositionalEditingSkipsLiterals) {
  EntryEditor editor("@p(###) ###-####p");
  // Literals show from the start and the input positions are blank.
  EXPECT_EQ(editor.Text(), "(   )    -    ");
  EXPECT_EQ(editor.TypeText("5551234567"), 0);
  EXPECT_EQ(editor.Text(), "(555) 123-4567");
  // No input position is left after the last digit.
  EXPECT_EQ(editor.Type('8'), false);  // full
  EXPECT_EQ(editor.Key(kBackspaceKey), EntryKeyResult::kDone);
  EXPECT_EQ(editor.Key(kBackspaceKey), EntryKeyResult::kDone);
  // Each Backspace blanks an input position and moves the cursor onto it, so "89" fills them
  // again.
  EXPECT_EQ(editor.Text(), "(555) 123-45  ");
  EXPECT_EQ(editor.TypeText("89"), 0);
  EXPECT_EQ(editor.Key(kHomeKey), EntryKeyResult::kDone);
  // Typing overwrites the first input position; the other positions keep their digits.
  EXPECT_EQ(editor.Type('9'), true);
  EXPECT_EQ(editor.Text(), "(955) 123-4589");
  EXPECT_EQ(editor.Commit().value, "9551234589");
}

TEST(EntryEditor, AnInvalidPictureEditsPlainText) {
  // "@x12" does not compile to a valid picture, so the editor edits free text up to 255
  // characters.
  EntryEditor editor("@x12");
  EXPECT_EQ(editor.TypeText("anything at all"), 0);
  const EntryCommit commit = editor.Commit();
  EXPECT_TRUE(commit.accepted);
  EXPECT_EQ(commit.value, "anything at all");
}

TEST(EntryEditor, ControlCharactersAreRefused) {
  EntryEditor editor("@s10");
  // Newline is below 32 and 127 is DEL; both are refused as control characters.
  EXPECT_FALSE(editor.Type('\n'));
  EXPECT_FALSE(editor.Type(127));
  // Bytes above 127 pass in a string picture.
  EXPECT_TRUE(editor.Type(0xE9));  // Windows-1252 e acute
  EXPECT_EQ(editor.Text(), "\xE9");
}

}  // namespace
}  // namespace ordilan
