/*
 * Decides whether an extended regular expression matches anywhere in a text, in two stages. Parser
 * turns the pattern into a tree of Nodes by recursive descent, and Compile walks that tree to emit
 * Instructions into program_, storing each character set in sets_ and back-patching jump targets.
 * Search then runs every live instruction at once over the text. Add follows splits, jumps and
 * assertions at each position, and per-instruction generation marks let each instruction be taken
 * at most once per position. Compile clears and replaces program_ and sets_. Search reuses
 * pending_ as scratch.
 */
#include "runtime/regex_automaton.h"

#include <cstring>
#include <memory>
#include <string>

namespace ordilan {
namespace {

using Set = std::bitset<256>;

// Only ASCII letters, digits and underscore count; bytes of 128 and above are never word
// characters.
bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The ASCII members of a [:name:] class; false for an unknown name.
bool ClassMembers(std::string_view name, Set* set) {
  // (c | 32) maps 'A'..'Z' onto 'a'..'z', so one range test covers both cases.
  static const struct {
    const char* name;
    int (*test)(int);
  } kClasses[] = {{"alpha", [](int c) { return (c | 32) >= 'a' && (c | 32) <= 'z' ? 1 : 0; }},
                  {"digit", [](int c) { return c >= '0' && c <= '9' ? 1 : 0; }},
                  {"alnum", [](int c) { return IsWordChar(c) && c != '_' ? 1 : 0; }},
                  {"upper", [](int c) { return c >= 'A' && c <= 'Z' ? 1 : 0; }},
                  {"lower", [](int c) { return c >= 'a' && c <= 'z' ? 1 : 0; }},
                  {"space", [](int c) { return c == ' ' || (c >= 9 && c <= 13) ? 1 : 0; }},
                  {"blank", [](int c) { return c == ' ' || c == '\t' ? 1 : 0; }},
                  {"punct", [](int c) { return c > 32 && c < 127 && !IsWordChar(c) ? 1 : 0; }},
                  {"print", [](int c) { return c >= 32 && c < 127 ? 1 : 0; }},
                  {"graph", [](int c) { return c > 32 && c < 127 ? 1 : 0; }},
                  {"cntrl", [](int c) { return c < 32 || c == 127 ? 1 : 0; }},
                  {"xdigit", [](int c) {
                     return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'f') ? 1 : 0;
                   }}};
  // Only codes 0 to 127 are tested, so no byte above 127 joins a named class. Members are added to
  // what the set already holds, which lets one bracket combine several classes.
  for (const auto& entry : kClasses) {
    if (name != entry.name) continue;
    for (int c = 0; c < 128; ++c) {
      if (entry.test(c) != 0) set->set(static_cast<std::size_t>(c));
    }
    return true;
  }
  return false;
}

// The syntax tree of an expression.
struct Node {
  // kEmpty compiles to no instruction, so it matches the empty string; Fail also returns it.
  enum class Kind { kSet, kAssert, kConcat, kAlternate, kStar, kPlus, kOptional, kEmpty };
  Kind kind;
  Set set;
  int assertion = 0;  // an Op value, for kAssert
  std::vector<std::unique_ptr<Node>> children;
};

}  // namespace

// Recursive descent over ERE: alternation of branches of pieces of atoms.
class RegexAutomaton::Parser {
 public:
  Parser(std::string_view pattern, bool no_case) : pattern_(pattern), no_case_(no_case) {}

  // Null unless every step succeeded and the whole pattern was consumed.
  std::unique_ptr<Node> Parse() {
    auto tree = Alternation();
    return ok_ && at_ == pattern_.size() ? std::move(tree) : nullptr;
  }

 private:
  static std::unique_ptr<Node> Make(Node::Kind kind) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    return node;
  }
  // Once ok_ is cleared, every loop stops at its next test, so a failure unwinds the descent
  // without further parsing.
  bool More() const { return ok_ && at_ < pattern_.size(); }
  char Peek() const { return pattern_[at_]; }
  // The returned node only lets callers keep building; Parse discards the whole tree when ok_ is
  // false.
  std::unique_ptr<Node> Fail() {
    ok_ = false;
    return Make(Node::Kind::kEmpty);
  }

  // A single branch is returned without an alternation node. "a||b" gives an empty middle branch,
  // which matches the empty string.
  std::unique_ptr<Node> Alternation() {
    auto first = Branch();
    if (!More() || Peek() != '|') return first;
    auto alternate = Make(Node::Kind::kAlternate);
    alternate->children.push_back(std::move(first));
    while (More() && Peek() == '|') {
      ++at_;
      alternate->children.push_back(Branch());
    }
    return alternate;
  }

  std::unique_ptr<Node> Branch() {
    auto concat = Make(Node::Kind::kConcat);
    // A ')' ends the branch only inside a group, so the enclosing Atom can consume it; at depth 0
    // it reaches Atom as a literal, as in "a)".
    while (More() && Peek() != '|' && (Peek() != ')' || depth_ == 0)) {
      concat->children.push_back(Piece());
    }
    return concat;
  }

  std::unique_ptr<Node> Piece() {
    // A repetition operator with nothing before it fails, as in "*a", "a|*" or "(*". Operators may
    // stack afterwards: "a*+" becomes kPlus over kStar.
    if (Peek() == '*' || Peek() == '+' || Peek() == '?') return Fail();  // nothing to repeat
    auto atom = Atom();
    while (More() && (Peek() == '*' || Peek() == '+' || Peek() == '?')) {
      const char op = pattern_[at_++];
      auto repeat = Make(op == '*'   ? Node::Kind::kStar
                         : op == '+' ? Node::Kind::kPlus
                                     : Node::Kind::kOptional);
      repeat->children.push_back(std::move(atom));
      atom = std::move(repeat);
    }
    return atom;
  }

  std::unique_ptr<Node> Char(unsigned char c) {
    auto node = Make(Node::Kind::kSet);
    node->set.set(c);
    if (no_case_) Fold(&node->set);
    return node;
  }
  // c - 32 is the uppercase partner of c, so if either case is present, both are set.
  static void Fold(Set* set) {
    for (int c = 'a'; c <= 'z'; ++c) {
      if (set->test(c) || set->test(c - 32)) {
        set->set(static_cast<std::size_t>(c));
        set->set(static_cast<std::size_t>(c - 32));
      }
    }
  }
  std::unique_ptr<Node> Assertion(Op op) {
    auto node = Make(Node::Kind::kAssert);
    node->assertion = static_cast<int>(op);
    return node;
  }

  // Callers reach Atom only when More() is true, so at_ is in range here.
  std::unique_ptr<Node> Atom() {
    const char c = pattern_[at_++];
    switch (c) {
      case '(': {
        ++depth_;
        auto inner = Alternation();
        --depth_;
        // An unclosed group such as "(" or "(a" fails here.
        if (!More() || Peek() != ')') return Fail();
        ++at_;
        return inner;
      }
      case ')':
        // Outside any group a closing parenthesis is an ordinary character, as in POSIX ERE.
        if (depth_ == 0) return Char(static_cast<unsigned char>(c));
        return Fail();
      case '.': {
        auto any = Make(Node::Kind::kSet);
        any.get()->set.set();
        // '.' matches every byte except 0, newline included.
        any->set.reset(0);
        return any;
      }
      case '^':
        return Assertion(Op::kLineStart);
      case '$':
        return Assertion(Op::kLineEnd);
      case '[':
        return Bracket();
      case '\\':
        return Escape();
      default:
        return Char(static_cast<unsigned char>(c));
    }
  }

  // A trailing backslash fails. An escape not listed below stands for its character, so "\\." is a
  // literal dot.
  std::unique_ptr<Node> Escape() {
    if (!More()) return Fail();
    const char c = pattern_[at_++];
    auto words = [&](bool negate) {
      auto node = Make(Node::Kind::kSet);
      for (int k = 0; k < 256; ++k) {
        if (IsWordChar(static_cast<unsigned char>(k)) != negate) {
          node->set.set(static_cast<std::size_t>(k));
        }
      }
      return node;
    };
    switch (c) {
      case 'w':
        return words(false);
      case 'W':
        return words(true);
      case 's':
      case 'S': {
        auto node = Make(Node::Kind::kSet);
        ClassMembers("space", &node->set);
        // flip covers all 256 bytes, so \S includes bytes above 127, as \W does.
        if (c == 'S') node->set.flip();
        return node;
      }
      case 'b':
        return Assertion(Op::kWordEdge);
      case 'B':
        return Assertion(Op::kNotWordEdge);
      case '<':
        return Assertion(Op::kWordStart);
      case '>':
        return Assertion(Op::kWordEnd);
      case '`':
        // \` and \' compile to the same tests as ^ and $: the very start and end of the text.
        return Assertion(Op::kLineStart);
      case '\'':
        return Assertion(Op::kLineEnd);
      default:
        return Char(static_cast<unsigned char>(c));
    }
  }

  // A ']' first in the bracket (after any '^') is literal, as in "[]x]". A '-' just before ']' is
  // literal, as in "[a-]". Backslash has no special meaning inside a bracket.
  std::unique_ptr<Node> Bracket() {
    auto node = Make(Node::Kind::kSet);
    bool negate = false;
    if (More() && Peek() == '^') {
      negate = true;
      ++at_;
    }
    bool first = true;
    for (;;) {
      if (!More()) return Fail();
      unsigned char low = static_cast<unsigned char>(pattern_[at_]);
      if (low == ']' && !first) {
        ++at_;
        break;
      }
      first = false;
      if (low == '[' && at_ + 1 < pattern_.size() &&
          (pattern_[at_ + 1] == ':' || pattern_[at_ + 1] == '=' || pattern_[at_ + 1] == '.')) {
        const char kind = pattern_[at_ + 1];
        // Looks for ":]", "=]" or ".]" to match the opening kind; at_ then moves past that closing
        // pair.
        const std::size_t close = pattern_.find(std::string{kind, ']'}, at_ + 2);
        if (close == std::string_view::npos) return Fail();
        const std::string_view name = pattern_.substr(at_ + 2, close - at_ - 2);
        at_ = close + 2;
        if (kind == ':') {
          if (!ClassMembers(name, &node->set)) return Fail();
          // A class ends the item, so it cannot be a range endpoint.
          continue;
        }
        if (name.size() != 1) return Fail();  // collating elements are single characters
        low = static_cast<unsigned char>(name[0]);
      } else {
        ++at_;
      }
      unsigned char high = low;
      if (at_ + 1 < pattern_.size() && pattern_[at_] == '-' && pattern_[at_ + 1] != ']') {
        high = static_cast<unsigned char>(pattern_[at_ + 1]);
        at_ += 2;
        if (high < low) return Fail();
      }
      // k is an int so that high = 255 ends the loop instead of wrapping an unsigned char.
      for (int k = low; k <= high; ++k) node->set.set(static_cast<std::size_t>(k));
    }
    // Folding comes before negation, so with no_case "[^a]" excludes both 'a' and 'A'. Byte 0 is
    // removed last and never matches a bracket.
    if (no_case_) Fold(&node->set);
    if (negate) node->set.flip();
    node->set.reset(0);
    return node;
  }

  std::string_view pattern_;
  bool no_case_;
  std::size_t at_ = 0;
  int depth_ = 0;  // groups open
  bool ok_ = true;
};

bool RegexAutomaton::Compile(std::string_view pattern, bool no_case) {
  // Cleared first, so a failed compile leaves an empty program_, for which Search returns false.
  program_.clear();
  sets_.clear();
  Parser parser(pattern, no_case);
  std::unique_ptr<Node> tree = parser.Parse();
  if (!tree) return false;
  auto emit = [this](Op op, int arg = 0) {
    program_.push_back({op, arg});
    return static_cast<int>(program_.size()) - 1;
  };
  auto here = [this] { return static_cast<int>(program_.size()); };
  auto compile = [&](auto& self, const Node& node) -> void {
    switch (node.kind) {
      case Node::Kind::kEmpty:
        return;
      case Node::Kind::kSet:
        // Each set node gets its own sets_ entry, even when sets repeat.
        sets_.push_back(node.set);
        emit(Op::kSet, static_cast<int>(sets_.size()) - 1);
        return;
      case Node::Kind::kAssert:
        emit(static_cast<Op>(node.assertion));
        return;
      case Node::Kind::kConcat:
        for (const auto& child : node.children) self(self, *child);
        return;
      case Node::Kind::kAlternate: {
        // split L1, next; L1: first; jump end; next: split L2, ...; last
        std::vector<int> jumps;
        // For "a|b|c" this gives: 0 split 3, 1 a, 2 jump 7, 3 split 6, 4 b, 5 jump 7, 6 c, with 7
        // the end. Each split's arg is patched once its branch and jump are emitted.
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          if (i + 1 == node.children.size()) {
            self(self, *node.children[i]);
            break;
          }
          const int split = emit(Op::kSplit);
          self(self, *node.children[i]);
          jumps.push_back(emit(Op::kJump));
          program_[static_cast<std::size_t>(split)].arg = here();
        }
        for (int jump : jumps) program_[static_cast<std::size_t>(jump)].arg = here();
        return;
      }
      case Node::Kind::kStar: {
        // L: split body, end; body; jump L; end:
        const int split = emit(Op::kSplit);
        self(self, *node.children[0]);
        // For "a*": 0 split 3, 1 a, 2 jump 0, 3 end.
        emit(Op::kJump, split);
        program_[static_cast<std::size_t>(split)].arg = here();
        return;
      }
      case Node::Kind::kPlus: {
        // L: body; split L, end
        const int start = here();
        self(self, *node.children[0]);
        const int split = emit(Op::kSplit);
        program_[static_cast<std::size_t>(split)].arg = start;
        // kSplit continues at next (the end) and at arg (again): both are tried.
        return;
      }
      case Node::Kind::kOptional: {
        const int split = emit(Op::kSplit);
        self(self, *node.children[0]);
        // The split either enters the body or skips to just past it.
        program_[static_cast<std::size_t>(split)].arg = here();
        return;
      }
    }
  };
  compile(compile, *tree);
  // kMatch is the last instruction. Reaching it means a match, whatever text remains.
  emit(Op::kMatch);
  return true;
}

bool RegexAutomaton::Add(std::vector<int>& list, std::vector<std::uint32_t>& mark,
                         std::uint32_t generation, int pc, std::string_view text,
                         std::size_t at) const {
  // An explicit stack: a long pattern of nested groups never runs deep in the C++ stack.
  std::vector<int>& pending = pending_;
  // Marking an instruction with the generation visits it once per position. This stops epsilon
  // cycles such as "(a*)*" from looping and keeps each call linear in the program.
  pending.assign(1, pc);
  bool matched = false;
  while (!pending.empty()) {
    const int next = pending.back();
    pending.pop_back();
    if (mark[static_cast<std::size_t>(next)] == generation) continue;
    mark[static_cast<std::size_t>(next)] = generation;
    const Instruction& in = program_[static_cast<std::size_t>(next)];
    // Text edges count as non-word characters for the word tests.
    const bool word_before = at > 0 && IsWordChar(static_cast<unsigned char>(text[at - 1]));
    const bool word_after = at < text.size() && IsWordChar(static_cast<unsigned char>(text[at]));
    bool holds = true;
    switch (in.op) {
      case Op::kSet:
        // A set instruction waits in list for the next character instead of being followed now.
        list.push_back(next);
        continue;
      case Op::kMatch:
        matched = true;
        continue;
      case Op::kJump:
        pending.push_back(in.arg);
        continue;
      case Op::kSplit:
        pending.push_back(in.arg);
        pending.push_back(next + 1);
        continue;
      case Op::kLineStart:
        // ^ and $ test only the ends of the whole text, not the positions next to a newline.
        holds = at == 0;
        break;
      case Op::kLineEnd:
        holds = at == text.size();
        break;
      case Op::kWordEdge:
        holds = word_before != word_after;
        break;
      case Op::kNotWordEdge:
        holds = word_before == word_after;
        break;
      case Op::kWordStart:
        holds = !word_before && word_after;
        break;
      case Op::kWordEnd:
        holds = word_before && !word_after;
        break;
    }
    if (holds) pending.push_back(next + 1);
  }
  return matched;
}

bool RegexAutomaton::Search(std::string_view text) const {
  if (program_.empty()) return false;
  std::vector<int> current, following;
  std::vector<std::uint32_t> mark(program_.size(), 0);
  // Starts at 1 because mark starts at 0, so no instruction counts as visited yet.
  std::uint32_t generation = 1;
  for (std::size_t at = 0;; ++at) {
    // A match may start at every position: the start state joins the live ones each time.
    if (Add(current, mark, generation, 0, text, at)) return true;
    if (at == text.size()) return false;
    const auto c = static_cast<unsigned char>(text[at]);
    following.clear();
    // The states for position at + 1 get a fresh generation. The start closure at the next
    // iteration shares it.
    ++generation;
    for (int pc : current) {
      const Instruction& in = program_[static_cast<std::size_t>(pc)];
      // Returns on the first path that reaches kMatch, without reading the rest of the text.
      if (sets_[static_cast<std::size_t>(in.arg)].test(c) &&
          Add(following, mark, generation, pc + 1, text, at + 1)) {
        return true;
      }
    }
    std::swap(current, following);
  }
}

}  // namespace ordilan
