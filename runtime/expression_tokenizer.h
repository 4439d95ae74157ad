#pragma once
// The expression tokenizer: cuts expression text into tokens one at a time, skipping blanks and
// tabs. A tokenizer belongs to one parse; it keeps no state beyond its own position.
//
//   class 7 name       a letter, '_' or '?', then letters, digits, '_' and ':' (so DAT:COMPANY is
//                      one name), and one trailing '#', '$' or '"'
//   class 4 constant   a number (digits, an optional '.' and fraction digits, an optional E or e
//                      with optional sign and exponent digits; ".5" is accepted as well), or a
//                      text between single quotes in which '' stands for one quote
//   class 1 operator   + - * / ~ < > = & , : % ^ with its operator code
//   class 2/3          ( )
//   class 5/6          [ ]
//   class 9 picture    '@' and the picture text (PictureEnd below)
//   class 8 end        the end of the text, or anything that is not a token (then `error` is set)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/expression_node.h"

namespace ordilan {

enum class TokenClass : std::uint8_t {
  kOperator = 1,
  kOpenParen = 2,
  kCloseParen = 3,
  kConstant = 4,
  kOpenBracket = 5,
  kCloseBracket = 6,
  kName = 7,
  kEnd = 8,
  kPicture = 9,
};

struct ExprToken {
  TokenClass token_class = TokenClass::kEnd;
  ExprOp op = ExprOp::kNone;  // for class 1
  // Name: as written. Number: its digits as written. String: the value (quotes undone).
  // Picture: the picture text with its '@'.
  std::string text;
  bool is_string = false;    // a constant written between quotes
  bool error = false;        // class 8 for a reason other than the end of the text
  std::size_t position = 0;  // offset of the token's first character
};

class ExprTokenizer {
 public:
  explicit ExprTokenizer(std::string_view text) : text_(text) {}

  ExprToken Next();
  std::size_t position() const { return position_; }
  void set_position(std::size_t position) { position_ = position; }

 private:
  ExprToken Name();
  ExprToken Number();
  ExprToken QuotedText();
  ExprToken Picture();

  std::string_view text_;
  std::size_t position_ = 0;
};

// Where the picture constant starting with '@' at `start` ends (one past its last character), or
// npos when it cannot end (a @P or @K picture without its closing letter, an open ~ text). A
// picture runs to the next blank, ',' or ')' outside parentheses; @P and @K pictures run to their
// closing letter; a ~currency~ text of a @N picture is taken whole; a trailing B belongs to it.
std::size_t PictureEnd(std::string_view text, std::size_t start);

}  // namespace ordilan
