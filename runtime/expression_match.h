#pragma once
// MATCH's matching modes: wildcards, extended regular expressions, Soundex codes.
#include <memory>
#include <string>
#include <string_view>

namespace ordilan {

// * matches any run of characters, ? any one character. Linear in practice: a failed * only ever
// retries from the last star, so no input makes it exponential.
bool WildcardMatch(std::string_view text, std::string_view pattern);

// The four-character Soundex code of the first word of letters ("Robert" and "Rupert": R163); empty
// when the text has no letter.
std::string Soundex(std::string_view text);

// A compiled extended regular expression, kept while the same pattern comes again (a filter asks
// the same question for every record). Matching runs an automaton (regex_automaton.h): linear in
// the text, so no filter can freeze the program; bounds and back-references are refused.
class RegexMatcher {
 public:
  RegexMatcher();
  ~RegexMatcher();
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;

  // True when `pattern` matches somewhere in `text`. A pattern that does not compile, is longer
  // than kMaxPatternLength, or has a back-reference or a {} bound, matches nothing.
  bool Matches(std::string_view text, std::string_view pattern, bool no_case);

  static constexpr std::size_t kMaxPatternLength = 256;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace ordilan
