/*
 * Turns numeric message ids into shown dialogs, using message entries parsed from catalogue
 * blocks. Init must run first: it creates the entry and procedure-name lists and loads the
 * built-in catalogue, and until then, or after Kill, AddEntries, FindEntry and MarkProcedure do
 * nothing. Throw records the current error state, finds the most recently added entry for the id,
 * and dispatches on its level byte to a handler. Each handler fills the message's %tokens from the
 * saved state and context strings and shows it through the window runtime; fatal-level entries
 * then halt it. Procedure names are kept per thread, so %Procedure names the innermost procedure
 * marked on the calling thread.
 */
#include "framework/data/error_manager.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "framework/data/builtin_catalogue.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "ui/message_box.h"
#include "ui/window_runtime.h"

namespace ordilan {
namespace {

// Cuts the value to kFieldLength, then drops trailing spaces only: "CUSTOMER   " becomes
// "CUSTOMER", while leading spaces stay.
std::string Stored(std::string_view value) {
  std::string text(value.substr(0, ErrorManager::kFieldLength));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char keeps std::toupper defined for bytes above 127.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Replaces every occurrence of `token` (compared upper-cased) and searches on after each inserted
// value, so a value that itself contains the token is never expanded again.
void ReplaceToken(std::string& text, std::string_view token, std::string_view value) {
  const std::string upper_token = UpperAscii(token);
  std::size_t from = 0;
  // Each pass upper-cases the whole text and searches from `from`. Upper-casing keeps the length,
  // so `at` is also valid in the original text.
  while (from <= text.size()) {
    const std::size_t at = UpperAscii(text).find(upper_token, from);
    if (at == std::string::npos) break;
    // Replaces token.size() characters, whatever case they were in. For example, "%file x" with
    // token "%File" and value "A.DAT" becomes "A.DAT x".
    text.replace(at, token.size(), value);
    // Searching resumes at 5 in that example, after the inserted value.
    from = at + value.size();
  }
  // The cap applies once, after all replacements for this token.
  if (text.size() > ErrorManager::kMaxMessageText) text.resize(ErrorManager::kMaxMessageText);
}

}  // namespace

// Sets current_ to -1 so that no entry is current until a lookup succeeds. The built-in catalogue
// is then loaded first, so any block added later is searched before it.
void ErrorManager::Init(WindowRuntime* runtime) {
  runtime_ = runtime;
  ERRORS = std::make_unique<std::vector<ErrorEntry>>();
  PROCNAMES = std::make_unique<std::vector<ProcedureNameEntry>>();
  current_ = -1;
  AddEntries(BuiltinCatalogue());
}

// After this, AddEntries returns 0 and FindEntry fails until Init runs again.
void ErrorManager::Kill() {
  ERRORS.reset();
  PROCNAMES.reset();
  blocks_.clear();
  current_ = -1;
}

// Returns the number of entries parsed. Parsing stops at the first entry that would run past the
// end of the block, keeping the entries before it. The block is copied into blocks_, and each
// entry's title and message are views into that copy.
std::size_t ErrorManager::AddEntries(std::string_view catalogue) {
  if (!ERRORS) return 0;
  const std::string& block = blocks_.emplace_back(catalogue);
  const auto byte = [&block](std::size_t at) { return static_cast<std::uint8_t>(block[at]); };
  if (block.size() < 2) return 0;
  // The entry count is two bytes, little-endian, at the start of the block.
  const std::size_t count = byte(0) | (byte(1) << 8);
  std::size_t at = 2;
  std::size_t added = 0;
  for (; added < count; ++added) {
    // Four bytes are needed for the id, the level and the title length.
    if (at + 4 > block.size()) break;
    ErrorEntry entry;
    entry.ID = static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
    entry.FATALITY = byte(at + 2);
    const std::size_t title_length = byte(at + 3);
    at += 4;
    // The extra 1 reserves room for the message's length byte.
    if (at + title_length + 1 > block.size()) break;
    entry.TITLE = std::string_view(block).substr(at, title_length);
    at += title_length;
    const std::size_t message_length = byte(at);
    ++at;
    if (at + message_length > block.size()) break;
    entry.MESSAGE = std::string_view(block).substr(at, message_length);
    at += message_length;
    // Appending keeps the newest entries at the back, where FindEntry looks first.
    ERRORS->push_back(entry);
  }
  return added;
}

void ErrorManager::SetFieldName(std::string_view name) { FIELDNAME = Stored(name); }
void ErrorManager::SetFileName(std::string_view name) { FILENAME = Stored(name); }

void ErrorManager::SaveErrorState() {
  const ErrorState& state = CurrentErrorState();
  SAVEERRORCODE = state.code;
  SAVEERROR = Stored(state.text);
  // A driver code of 0 is stored as an empty string, so %FileErrorCode then expands to nothing.
  SAVEFILEERRORCODE = Stored(state.driver_code == 0 ? "" : std::to_string(state.driver_code));
  SAVEFILEERROR = Stored(state.driver_text);
}

Level ErrorManager::Throw(std::uint16_t id) {
  SaveErrorState();
  return HandleError(id);
}

// Plain Throw leaves MESSAGETEXT as it was, so a %Message token shows whatever text was set last.
Level ErrorManager::ThrowWithText(std::uint16_t id, std::string_view text) {
  MESSAGETEXT = Stored(text);
  return Throw(id);
}

// Searches from the back, so an entry added later overrides an earlier one with the same id. On a
// miss, current_ keeps its previous value.
bool ErrorManager::FindEntry(std::uint16_t id) {
  if (!ERRORS) return false;
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(ERRORS->size()) - 1; i >= 0; --i) {
    if ((*ERRORS)[i].ID == id) {
      current_ = i;
      return true;
    }
  }
  return false;
}

Level ErrorManager::HandleError(std::uint16_t id) {
  // An id without an entry is a program fault; it is reported as a notice rather than ignored.
  if (!FindEntry(id)) return kLevelNotify;
  // kLevelCancel entries get the Yes/No dialog just like kLevelUser ones. An unknown level goes
  // through HandleOther, then HandleProgram, then HandleFatal, so it halts.
  switch ((*ERRORS)[current_].FATALITY) {
    case kLevelBenign:
      return HandleBenign();
    case kLevelUser:
    case kLevelCancel:
      return HandleUser();
    case kLevelProgram:
      return HandleProgram();
    case kLevelFatal:
      return HandleFatal();
    case kLevelNotify:
      HandleNotify();
      return kLevelNotify;
    default:
      return HandleOther();
  }
}

Level ErrorManager::HandleBenign() { return kLevelBenign; }
Level ErrorManager::HandleProgram() { return HandleFatal(); }
Level ErrorManager::HandleOther() { return HandleProgram(); }

void ErrorManager::MarkProcedure(std::string_view name) {
  // Pushes the name onto the calling thread's part of the list; the overload without a name pops
  // it.
  if (PROCNAMES) PROCNAMES->push_back({CurrentThreadNumber(), std::string(name)});
}

// Removes only the calling thread's latest name; other threads' entries stay put.
void ErrorManager::MarkProcedure() {
  if (!PROCNAMES) return;
  const int thread = CurrentThreadNumber();
  for (auto it = PROCNAMES->rbegin(); it != PROCNAMES->rend(); ++it) {
    if (it->THREAD == thread) {
      PROCNAMES->erase(std::next(it).base());
      return;
    }
  }
}

// Returns an empty string when the calling thread has marked no procedure.
std::string ErrorManager::CurrentProcedureName() const {
  if (!PROCNAMES) return {};
  const int thread = CurrentThreadNumber();
  for (auto it = PROCNAMES->rbegin(); it != PROCNAMES->rend(); ++it) {
    if (it->THREAD == thread) return it->NAME;
  }
  return {};
}

// Finds the nearest earlier entry with the current id, which is the entry the current one
// overrides. Returns an empty string when there is none.
std::string ErrorManager::PreviousMessage() const {
  for (std::ptrdiff_t i = current_ - 1; i >= 0; --i) {
    if ((*ERRORS)[i].ID == (*ERRORS)[current_].ID) return std::string((*ERRORS)[i].MESSAGE);
  }
  return {};
}

std::string ErrorManager::SubstituteTokens() const {
  const ErrorEntry* entry = CurrentEntry();
  if (entry == nullptr) return {};
  std::string text(entry->MESSAGE.substr(0, kMaxMessageText));
  // When SAVEERRORCODE is 90, the driver's saved text and code are used, for example "Locked
  // (32)". Otherwise the general text and code are used, for example "Bad name (5)".
  const std::string error_text = SAVEERRORCODE == 90
                                     ? SAVEFILEERROR + " (" + SAVEFILEERRORCODE + ")"
                                     : SAVEERROR + " (" + std::to_string(SAVEERRORCODE) + ")";
  // Longer tokens first where one begins another, so "%File" never eats "%FileError".
  const std::array<std::pair<std::string_view, std::string>, 9> replacements = {{
      {"%FileErrorCode", SAVEFILEERRORCODE},
      {"%FileError", SAVEFILEERROR},
      {"%File", FILENAME},
      {"%ErrorCode", std::to_string(SAVEERRORCODE)},
      {"%ErrorText", error_text},
      {"%Error", SAVEERROR},
      {"%Message", MESSAGETEXT},
      {"%Field", FIELDNAME},
      {"%Procedure", CurrentProcedureName()},
  }};
  // Tokens are replaced in array order, each pass working on the previous result. A value inserted
  // for an earlier token can therefore be expanded by a later one: a MESSAGETEXT containing
  // "%Field" gets FIELDNAME inserted.
  for (const auto& [token, value] : replacements) {
    std::string trimmed = value;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    ReplaceToken(text, token, trimmed);
  }
  // %Previous is handled last, and only when present, so the search in PreviousMessage runs only
  // when needed. The inserted text keeps its own tokens unexpanded.
  if (UpperAscii(text).find("%PREVIOUS") != std::string::npos) {
    ReplaceToken(text, "%Previous", PreviousMessage());
  }
  return text;
}

}  // namespace ordilan

namespace ordilan {

int ErrorManager::ShowCurrent(std::string_view text, MessageIcon icon, int buttons,
                              int default_button) {
  const ErrorEntry* entry = CurrentEntry();
  // Returns default_button without showing anything when there is no runtime or no current entry.
  if (runtime_ == nullptr || entry == nullptr) return default_button;
  MessageBoxRequest request;
  request.caption = std::string(entry->TITLE);
  request.text = std::string(text);
  request.icon = icon;
  request.buttons = buttons;
  request.default_button = default_button;
  // The user may take as long as they like: no read batch keeps its access locks meanwhile.
  const ReadBatchPause pause;
  return runtime_->ShowMessageBox(request);
}

Level ErrorManager::HandleUser() {
  const int answer = ShowCurrent(SubstituteTokens(), MessageIcon::kExclamation,
                                 kButtonYes | kButtonNo, kButtonYes);
  // Only Yes counts as benign; any other answer gives kLevelCancel.
  return answer == kButtonYes ? kLevelBenign : kLevelCancel;
}

Level ErrorManager::HandleNotify() {
  ShowCurrent(SubstituteTokens(), MessageIcon::kInformation, kButtonOk, kButtonOk);
  return kLevelNotify;
}

Level ErrorManager::HandleFatal() {
  // kFatalSuffix is appended to the message after token substitution, so tokens inside it are
  // never expanded.
  ShowCurrent(SubstituteTokens() + kFatalSuffix, MessageIcon::kInformation, kButtonOk, kButtonOk);
  if (runtime_ != nullptr && CurrentEntry() != nullptr) {
    // The halt is skipped without a runtime; in that case the function returns kLevelFatal.
    runtime_->Halt(0, CurrentEntry()->TITLE);
  }
  return kLevelFatal;
}

// Returns 0 for an unknown id. No error state is saved here, so %ErrorText reflects the most
// recent Throw.
int ErrorManager::ShowMessage(std::uint16_t id, int buttons, int default_button) {
  if (!FindEntry(id)) return 0;
  return ShowCurrent(SubstituteTokens(), MessageIcon::kExclamation, buttons, default_button);
}

}  // namespace ordilan
