// The picture compiler: the common frame (family letter, blank-when-zero suffix, trailing text)
// and the string, pattern and key-in bodies. Numeric, scientific, date and time bodies live in
// their own files.
#include <cctype>

#include "runtime/picture.h"
#include "runtime/picture_internal.h"

namespace ordilan {
namespace picture_detail {
namespace {

// A string picture adds no elements of its own and keeps only its width; CompilePicture appends
// the end element. A zero return from ReadNumber or a width above kMaxStringWidth rejects the
// picture.
bool CompileStringBody(PictureCursor& cursor, CompiledPicture& picture) {
  int width = 0;
  if (cursor.ReadNumber(width, kMaxStringWidth) == 0 || width > kMaxStringWidth) return false;
  picture.storage_class = PictureClass::kString;
  picture.family = PictureFamily::kString;
  picture.display_width = static_cast<std::uint16_t>(width);
  return true;
}

// @P<body><letter>: '#' a digit always shown, '<' a digit whose leading zero is blank.
bool CompilePatternBody(PictureCursor& cursor, char letter, CompiledPicture& picture) {
  int width = 0;
  int digits = 0;
  for (;;) {
    if (cursor.AtEnd()) return false;  // no closing letter
    const char c = cursor.Peek();
    cursor.Skip();
    // The closing letter is compared exactly as typed, so a body opened with 'p' is not closed by
    // 'P'.
    if (c == letter) break;
    // Width counts literals as well as digits, so "###-##" is 6 positions holding 5 digits.
    if (++width > kMaxNumericWidth) return false;
    if (c == '#' || c == '<') {
      const std::uint8_t flags = kElementInput | (c == '<' ? kElementSuppressZero : 0);
      AddElement(picture, PictureElementKind::kDigit, flags, '0');
      ++digits;
    } else {
      AddElement(picture, PictureElementKind::kLiteral, 0, c);
    }
  }
  // A body made only of literals is rejected, which also guarantees that `last` is set before it
  // is used below.
  if (digits == 0) return false;
  bool first = true;
  PictureElement* last = nullptr;
  // Flags the first and the last digit element, skipping any literals between them.
  for (PictureElement& element : picture.elements) {
    if (element.kind != PictureElementKind::kDigit) continue;
    if (first) element.flags |= kElementFirstDigit;
    first = false;
    last = &element;
  }
  last->flags |= kElementLastDigit;
  picture.storage_class = PictureClass::kDecimal;
  picture.family = PictureFamily::kPattern;
  picture.display_width = static_cast<std::uint16_t>(width);
  // Both counts equal the digit count, since a pattern has no separators or decimals.
  picture.integer_digits = static_cast<std::uint16_t>(digits);
  picture.integer_positions = static_cast<std::uint16_t>(digits);
  return true;
}

// @K<body><letter>: typed positions and literals; '\' makes the next character a literal.
bool CompileKeyInBody(PictureCursor& cursor, char letter, CompiledPicture& picture) {
  // This leading break has no position; it only marks the start of the first field.
  AddElement(picture, PictureElementKind::kFieldBreak, kElementNoPosition | kElementFieldStart,
             ' ');
  int width = 0;
  bool in_digit_run = false;
  for (;;) {
    if (cursor.AtEnd()) return false;  // no closing letter
    char c = cursor.Peek();
    cursor.Skip();
    if (c == letter) break;
    // A backslash and the character it escapes count as one position together.
    if (++width > kMaxStringWidth) return false;
    const bool digit = c == '#' || c == '<';
    // A '#' or '<' after any other character starts a new field. This is worked out before the
    // backslash test, so an escaped character also ends a digit run.
    const std::uint8_t run_start = digit && !in_digit_run ? kElementFieldStart : 0;
    in_digit_run = digit;
    if (c == '\\') {
      if (cursor.AtEnd()) return false;
      c = cursor.Peek();
      cursor.Skip();
      AddElement(picture, PictureElementKind::kLiteral, 0, c);
      continue;
    }
    switch (c) {
      case '|':
        // Unlike the opening break, '|' has a position and shows a blank, so "@k###|##k" is 6
        // characters wide.
        AddElement(picture, PictureElementKind::kFieldBreak, kElementFieldStart, ' ');
        break;
      case '#':
        AddElement(picture, PictureElementKind::kDigit, kElementInput | run_start, '0');
        break;
      case '<':
        AddElement(picture, PictureElementKind::kDigit,
                   kElementInput | kElementSuppressZero | run_start, '0');
        break;
      case '@':
        AddElement(picture, PictureElementKind::kLetterOrBlank, kElementInput, ' ');
        break;
      case '^':
        AddElement(picture, PictureElementKind::kUpperLetter, kElementInput, ' ');
        break;
      case '_':
        AddElement(picture, PictureElementKind::kLowerLetter, kElementInput, ' ');
        break;
      case '?':
        AddElement(picture, PictureElementKind::kAnyChar, kElementInput, ' ');
        break;
      default:
        AddElement(picture, PictureElementKind::kLiteral, 0, c);
        break;
    }
  }
  picture.storage_class = PictureClass::kString;
  picture.family = PictureFamily::kKeyIn;
  picture.display_width = static_cast<std::uint16_t>(width);
  return true;
}

bool CompileBody(PictureCursor& cursor, CompiledPicture& picture) {
  const char letter = cursor.Peek();
  cursor.Skip();
  // The family letter is matched in either case, but pattern and key-in bodies get it as typed to
  // find their closing letter.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'N':
      return CompileNumericBody(cursor, picture);
    case 'E':
      return CompileScientificBody(cursor, picture);
    case 'S':
      return CompileStringBody(cursor, picture);
    case 'D':
      return CompileDateBody(cursor, picture);
    case 'T':
      return CompileTimeBody(cursor, picture);
    case 'P':
      return CompilePatternBody(cursor, letter, picture);
    case 'K':
      return CompileKeyInBody(cursor, letter, picture);
    default:
      return false;
  }
}

}  // namespace
}  // namespace picture_detail

int CompilePicture(std::string_view text, CompiledPicture& picture) {
  using namespace picture_detail;
  // Resetting first keeps nothing of a previous compile in the elements or flags.
  picture = CompiledPicture{};
  PictureCursor cursor(text);
  // The leading '@' is optional.
  cursor.Take('@');
  bool valid = CompileBody(cursor, picture);
  if (valid) {
    // String, pattern and key-in bodies set no fill, so they always carry kPictureNoFill.
    if (picture.fill == 0) picture.flags |= kPictureNoFill;
    while (cursor.Take(' ')) {
    }
    if (cursor.TakeIgnoringCase('B')) picture.flags |= kPictureBlankWhenZero;
    // Pictures kept in fixed-length fields arrive with trailing blanks.
    while (cursor.Take(' ')) {
    }
    // Any other text left after the body, as in "@s10x", makes the picture invalid.
    valid = cursor.AtEnd();
  }
  // An invalid picture is reset so that no partly built elements or widths survive.
  if (!valid) picture = CompiledPicture{};
  // Appended in both cases, so the element list of an invalid picture holds exactly this kEnd
  // element.
  AddElement(picture, PictureElementKind::kEnd, kElementNoPosition, '\0');
  return valid ? 1 : 0;
}

}  // namespace ordilan
