/*
 * Wraps the scripted runtime so that each overridden window call first writes, through Flush, the
 * titles and list contents shown since the last write, then delegates and writes its own event
 * line. QueueScript queues the script once and keeps the script line of every user action, answer,
 * menu choice and file choice. The used counters and context_line_ let each failure name the line
 * it concerns. Finish is called last: it flushes and reports every queued item the program never
 * consumed.
 */
#include "app/batch_runtime.h"

#include <algorithm>

#include "runtime/utf8_text.h"

namespace ordilan {
namespace {

// Drops the CR of a CRLF pair and writes every other CR or LF as backslash-n, so "a\r\nb\rc" stays
// on one transcript line as a\nb\nc.
std::string EscapeLineBreaks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\\n";
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The button of `request` that leaves everything as it was.
int HarmlessAnswer(const MessageBoxRequest& request) {
  // No buttons counts as OK alone. The loop prefers Cancel, then No, Abort and OK, so Yes|No gives
  // No; only a set without any of these four, such as Retry|Ignore, falls back to the default
  // button.
  const int offered = request.buttons == 0 ? kButtonOk : request.buttons;
  for (int flag : {kButtonCancel, kButtonNo, kButtonAbort, kButtonOk}) {
    if ((offered & flag) != 0) return flag;
  }
  return EffectiveDefaultButton(request);
}

std::string Joined(const std::vector<std::string>& cells) {
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += " | ";
    out += cells[i];
  }
  return out;
}

}  // namespace

BatchRuntime::BatchRuntime(std::ostream& transcript, const DefinitionRegistry* definitions)
    : ScriptedRuntime(definitions), transcript_(transcript) {
  // Every failure the scripted runtime reports is tagged with the script line it concerns, or with
  // "before the first action" when none has been taken yet.
  SetFailureHandler([this](const std::string& message) {
    const int line = CurrentLine();
    Record(line > 0 ? "line " + std::to_string(line) : "before the first action",
           AnsiToUtf8(message));
  });
}

void BatchRuntime::Record(const std::string& where, const std::string& utf8_message) {
  failure_lines_.push_back(where + ": " + utf8_message);
}

int BatchRuntime::CurrentLine() const {
  if (context_line_ != 0) return context_line_;
  // Actions are consumed from the front, so the number taken is the recorded count minus those
  // pending: with 5 recorded and 2 pending, taken is 3 and the third action's line is returned.
  const std::size_t taken = action_lines_.size() - PendingActions();
  return taken == 0 ? 0 : action_lines_[taken - 1];
}

void BatchRuntime::QueueScript(const std::vector<BatchAction>& actions) {
  using Kind = BatchAction::Kind;
  for (const BatchAction& action : actions) {
    // Only user actions are recorded here, keeping action_lines_ in step with the queue that
    // PendingActions counts.
    if (action.IsUserAction()) action_lines_.push_back(action.line);
    switch (action.kind) {
      case Kind::kPress:
        QueuePress(action.control);
        break;
      case Kind::kType:
        // Refused characters are reported and beeped at while queuing, and the rest of the text is
        // still typed.
        for (const std::string& character : action.refused) {
          Beep();
          Record("line " + std::to_string(action.line),
                 NoAnsiFormMessage(character) + "; the entry refuses it");
        }
        QueueType(action.control, action.text);
        break;
      case Kind::kSelect:
        QueueSelectRow(action.control, action.value);
        break;
      case Kind::kKey:
        QueueKey(action.control, action.value);
        break;
      case Kind::kScroll:
        QueueScroll(action.control, action.value);
        break;
      case Kind::kThumb:
        QueueThumbDrag(action.control, action.value);
        break;
      case Kind::kHeading:
        QueueHeadingClick(action.control, action.value);
        break;
      case Kind::kTab:
        QueueChooseTab(action.control, action.value);
        break;
      case Kind::kClose:
        QueueCloseWindow();
        break;
      case Kind::kTicks:
        QueueTimerTicks(action.value);
        break;
      case Kind::kTimers:
        QueueTimersUntilClosed(action.value);
        break;
      case Kind::kAnswer:
        // Answer, menu and file lines are kept in queue order, so the n-th item used maps to the
        // n-th line.
        answer_lines_.push_back(action.line);
        QueueAnswer(action.value);
        break;
      case Kind::kMenu:
        menu_lines_.push_back(action.line);
        // The parser sets -1 when ITEM was text; any other value is an item number.
        if (action.value >= 0) {
          QueueMenuChoice(action.value);
        } else {
          QueueMenuChoice(action.text);
        }
        break;
      case Kind::kFile:
        file_lines_.push_back(action.line);
        QueueFileChoice(action.text);
        break;
      case Kind::kExpectTitle:
        QueueExpectTitle(action.text);
        break;
    }
  }
}

const std::vector<std::string>& BatchRuntime::Finish() {
  Flush();
  // Everything from index taken on is still queued, so its line is reported as unused.
  const std::size_t taken = action_lines_.size() - PendingActions();
  for (std::size_t i = taken; i < action_lines_.size(); ++i) {
    Record("line " + std::to_string(action_lines_[i]), "action not used: the program ended first");
  }
  for (std::size_t i = answers_used_; i < answer_lines_.size(); ++i) {
    Record("line " + std::to_string(answer_lines_[i]), "answer not used: no message box asked");
  }
  for (std::size_t i = menus_used_; i < menu_lines_.size(); ++i) {
    Record("line " + std::to_string(menu_lines_[i]), "menu choice not used: no menu was shown");
  }
  for (std::size_t i = files_used_; i < file_lines_.size(); ++i) {
    Record("line " + std::to_string(file_lines_[i]), "file choice not used: no file dialog asked");
  }
  return failure_lines_;
}

void BatchRuntime::WriteLine(const std::string& ansi_line) {
  transcript_ << AnsiToUtf8(ansi_line) << '\n';
  transcript_.flush();
}

void BatchRuntime::Flush() {
  const std::vector<std::string>& titles = TitlesShown();
  // Each new title is written once and marked as on screen, which releases that window's pending
  // lists below.
  for (; titles_written_ < titles.size(); ++titles_written_) {
    WriteLine("window: " + titles[titles_written_]);
    titles_on_screen_.insert(titles[titles_written_]);
  }
  // Only the last state of each list is what the user saw; a list waits until its window has
  // shown (a window may fill its list while it is still hidden).
  const std::vector<ShownListRows>& lists = ListRowsShown();
  for (; lists_seen_ < lists.size(); ++lists_seen_) {
    const ShownListRows& shown = lists[lists_seen_];
    const ListKey key{shown.window_title, shown.control};
    std::vector<std::string> lines;
    lines.push_back("list: " + shown.window_title + " | " + std::to_string(shown.control) + " | " +
                    std::to_string(shown.selection));
    for (const std::vector<std::string>& row : shown.rows) lines.push_back("row: " + Joined(row));
    auto pending = std::find_if(lists_pending_.begin(), lists_pending_.end(),
                                [&](const auto& each) { return each.first == key; });
    // A later state of the same list replaces the pending earlier one, so only the last state
    // before the window shows is written.
    if (pending == lists_pending_.end()) {
      lists_pending_.emplace_back(key, std::move(lines));
    } else {
      pending->second = std::move(lines);
    }
  }
  for (auto each = lists_pending_.begin(); each != lists_pending_.end();) {
    // A list whose window title is not on screen stays pending for a later Flush.
    if (titles_on_screen_.count(each->first.first) == 0) {
      ++each;
      continue;
    }
    std::vector<std::string>& last = lists_written_[each->first];
    // A list is written only when it differs from what was last written for the same title and
    // control; either way it leaves the pending set.
    if (each->second != last) {
      for (const std::string& line : each->second) WriteLine(line);
      last = std::move(each->second);
    }
    each = lists_pending_.erase(each);
  }
}

Event BatchRuntime::Accept(WindowId window) {
  Flush();
  const Event event = ScriptedRuntime::Accept(window);
  // Records windows that went through Accept, so CloseWindow writes "closed" only for windows the
  // transcript could have shown.
  if (IsOpen(window)) opened_[window] = true;
  Flush();
  return event;
}

void BatchRuntime::CloseWindow(WindowId window) {
  Flush();
  // The title and openness are read before the base call closes the window.
  const bool was_open = IsOpen(window) && opened_[window];
  const std::string title = Title(window);
  ScriptedRuntime::CloseWindow(window);
  if (was_open) {
    opened_[window] = false;
    WriteLine("closed: " + title);
    titles_on_screen_.erase(title);
  }
}

void BatchRuntime::SetTitle(WindowId window, std::string_view title) {
  Flush();
  ScriptedRuntime::SetTitle(window, title);
  Flush();
}

void BatchRuntime::SetWindowHidden(WindowId window, bool hidden) {
  Flush();
  ScriptedRuntime::SetWindowHidden(window, hidden);
  Flush();
}

int BatchRuntime::ShowMessageBox(const MessageBoxRequest& request) {
  // After a stop the program is gone: the box is not shown, and nothing it asks is agreed to.
  if (HaltedWith()) return HarmlessAnswer(request);
  Flush();
  const std::size_t pending = PendingAnswers();
  // While the box is shown, failures are attributed to the line of the answer expected to be used
  // next.
  if (answers_used_ < answer_lines_.size()) context_line_ = answer_lines_[answers_used_];
  int answer = ScriptedRuntime::ShowMessageBox(request);
  context_line_ = 0;
  // The answer counter advances only when the pending count dropped during the call, which keeps
  // later context lines aligned with the script.
  if (PendingAnswers() < pending) ++answers_used_;
  // If the runtime stopped during this box, the caller and the transcript get the harmless button
  // rather than the scripted one.
  if (Stopped()) answer = HarmlessAnswer(request);
  WriteLine("box: " + request.caption + " | " + EscapeLineBreaks(request.text) + " | " +
            ButtonName(answer));
  return answer;
}

int BatchRuntime::PopupMenu(WindowId window, std::string_view menu_text) {
  // After a halt the menu is dismissed with choice 0 and is not written.
  if (HaltedWith()) return 0;
  Flush();
  const std::size_t pending = PendingAnswers();
  if (menus_used_ < menu_lines_.size()) context_line_ = menu_lines_[menus_used_];
  const int choice = ScriptedRuntime::PopupMenu(window, menu_text);
  context_line_ = 0;
  // The same pending-count comparison as in ShowMessageBox decides whether a menu line was
  // consumed.
  if (PendingAnswers() < pending) ++menus_used_;
  WriteLine("menu: " + std::string(menu_text) + " | " + std::to_string(choice));
  return choice;
}

std::string BatchRuntime::ChooseFile(const FileDialogRequest& request) {
  Flush();
  const std::size_t pending = PendingAnswers();
  if (files_used_ < file_lines_.size()) context_line_ = file_lines_[files_used_];
  std::string path = ScriptedRuntime::ChooseFile(request);
  context_line_ = 0;
  if (PendingAnswers() < pending) ++files_used_;
  // Written without WriteLine because the path is kept as the file system's bytes and only the
  // title is converted.
  transcript_ << "file: " << AnsiToUtf8(request.title) << " | " << path << '\n';
  transcript_.flush();
  return path;
}

void BatchRuntime::Halt(int exit_code, std::string_view message) {
  // Only the first halt is recorded and passed on.
  if (HaltedWith()) return;  // the first stop ended the program
  Flush();
  Record("halt", "the program stopped (exit code " + std::to_string(exit_code) +
                     "): " + AnsiToUtf8(message));
  ScriptedRuntime::Halt(exit_code, message);
}

void BatchRuntime::SetClipboardText(std::string_view text, bool secret) {
  Flush();
  // What was copied stays out of the transcript: it may be a password.
  WriteLine(text.empty() ? "clipboard: cleared" : secret ? "clipboard: copied (secret)"
                                                          : "clipboard: copied");
  ScriptedRuntime::SetClipboardText(text, secret);
}

bool BatchRuntime::OpenUrl(std::string_view url) {
  Flush();
  // The line is written before the base call, whatever that call returns.
  WriteLine("browser: opened");
  return ScriptedRuntime::OpenUrl(url);
}

}  // namespace ordilan
