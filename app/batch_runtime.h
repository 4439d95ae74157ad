#pragma once
// The batch mode's windowing runtime: the scripted runtime fed with the actions of a script file,
// writing what the program showed, in order, as a UTF-8 transcript, one line per thing shown:
//
//   window: TITLE                      a window opened, or its title changed
//   box: CAPTION | TEXT | ANSWER       a message box and the button that answered it (line breaks
//                                      in TEXT as \n)
//   menu: ITEMS | CHOICE               a popup menu's text and the chosen item (0: dismissed)
//   list: TITLE | CONTROL | SELECTION  what a list showed when it changed, then one line per row:
//   row: CELL | CELL | ...             (cells without trailing blanks)
//   closed: TITLE                      a window closed
//   clipboard: copied [(secret)]       the program put a value on the clipboard (never the value
//   clipboard: cleared                 itself), or took it off again
//   browser: opened                    a referral URL went to the browser (the URL is not written)
//   file: TITLE | PATH                 a file dialog and the path chosen (empty: cancelled)
//
// Failures (an action that does not fit the window, a box or menu without an answer, a window
// waiting with no action left, a typed character without a Windows-1252 form, actions left over
// at the end) are collected with the script line they concern. After the runtime stopped on a
// failure, every message box is answered with the button that changes nothing (Cancel, else No,
// else Abort, else OK), so that a failed script never writes what a user would have had to
// confirm.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/batch_script.h"
#include "ui/scripted_runtime.h"

namespace ordilan {

class BatchRuntime : public ScriptedRuntime {
 public:
  explicit BatchRuntime(std::ostream& transcript,
                        const DefinitionRegistry* definitions = &ProgramDefinitions());

  // Queues the script's actions and answers, in file order.
  void QueueScript(const std::vector<BatchAction>& actions);
  // Writes what is still unwritten and adds a failure for every action or answer left unused.
  // Returns every failure, each "line N: what".
  const std::vector<std::string>& Finish();
  const std::vector<std::string>& FailureLines() const { return failure_lines_; }

  Event Accept(WindowId window) override;
  void CloseWindow(WindowId window) override;
  void SetTitle(WindowId window, std::string_view title) override;
  void SetWindowHidden(WindowId window, bool hidden) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  int PopupMenu(WindowId window, std::string_view menu_text) override;
  std::string ChooseFile(const FileDialogRequest& request) override;
  void Halt(int exit_code, std::string_view message) override;
  void SetClipboardText(std::string_view text, bool secret) override;
  bool OpenUrl(std::string_view url) override;

 private:
  void Record(const std::string& where, const std::string& utf8_message);
  // The script line a failure now concerns: the answer or menu line being used, else the user
  // action taken last; 0 before the first.
  int CurrentLine() const;
  // Writes the titles and lists shown since the last call.
  void Flush();
  void WriteLine(const std::string& ansi_line);

  std::ostream& transcript_;
  std::vector<int> action_lines_;  // user actions, in queue order
  std::vector<int> answer_lines_;
  std::vector<int> menu_lines_;
  std::vector<int> file_lines_;
  std::size_t answers_used_ = 0;
  std::size_t menus_used_ = 0;
  std::size_t files_used_ = 0;
  int context_line_ = 0;  // while an answer or menu choice is being used
  std::size_t titles_written_ = 0;
  std::size_t lists_seen_ = 0;
  using ListKey = std::pair<std::string, int>;  // window title, control
  // What each list showed last, and what it shows now but has not been written.
  std::map<ListKey, std::vector<std::string>> lists_written_;
  std::vector<std::pair<ListKey, std::vector<std::string>>> lists_pending_;
  std::set<std::string> titles_on_screen_;
  std::map<WindowId, bool> opened_;  // windows that took an Accept (shown)
  std::vector<std::string> failure_lines_;
};

}  // namespace ordilan
