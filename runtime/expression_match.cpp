/*
 * Implements the non-trivial modes of MATCH. WildcardMatch walks the text and the pattern together
 * and remembers only the last star to fall back to. Soundex codes the first run of letters into
 * four characters. RegexMatcher keeps one compiled automaton and compiles again only when the
 * pattern or the case flag changes; patterns that PatternIsSafe rejects are never compiled.
 */
#include "runtime/expression_match.h"

#include "runtime/regex_automaton.h"

namespace ordilan {

bool WildcardMatch(std::string_view text, std::string_view pattern) {
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t star = std::string_view::npos;  // pattern position after the last '*'
  std::size_t star_text = 0;                  // text position that '*' is tried up to
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      star_text = t;
    } else if (star != std::string_view::npos) {
      p = star;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string Soundex(std::string_view text) {
  auto letter_code = [](char c) -> char {
    switch (c) {
      case 'B':
      case 'F':
      case 'P':
      case 'V':
        return '1';
      case 'C':
      case 'G':
      case 'J':
      case 'K':
      case 'Q':
      case 'S':
      case 'X':
      case 'Z':
        return '2';
      case 'D':
      case 'T':
        return '3';
      case 'L':
        return '4';
      case 'M':
      case 'N':
        return '5';
      case 'R':
        return '6';
      case 'H':
      case 'W':
        return '-';  // does not separate letters of the same code
      default:
        return '0';  // vowels separate
    }
  };
  auto upper = [](char c) -> char {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  };
  auto is_letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  std::size_t i = 0;
  while (i < text.size() && !is_letter(upper(text[i]))) ++i;
  if (i == text.size()) return {};
  std::string code(1, upper(text[i]));
  // The first letter's own code seeds `last`, so a following letter with the same code is not
  // written: in Pfister, P and f are both 1, which gives P236.
  char last = letter_code(code[0]);
  for (++i; i < text.size() && code.size() < 4; ++i) {
    const char c = upper(text[i]);
    // Coding stops at the first non-letter, so only the first word counts.
    if (!is_letter(c)) break;
    const char digit = letter_code(c);
    // H and W leave `last` unchanged, so letters of the same code on either side of them are coded
    // once.
    if (digit == '-') continue;
    if (digit != '0' && digit != last) code.push_back(digit);
    last = digit;
  }
  code.resize(4, '0');
  return code;
}

struct RegexMatcher::Compiled {
  std::string pattern;
  bool no_case = false;
  bool usable = false;
  RegexAutomaton automaton;
};

RegexMatcher::RegexMatcher() = default;
RegexMatcher::~RegexMatcher() = default;

namespace {

// Rejects a pattern over kMaxPatternLength, one containing a zero byte, any '{', and a backslash
// followed by 1-9. The character after a backslash is skipped, so '\{' passes.
bool PatternIsSafe(std::string_view pattern) {
  if (pattern.size() > RegexMatcher::kMaxPatternLength) return false;
  if (pattern.find('\0') != std::string_view::npos) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') return false;
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      if (pattern[i + 1] >= '1' && pattern[i + 1] <= '9') return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

bool RegexMatcher::Matches(std::string_view text, std::string_view pattern, bool no_case) {
  // A pattern that failed the check or the compile is cached with usable false, so asking again
  // with the same pattern recompiles nothing.
  if (!compiled_ || compiled_->pattern != pattern || compiled_->no_case != no_case) {
    auto compiled = std::make_unique<Compiled>();
    compiled->pattern = std::string(pattern);
    compiled->no_case = no_case;
    compiled->usable = PatternIsSafe(pattern) && compiled->automaton.Compile(pattern, no_case);
    compiled_ = std::move(compiled);
  }
  if (!compiled_->usable) return false;
  // A text with a zero byte is matched up to it, as a C string would be.
  return compiled_->automaton.Search(text.substr(0, text.find('\0')));
}

}  // namespace ordilan
