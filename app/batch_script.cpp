/*
 * Parses a batch script line by line into BatchAction records and stops at the first bad line,
 * reporting its 1-based number. Each non-comment line is trimmed and handed to a fresh LineParser.
 * That parser reads the action word, then consumes arguments from its remaining view through
 * Number, Control, Controls, Text and End. End rejects trailing words unless they start a comment.
 * Lookup tables map button, scroll and action words to codes, and ButtonName reverses the button
 * table for the transcript.
 */
#include "app/batch_script.h"

#include <charconv>
#include <cstdint>

#include "runtime/utf8_text.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"
#include "ui/message_box.h"

namespace ordilan {
namespace {

struct ButtonWord {
  const char* name;
  int flag;
};
constexpr ButtonWord kButtonWords[] = {
    {"OK", kButtonOk},         {"Yes", kButtonYes},     {"No", kButtonNo},
    {"Abort", kButtonAbort},   {"Retry", kButtonRetry}, {"Ignore", kButtonIgnore},
    {"Cancel", kButtonCancel}, {"Help", kButtonHelp},
};

struct ScrollWord {
  const char* name;
  int event;
};
constexpr ScrollWord kScrollWords[] = {
    {"up", kEventScrollUp},       {"down", kEventScrollDown}, {"pageup", kEventPageUp},
    {"pagedown", kEventPageDown}, {"top", kEventScrollTop},   {"bottom", kEventScrollBottom},
};

struct ActionWord {
  const char* name;
  BatchAction::Kind kind;
};
constexpr ActionWord kActionWords[] = {
    {"press", BatchAction::Kind::kPress},
    {"type", BatchAction::Kind::kType},
    {"select", BatchAction::Kind::kSelect},
    {"key", BatchAction::Kind::kKey},
    {"scroll", BatchAction::Kind::kScroll},
    {"thumb", BatchAction::Kind::kThumb},
    {"heading", BatchAction::Kind::kHeading},
    {"tab", BatchAction::Kind::kTab},
    {"close", BatchAction::Kind::kClose},
    {"ticks", BatchAction::Kind::kTicks},
    {"timers", BatchAction::Kind::kTimers},
    {"answer", BatchAction::Kind::kAnswer},
    {"menu", BatchAction::Kind::kMenu},
    {"file", BatchAction::Kind::kFile},
    {"expect-title", BatchAction::Kind::kExpectTitle},
};

// CR counts as blank, so a CRLF line end vanishes in trimming.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The next blank-separated word; `rest` keeps what follows it.
std::string_view NextWord(std::string_view& rest) {
  rest = TrimLeft(rest);
  std::size_t end = 0;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

std::optional<int> ParseNumber(std::string_view word) {
  int value = 0;
  // from_chars rejects a leading '+', blanks and values beyond int; the end check rejects trailing
  // characters, as in "3x".
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only; all other bytes compare unchanged.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class LineParser {
 public:
  LineParser(int line, std::string_view rest) : line_(line), rest_(rest) {}

  std::optional<BatchScriptError> Parse(BatchAction& action) {
    action.line = line_;
    const std::string_view word = NextWord(rest_);
    const ActionWord* known = nullptr;
    for (const ActionWord& each : kActionWords) {
      // Action words match exactly and case-sensitively, unlike button and scroll words.
      if (word == each.name) known = &each;
    }
    if (known == nullptr) return Error("unknown action \"" + std::string(word) + "\"");
    action.kind = known->kind;
    using Kind = BatchAction::Kind;
    switch (action.kind) {
      case Kind::kPress:
        return Controls(action, {});
      case Kind::kSelect:
        return Controls(action, "ROW");
      case Kind::kThumb:
        return Controls(action, "PERCENT");
      case Kind::kHeading:
        return Controls(action, "COLUMN");
      case Kind::kTab:
        return Controls(action, "TAB");
      case Kind::kType:
        if (auto error = Control(action)) return error;
        // Type text may be empty: "type 6" queues typing of an empty text.
        return Text(action, /*may_be_empty=*/true);
      case Kind::kKey: {
        if (auto error = Control(action)) return error;
        const std::string_view name = NextWord(rest_);
        if (name.empty()) return Error("missing KEYNAME");
        const auto code = ParseKeyCodeName(name);
        if (!code) return Error("unknown key \"" + std::string(name) + "\"");
        action.value = *code;
        return End();
      }
      case Kind::kScroll: {
        if (auto error = Control(action)) return error;
        const std::string_view name = NextWord(rest_);
        if (name.empty())
          return Error("missing direction (up, down, pageup, pagedown, top, bottom)");
        for (const ScrollWord& each : kScrollWords) {
          if (EqualsNoCase(name, each.name)) action.value = each.event;
        }
        // A match is detected by value leaving 0, its starting value.
        if (action.value == 0) return Error("unknown direction \"" + std::string(name) + "\"");
        return End();
      }
      case Kind::kClose:
        return End();
      case Kind::kTicks:
        return Number(action.value, "COUNT", 1);
      case Kind::kTimers:
        return Number(action.value, "LIMIT", 1);
      case Kind::kAnswer: {
        const std::string_view name = NextWord(rest_);
        if (name.empty()) return Error("missing BUTTON");
        for (const ButtonWord& each : kButtonWords) {
          if (EqualsNoCase(name, each.name)) action.value = each.flag;
        }
        if (action.value == 0) return Error("unknown button \"" + std::string(name) + "\"");
        return End();
      }
      case Kind::kMenu: {
        const std::string_view item = TrimRight(TrimLeft(rest_));
        if (item.empty()) return Error("missing ITEM");
        // Only a non-negative whole number is an item number. Anything else, such as "-1" or
        // "2nd", is matched as item text, with value -1 marking that.
        if (const auto number = ParseNumber(item); number && *number >= 0) {
          action.value = *number;
        } else {
          action.value = -1;
          // Item text goes through Text, so it is converted to Windows-1252 like typed text.
          return Text(action, /*may_be_empty=*/false);
        }
        return std::nullopt;
      }
      case Kind::kFile: {
        std::string_view path = rest_;
        // Only one separating blank is dropped, so any further leading blanks stay in the path.
        // The path is neither converted nor checked by End, so a '#' belongs to it, and an empty
        // path cancels the dialog.
        if (!path.empty() && IsBlank(path.front())) path.remove_prefix(1);
        action.text = std::string(TrimRight(path));
        return std::nullopt;
      }
      case Kind::kExpectTitle:
        return Text(action, /*may_be_empty=*/false);
    }
    return std::nullopt;
  }

 private:
  std::optional<BatchScriptError> Error(std::string message) const {
    return BatchScriptError{line_, std::move(message)};
  }

  // The minimum is 1 for control numbers, counts and limits, and 0 for rows, percents, columns and
  // tabs. A number below it, or a non-number, is reported as "bad"; no word at all is "missing".
  std::optional<BatchScriptError> Number(int& value, const char* what, int minimum) {
    const std::string_view word = NextWord(rest_);
    if (word.empty()) return Error(std::string("missing ") + what);
    const auto number = ParseNumber(word);
    if (!number || *number < minimum) {
      return Error(std::string("bad ") + what + " \"" + std::string(word) + "\"");
    }
    value = *number;
    return std::nullopt;
  }

  std::optional<BatchScriptError> Control(BatchAction& action) {
    return Number(action.control, "control number N", 1);
  }

  // N and, when `second` is given, one more number.
  std::optional<BatchScriptError> Controls(BatchAction& action, const char* second) {
    if (auto error = Control(action)) return error;
    if (second != nullptr) {
      if (auto error = Number(action.value, second, 0)) return error;
    }
    return End();
  }

  std::optional<BatchScriptError> End() {
    // Actions without TEXT may end in a comment.
    const std::string_view extra = TrimLeft(rest_);
    // Any leftover word not starting with '#' fails the line, so "press 7 8" reports unexpected
    // "8".
    if (!extra.empty() && extra.front() != '#')
      return Error("unexpected \"" + std::string(TrimRight(extra)) + "\"");
    return std::nullopt;
  }

  // The rest of the line; after the action word one blank separates it, the rest is the text.
  std::optional<BatchScriptError> Text(BatchAction& action, bool may_be_empty) {
    std::string_view text = rest_;
    // Exactly one blank after the preceding word is a separator; further leading blanks are part
    // of the text, while trailing ones were already trimmed.
    if (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    text = TrimRight(text);
    if (text.empty() && !may_be_empty) return Error("missing TEXT");
    // Characters without a Windows-1252 form are set aside in refused rather than failing the
    // line; only malformed UTF-8 is an error.
    AnsiFromUtf8 in = Utf8ToAnsi(text);
    if (in.malformed) return Error("TEXT is not UTF-8");
    action.text = std::move(in.text);
    action.refused = std::move(in.refused);
    return std::nullopt;
  }

  int line_;
  std::string_view rest_;
};

}  // namespace

std::optional<BatchScriptError> ParseBatchScript(std::string_view script,
                                                 std::vector<BatchAction>& actions) {
  int line_number = 0;
  while (!script.empty()) {
    ++line_number;
    const std::size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    // A last line without a newline is still parsed, and a trailing newline ends the loop without
    // counting an extra line.
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    const std::string_view content = TrimLeft(line);
    // Blank and comment lines are skipped but still counted, so actions and errors carry the
    // file's own line numbers.
    if (content.empty() || content.front() == '#') continue;
    BatchAction action;
    if (auto error = LineParser(line_number, TrimRight(content)).Parse(action)) return error;
    actions.push_back(std::move(action));
  }
  return std::nullopt;
}

std::string ButtonName(int flag) {
  for (const ButtonWord& each : kButtonWords) {
    // Only an exact flag matches, so a combination such as Yes|No gives an empty name.
    if (each.flag == flag) return each.name;
  }
  return {};
}

}  // namespace ordilan
