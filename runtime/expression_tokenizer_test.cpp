/*
 * Checks the expression tokenizer by calling Next on short texts and comparing each token's class,
 * text and error flag with the offset the tokenizer is left at. The first test reads one token per
 * case and compares the unread remainder. The second reads every operator and bracket in a row,
 * then the end twice. The third reads each bad text until an end token and expects that token to
 * carry the error flag.
 */
#include "runtime/expression_tokenizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ordilan {
namespace {

// The text still unread after the first token is found through position(), so rest checks where
// the token stops as well as what it holds.
struct TokenCase {
  const char* text;
  TokenClass token_class;
  const char* token_text;  // name, number, string value or picture
  const char* rest;        // what follows the first token
};

TEST(ExprTokenizer, FirstTokenOfEachClass) {
  // Cases at the edges: in "A##" only one trailing '#' joins the name; in "7E+x" an E with a sign
  // but no exponent digits is left out, so the number is "7"; "12:3" stops at ':' because only
  // names take it; a ~ text of a @n picture is taken whole, with its blank and comma.
  const TokenCase cases[] = {
      {"DAT:COMPANY >= 'M'", TokenClass::kName, "DAT:COMPANY", " >= 'M'"},
      {"_x9", TokenClass::kName, "_x9", ""},
      {"?Field + 1", TokenClass::kName, "?Field", " + 1"},
      {"Total$+1", TokenClass::kName, "Total$", "+1"},
      {"Count#", TokenClass::kName, "Count#", ""},
      {"A\"B", TokenClass::kName, "A\"", "B"},
      {"A##", TokenClass::kName, "A#", "#"},
      {"  \t12.50*2", TokenClass::kConstant, "12.50", "*2"},
      {"1E5x", TokenClass::kConstant, "1E5", "x"},
      {"2.5e-3)", TokenClass::kConstant, "2.5e-3", ")"},
      {"7E+x", TokenClass::kConstant, "7", "E+x"},
      {".5", TokenClass::kConstant, ".5", ""},
      {"3.", TokenClass::kConstant, "3.", ""},
      {"12:3", TokenClass::kConstant, "12", ":3"},
      {"'It''s'", TokenClass::kConstant, "It's", ""},
      {"''", TokenClass::kConstant, "", ""},
      {"'a b',", TokenClass::kConstant, "a b", ","},
      {"@n9.2,x", TokenClass::kPicture, "@n9.2", ",x"},
      {"@n-12.2)", TokenClass::kPicture, "@n-12.2", ")"},
      {"@N(9.2) y", TokenClass::kPicture, "@N(9.2)", " y"},
      {"@n9.2~ EUR, ~ z", TokenClass::kPicture, "@n9.2~ EUR, ~", " z"},
      {"@n~a~~b~9 z", TokenClass::kPicture, "@n~a~~b~9", " z"},
      {"@P(###) ###-####P,1", TokenClass::kPicture, "@P(###) ###-####P", ",1"},
      {"@p<#:##pB)", TokenClass::kPicture, "@p<#:##pB", ")"},
      {"@K###|##K x", TokenClass::kPicture, "@K###|##K", " x"},
      {"@d6.", TokenClass::kPicture, "@d6.", ""},
      {"@n9.2B)", TokenClass::kPicture, "@n9.2B", ")"},
      {"@", TokenClass::kPicture, "@", ""},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    ExprTokenizer tokenizer(c.text);
    const ExprToken token = tokenizer.Next();
    EXPECT_EQ(token.token_class, c.token_class);
    EXPECT_FALSE(token.error);
    EXPECT_EQ(token.text, c.token_text);
    EXPECT_EQ(std::string_view(c.text).substr(tokenizer.position()), c.rest);
  }
}

TEST(ExprTokenizer, OperatorsAndBrackets) {
  ExprTokenizer tokenizer("+-*/~<>=&,:%^()[]");
  const ExprOp ops[] = {ExprOp::kAdd,
                        ExprOp::kSubtract,
                        ExprOp::kMultiply,
                        ExprOp::kDivide,
                        ExprOp::kNot,
                        ExprOp::kLess,
                        ExprOp::kGreater,
                        ExprOp::kEqual,
                        ExprOp::kConcatenate,
                        ExprOp::kArgumentSeparator,
                        ExprOp::kSliceSeparator,
                        ExprOp::kModulus,
                        ExprOp::kPower};
  for (ExprOp op : ops) {
    const ExprToken token = tokenizer.Next();
    EXPECT_EQ(token.token_class, TokenClass::kOperator);
    EXPECT_EQ(token.op, op);
  }
  const TokenClass brackets[] = {TokenClass::kOpenParen,   TokenClass::kCloseParen,
                                 TokenClass::kOpenBracket, TokenClass::kCloseBracket,
                                 TokenClass::kEnd,         TokenClass::kEnd};
  // The two end entries show that Next keeps returning the end class once the text is used up.
  for (TokenClass expected : brackets) EXPECT_EQ(tokenizer.Next().token_class, expected);
}

TEST(ExprTokenizer, BadInputEndsWithAnError) {
  const char* cases[] = {"'open", "'it''s", "$", "1 ; 2", "@P###", "@n~EUR 9", "\x01", "{"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    ExprTokenizer tokenizer(text);
    ExprToken token = tokenizer.Next();
    // Up to ten more tokens are read so that texts with good tokens before the bad part, as "1 ;
    // 2" yielding 1 first, reach their end token; the bound keeps the loop finite.
    for (int i = 0; i < 10 && token.token_class != TokenClass::kEnd; ++i) token = tokenizer.Next();
    EXPECT_EQ(token.token_class, TokenClass::kEnd);
    EXPECT_TRUE(token.error);  // the first thing that is no token ends the text with an error
  }
}

}  // namespace
}  // namespace ordilan
