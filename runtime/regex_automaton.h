#pragma once
// Extended regular expressions (POSIX ERE, with the GNU escapes \w \W \s \S \b \B \< \>) matched
// by an automaton: the pattern is compiled to a small program of character sets, splits and
// assertions, and a search runs every live state of it side by side over the text, one character
// at a time. Time is linear in the text times the program, whatever the pattern or the text: no
// backtracking, so no input can freeze a filter. Only whether there is a match is answered.
// One thread at a time per automaton (Search keeps a scratch list).
//
// Bytes are characters (the runtime's text is single-byte); case folding is ASCII. {} bounds and
// back-references are not part of the language (they are what makes matching expensive).
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ordilan {

class RegexAutomaton {
 public:
  // False, leaving nothing compiled, when `pattern` is not a well-formed expression.
  bool Compile(std::string_view pattern, bool no_case);
  // True when the compiled pattern matches somewhere in `text`.
  bool Search(std::string_view text) const;

 private:
  enum class Op : std::uint8_t {
    kSet,        // one character out of sets_[arg]
    kSplit,      // continue at next and at arg
    kJump,       // continue at arg
    kLineStart,  // ^
    kLineEnd,    // $
    kWordEdge,   // \b
    kNotWordEdge,
    kWordStart,  // \<
    kWordEnd,    // \>
    kMatch,
  };
  struct Instruction {
    Op op;
    int arg = 0;
  };
  class Parser;

  // Follows splits, jumps and assertions from `pc` at text position `at`, adding the states
  // reached to `list`; true when the match state is among them.
  bool Add(std::vector<int>& list, std::vector<std::uint32_t>& mark, std::uint32_t generation,
           int pc, std::string_view text, std::size_t at) const;

  std::vector<Instruction> program_;
  std::vector<std::bitset<256>> sets_;
  mutable std::vector<int> pending_;  // Add's work list, kept to spare an allocation per step
};

}  // namespace ordilan
