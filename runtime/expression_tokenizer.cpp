/*
 * Splits expression text into tokens on demand. Next skips blanks and tabs, then chooses by the
 * first character among names, numbers, quoted texts, pictures, brackets and one-character
 * operators, moving position_ past what it read. Two-character relations are not formed here: each
 * operator character is its own token, paired later by the parser. Errors are flagged on the token
 * rather than thrown; unclosed texts and pictures move position_ to the end of the text.
 */
#include "runtime/expression_tokenizer.h"

namespace ordilan {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// '?' may start a name but not continue it, while ':' continues one, so x:y is one name token and
// 1:2 is number, separator, number.
bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_' || c == '?'; }
bool IsNamePart(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == ':'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

ExprOp SingleCharOperator(char c) {
  switch (c) {
    case '+':
      return ExprOp::kAdd;
    case '-':
      return ExprOp::kSubtract;
    case '*':
      return ExprOp::kMultiply;
    case '/':
      return ExprOp::kDivide;
    case '~':
      return ExprOp::kNot;
    case '<':
      return ExprOp::kLess;
    case '>':
      return ExprOp::kGreater;
    case '=':
      return ExprOp::kEqual;
    case '&':
      return ExprOp::kConcatenate;
    case ',':
      return ExprOp::kArgumentSeparator;
    case ':':
      return ExprOp::kSliceSeparator;
    case '%':
      return ExprOp::kModulus;
    case '^':
      return ExprOp::kPower;
    default:
      return ExprOp::kNone;
  }
}

// The end of a ~text~ that opens at `tilde`, or npos. Inside, ~~ stands for one tilde.
std::size_t TildeTextEnd(std::string_view text, std::size_t tilde) {
  // Doubled tildes are skipped in pairs, so in ~a~~b~ the search ends just past the last tilde.
  std::size_t i = tilde + 1;
  while (i < text.size()) {
    if (text[i] == '~') {
      if (i + 1 < text.size() && text[i + 1] == '~') {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return std::string_view::npos;
}

}  // namespace

// Returns the offset just past the picture, or npos when an opening delimiter is never closed. A
// lone '@' at the end gives start + 1.
std::size_t PictureEnd(std::string_view text, std::size_t start) {
  std::size_t i = start + 1;  // past '@'
  if (i >= text.size()) return i;
  const char family = text[i];
  if (family == 'P' || family == 'p' || family == 'K' || family == 'k') {
    // The close must be the same letter in the same case; an optional B may follow it.
    const std::size_t close = text.find(family, i + 1);
    if (close == std::string_view::npos) return close;
    i = close + 1;
    if (i < text.size() && (text[i] == 'B' || text[i] == 'b')) ++i;
    return i;
  }
  const bool numeric = family == 'N' || family == 'n';
  int depth = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (numeric && c == '~') {
      i = TildeTextEnd(text, i);
      if (i == std::string_view::npos) return i;
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // An unmatched ')' ends the picture, so in FORMAT(x, @n9.2) the picture stops before the
      // call's closing parenthesis.
      if (depth == 0) break;
      --depth;
    } else if (depth == 0 && (IsBlank(c) || c == ',')) {
      break;
    }
    ++i;
  }
  return i;
}

ExprToken ExprTokenizer::Next() {
  while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
  ExprToken token;
  token.position = position_;
  // At the end the token keeps its default class and the position of the end.
  if (position_ >= text_.size()) return token;
  const char c = text_[position_];
  if (IsNameStart(c)) return Name();
  // '.5' starts a number, but a lone '.' falls to the operator switch and becomes an error token.
  if (IsDigit(c) || (c == '.' && position_ + 1 < text_.size() && IsDigit(text_[position_ + 1]))) {
    return Number();
  }
  if (c == '\'') return QuotedText();
  if (c == '@') return Picture();
  switch (c) {
    case '(':
      token.token_class = TokenClass::kOpenParen;
      break;
    case ')':
      token.token_class = TokenClass::kCloseParen;
      break;
    case '[':
      token.token_class = TokenClass::kOpenBracket;
      break;
    case ']':
      token.token_class = TokenClass::kCloseBracket;
      break;
    default:
      token.op = SingleCharOperator(c);
      if (token.op == ExprOp::kNone) {
        // position_ is not advanced, so the error token would recur; the parser stops at it.
        token.error = true;
        return token;
      }
      token.token_class = TokenClass::kOperator;
  }
  ++position_;
  return token;
}

ExprToken ExprTokenizer::Name() {
  ExprToken token;
  token.position = position_;
  token.token_class = TokenClass::kName;
  std::size_t end = position_ + 1;
  while (end < text_.size() && IsNamePart(text_[end])) ++end;
  // At most one trailing #, $ or " is taken into the name.
  if (end < text_.size() && (text_[end] == '#' || text_[end] == '$' || text_[end] == '"')) ++end;
  token.text = std::string(text_.substr(position_, end - position_));
  position_ = end;
  return token;
}

ExprToken ExprTokenizer::Number() {
  ExprToken token;
  token.position = position_;
  token.token_class = TokenClass::kConstant;
  std::size_t end = position_;
  while (end < text_.size() && IsDigit(text_[end])) ++end;
  if (end < text_.size() && text_[end] == '.') {
    ++end;
    while (end < text_.size() && IsDigit(text_[end])) ++end;
  }
  // The exponent is taken only when digits follow, so in '2E' the number is just 2 and E starts a
  // name.
  if (end < text_.size() && (text_[end] == 'E' || text_[end] == 'e')) {
    std::size_t exponent = end + 1;
    if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    if (exponent < text_.size() && IsDigit(text_[exponent])) {
      end = exponent;
      while (end < text_.size() && IsDigit(text_[end])) ++end;
    }
  }
  token.text = std::string(text_.substr(position_, end - position_));
  position_ = end;
  return token;
}

ExprToken ExprTokenizer::QuotedText() {
  ExprToken token;
  token.position = position_;
  std::size_t i = position_ + 1;
  while (i < text_.size()) {
    if (text_[i] == '\'') {
      // A doubled quote inside the text stands for one quote.
      if (i + 1 < text_.size() && text_[i + 1] == '\'') {
        token.text.push_back('\'');
        i += 2;
        continue;
      }
      token.token_class = TokenClass::kConstant;
      token.is_string = true;
      position_ = i + 1;
      return token;
    }
    token.text.push_back(text_[i]);
    ++i;
  }
  // No closing quote: the expression ends here with an error.
  token.text.clear();
  token.error = true;
  position_ = text_.size();
  return token;
}

ExprToken ExprTokenizer::Picture() {
  ExprToken token;
  token.position = position_;
  const std::size_t end = PictureEnd(text_, position_);
  if (end == std::string_view::npos) {
    token.error = true;
    position_ = text_.size();
    return token;
  }
  token.token_class = TokenClass::kPicture;
  token.text = std::string(text_.substr(position_, end - position_));
  position_ = end;
  return token;
}

}  // namespace ordilan
