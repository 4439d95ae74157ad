#pragma once
// ErrorManager: the one place where the framework turns a failure or a question into something the
// user sees. Framework classes report by message id; the manager looks the id up in its catalogue
// (newest entry first), fills the placeholders from the error state captured at the throw, and
// acts by the entry's level: stay silent, ask Yes/No, notify, or stop the program. The level it
// returns tells the caller how to go on.
//
// Ownership: the manager owns its catalogue (ERRORS), the catalogue blocks it loaded, and the
// procedure-name stack (PROCNAMES), all created by Init and released by Kill. The windowing
// runtime it shows boxes through is not owned. Used from the user-interface thread; PROCNAMES is
// keyed by thread number so each thread names its own innermost procedure.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/message_box.h"
#include "ui/window_runtime.h"

namespace ordilan {

// Levels returned by framework operations and stored as a catalogue entry's FATALITY.
enum Level : std::uint8_t {
  kLevelBenign = 0,
  kLevelUser = 1,
  kLevelProgram = 2,
  kLevelFatal = 3,
  kLevelCancel = 4,
  kLevelNotify = 5,
};

struct ErrorEntry {
  std::uint16_t ID = 0;
  std::string_view MESSAGE;  // points into a catalogue block the manager keeps
  std::string_view TITLE;
  std::uint8_t FATALITY = kLevelBenign;
};

struct ProcedureNameEntry {
  std::int32_t THREAD = 0;
  std::string NAME;
};

class ErrorManager {
 public:
  static constexpr std::size_t kFieldLength = 255;
  static constexpr std::size_t kMaxMessageText = 2000;
  static constexpr const char* kFatalSuffix = "  Press OK to end this application";

  ErrorManager() = default;
  virtual ~ErrorManager() = default;
  ErrorManager(const ErrorManager&) = delete;
  ErrorManager& operator=(const ErrorManager&) = delete;

  // `runtime` shows the boxes and stops the program; it must outlive the manager's use.
  void Init(WindowRuntime* runtime);
  void Kill();

  // Virtual slots, in slot order.
  // Appends every complete entry of a catalogue block; returns how many were added (a truncated
  // block adds the entries before the damage). The block is copied and kept.
  virtual std::size_t AddEntries(std::string_view catalogue);
  virtual Level HandleBenign();
  virtual Level HandleFatal();
  virtual Level HandleNotify();
  virtual Level HandleOther();
  virtual Level HandleProgram();
  virtual Level HandleUser();

  void SetFieldName(std::string_view name);
  void SetFileName(std::string_view name);
  void SaveErrorState();
  Level Throw(std::uint16_t id);
  Level ThrowWithText(std::uint16_t id, std::string_view text);
  Level HandleError(std::uint16_t id);
  // Shows the entry's substituted text with the exclamation icon and the given buttons; returns
  // the flag of the button pressed (0 when no entry has the id).
  int ShowMessage(std::uint16_t id, int buttons, int default_button);

  void MarkProcedure(std::string_view name);
  void MarkProcedure();
  std::string CurrentProcedureName() const;

  // The current entry's message with every placeholder filled.
  std::string SubstituteTokens() const;

  // The current entry (set by HandleError and ShowMessage); null before the first lookup.
  const ErrorEntry* CurrentEntry() const { return current_ < 0 ? nullptr : &(*ERRORS)[current_]; }

  // Fields, in declaration order. Strings are kept at most 255 characters, trailing blanks cut.
  std::unique_ptr<std::vector<ErrorEntry>> ERRORS;
  std::string FIELDNAME;
  std::string FILENAME;
  std::string MESSAGETEXT;
  std::unique_ptr<std::vector<ProcedureNameEntry>> PROCNAMES;
  std::string SAVEERROR;
  std::int32_t SAVEERRORCODE = 0;
  std::string SAVEFILEERROR;
  std::string SAVEFILEERRORCODE;

  // The windowing runtime boxes go through (may be null in tests that show nothing).
  WindowRuntime* Runtime() const { return runtime_; }

 protected:
  // Shows the current entry in a box; returns the flag of the button pressed.
  int ShowCurrent(std::string_view text, MessageIcon icon, int buttons, int default_button);

 private:
  // Makes the newest entry with `id` current; false when none has it.
  bool FindEntry(std::uint16_t id);
  std::string PreviousMessage() const;

  WindowRuntime* runtime_ = nullptr;
  std::deque<std::string> blocks_;  // catalogue blocks the entries point into
  std::ptrdiff_t current_ = -1;
};

}  // namespace ordilan
