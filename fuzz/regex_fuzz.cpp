// Compiles arbitrary bytes as a MATCH regular expression and searches a text with it: a pattern
// that is not well formed must be refused, never crash, and every search is one pass over the
// text. The input is the pattern, a zero byte, then the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/regex_automaton.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  if (pattern.size() > 256) return 0;  // MATCH refuses longer patterns before compiling
  for (const bool no_case : {false, true}) {
    ordilan::RegexAutomaton automaton;
    if (automaton.Compile(pattern, no_case)) automaton.Search(text);
  }
  return 0;
}
