#pragma once
// The action files of the batch mode (`ordilan --script FILE`): one action a line; a line whose
// first character is `#` is a comment, and so is the end of a line without TEXT from a `#` on;
// blank lines are skipped; numbers are control numbers of the window that takes the
// action; TEXT is the rest of the line (UTF-8, turned into the system's Windows-1252 text).
//
//   press N | type N TEXT | select N ROW | key N KEYNAME | scroll N
//   up|down|pageup|pagedown|top|bottom thumb N PERCENT | heading N COLUMN | tab N TAB | close |
//   ticks COUNT | timers LIMIT | answer BUTTON | menu ITEM | file [PATH] | expect-title TEXT
//
// `file PATH` answers the next file dialog with PATH (the rest of the line, taken as the file
// system's bytes); `file` alone cancels it.
// KEYNAME as key_codes.h names keys (Insert, Delete, Ctrl+Enter, Ctrl+', PgDn ...), BUTTON one of
// OK Yes No Abort Retry Ignore Cancel Help, ITEM a menu item's number or its text.
//
// Parsing checks every line before anything runs: an unknown action, a missing or extra argument
// or a malformed number is an error with its line number.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordilan {

struct BatchAction {
  enum class Kind {
    kPress,
    kType,
    kSelect,
    kKey,
    kScroll,
    kThumb,
    kHeading,
    kTab,
    kClose,
    kTicks,
    kTimers,
    kAnswer,
    kMenu,
    kFile,
    kExpectTitle,
  };
  Kind kind = Kind::kPress;
  int line = 0;
  int control = 0;
  // row, key code, scroll event, percent, column, tab, count, limit, button, menu item
  int value = 0;
  std::string text;  // typed text (Windows-1252), menu item text, expected title, file path
  // Characters of a typed text that have no Windows-1252 form (the entry refuses them).
  std::vector<std::string> refused;

  // Whether the action waits in the queue of user actions (answers, menu choices and file
  // choices wait in queues of their own).
  bool IsUserAction() const {
    return kind != Kind::kAnswer && kind != Kind::kMenu && kind != Kind::kFile;
  }
};

struct BatchScriptError {
  int line = 0;
  std::string message;
};

// The actions of `script`, or the first error.
std::optional<BatchScriptError> ParseBatchScript(std::string_view script,
                                                 std::vector<BatchAction>& actions);

// "OK" ... "Help" for a single button flag; empty for anything else.
std::string ButtonName(int flag);

}  // namespace ordilan
