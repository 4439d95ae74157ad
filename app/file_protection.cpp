/*
 * Handles the data file's password: asks for it at start, and protects, re-keys or unprotects the
 * file from the list's popup. AskPassword shows a modal window whose entry writes straight into a
 * SecretBytes buffer, and returns the text without its space padding. UnlockDataFileAtStart and
 * ChangeDataFileProtection read the file's protection block first. They then ask for passwords and
 * call the fwf protection functions. Failures are turned into messages by Explain. Wrong passwords
 * at start are followed by a growing wait, which goes through a replaceable delay function.
 */
#include "app/file_protection.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/data_backup.h"
#include "runtime/value_ref.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/protection.h"
#include "storage/fwf/table.h"
#include "storage/os/secret_bytes.h"
#include "storage/statements.h"
#include "ui/event_codes.h"

namespace ordilan {
namespace {

constexpr const char* kCaption = "Quessel organizer";
// Upper limit of the wait after a wrong password; WrongPasswordDelayMs reaches it from the sixth
// wrong password on.
constexpr int kMaxDelayMs = 30000;
// The entry's picture and the SecretBytes buffer are both this long, so the entry's storage and
// the buffer match.
constexpr std::size_t kPasswordLength = 64;

// Control numbers of the password window, starting at 1.
enum PasswordControl : int { kPrompt = 1, kEntry, kOk, kCancel };

// An empty function means the real sleep in Wait; SetPasswordDelay swaps this single instance.
PasswordDelay& Delay() {
  static PasswordDelay delay;
  return delay;
}

void Wait(int milliseconds) {
  if (Delay()) {
    Delay()(milliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

// `typed` receives what is typed: it lives in memory kept out of swap and core dumps.
WindowDefinition PasswordWindow(const std::string& prompt, ValueRef* typed) {
  WindowDefinition window;
  window.name = "PasswordWindow";
  window.title = "Password";
  window.place = {0, 0, 170, 60};
  window.flags = kWindowSystemMenu | kWindowCentered | kWindowModal;
  window.controls = {
      MakeControl(kPrompt, ControlType::kText, prompt, {6, 6, 158, 10}),
      MakeControl(kEntry, ControlType::kEntry, "", {6, 18, 158, 12}),
      MakeControl(kOk, ControlType::kButton, "OK", {66, 38, 46, 14}),
      MakeControl(kCancel, ControlType::kButton, "Cancel", {118, 38, 46, 14}),
  };
  // The entry is masked, and it writes into `typed` through its use binding rather than into a
  // copy.
  ControlDefinition& entry = *window.Control(kEntry);
  entry.picture = "@s" + std::to_string(kPasswordLength);
  entry.flags |= kControlPassword;
  entry.use = typed;
  window.Control(kOk)->flags |= kControlDefault;
  window.Control(kCancel)->flags |= kControlStandardCancel;
  return window;
}

// What the user typed, or nullopt when they cancelled (Esc, Cancel, closing the window).
std::optional<os::SecretBytes> AskPassword(WindowRuntime& runtime, const std::string& prompt) {
  os::SecretBytes typed(kPasswordLength);
  // The buffer starts as all spaces, the form a STRING field's padding takes.
  std::fill(typed.data(), typed.data() + kPasswordLength, ' ');
  const std::unique_ptr<ValueRef> typed_ref =
      MakeValueRef(TypeCode::kString, typed.data(), kPasswordLength);
  const WindowId window = runtime.OpenDefinition(PasswordWindow(prompt, typed_ref.get()));
  // A window id of 0 means the window did not open, which is treated like a cancel.
  if (window == 0) return std::nullopt;
  runtime.SelectControl(window, kEntry);
  std::optional<os::SecretBytes> password;
  for (;;) {
    const Event event = runtime.Accept(window);
    // No event, or closing the window, leaves `password` empty, the same as Cancel.
    if (event.code == kEventNone || event.code == kEventCloseWindow) break;
    if (event.code != kEventAccepted) continue;
    if (event.control == kCancel) break;
    if (event.control == kOk) {
      std::string_view text = typed.view();
      // Cuts the trailing spaces; if all 64 bytes are spaces, find_last_not_of gives npos, npos +
      // 1 is 0, and the whole text is removed, leaving it empty.
      text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));  // the picture's pad
      password = os::SecretBytes::Of(text);
      break;
    }
  }
  // The window is closed on every path out of the loop, OK or cancel.
  runtime.CloseWindow(window);
  return password;
}

void Tell(WindowRuntime& runtime, const std::string& text,
          MessageIcon icon = MessageIcon::kExclamation) {
  MessageBoxRequest box;
  box.caption = kCaption;
  box.text = text;
  box.icon = icon;
  (void)runtime.ShowMessageBox(box);
}

// What a change that went through did, in the user's words.
std::string Done(ProtectionChange change) {
  switch (change) {
    case ProtectionChange::kProtect: {
      std::string text =
          "The data file is now protected with a password. Without the password its records "
          "cannot be read: keep it safe.";
      // The note is added only when a backup file exists in the current folder.
      if (std::filesystem::exists(kDataBackupName)) {
        text += std::string("\n\nThe backup ") + kDataBackupName +
                " was made before and is not protected; the next day's backup replaces it with a "
                "protected copy.";
      }
      return text;
    }
    case ProtectionChange::kChangePassword:
      return "The password was changed.";
    case ProtectionChange::kRemove:
      return "The data file is no longer protected with a password.";
  }
  // Reached only if `change` holds a value outside the enum.
  return {};
}

std::string PathOf(const std::string& file_name) {
  fwf::FwfFileName name;
  // If the name cannot be split, the name itself is used as the path.
  if (!fwf::SplitFileName(file_name, os::DefaultFileSystem(), &name)) return file_name;
  return name.path;
}

std::string Explain(const fwf::Status& status) {
  switch (status.kind()) {
    case fwf::StatusKind::kWrongPassword:
      return "Wrong password. Nothing was changed.";
    case fwf::StatusKind::kIo:
      // A sharing violation gets its own advice; any other I/O failure reports the system error
      // number.
      if (status.number() == os::kSharingViolation) {
        return "The data file is open in another program. Close it there first; nothing was "
               "changed.";
      }
      return "The data file could not be rewritten (system error " +
             std::to_string(status.number()) + "); it was left as it was.";
    case fwf::StatusKind::kCorrupt:
      return fwf::CorruptionMessage(status.number());
    default:
      // Every other status kind is reported as a file that is not this program's.
      return "The data file cannot be protected: it is not a data file of this program.";
  }
}

// Asks twice for a new password; nullopt when the user cancelled or the two differ.
std::optional<os::SecretBytes> AskNewPassword(WindowRuntime& runtime) {
  std::optional<os::SecretBytes> first = AskPassword(runtime, "New password:");
  if (!first) return std::nullopt;
  // An empty first password is refused before the second prompt, so a blank entry never protects
  // the file.
  if (first->empty()) {
    Tell(runtime, "A password cannot be empty. Nothing was changed.");
    return std::nullopt;
  }
  std::optional<os::SecretBytes> again = AskPassword(runtime, "The new password again:");
  if (!again) return std::nullopt;
  // Only matching entries pass; cancelling either prompt returns nullopt with no message.
  if (again->view() != first->view()) {
    Tell(runtime, "The two passwords differ. Nothing was changed.");
    return std::nullopt;
  }
  return first;
}

}  // namespace

PasswordDelay SetPasswordDelay(PasswordDelay delay) {
  // The previous function is moved out before the new one is stored, so the caller can restore it
  // later.
  PasswordDelay previous = std::move(Delay());
  Delay() = std::move(delay);
  return previous;
}

int WrongPasswordDelayMs(int wrong_count) {
  // The wait doubles from 1 s: for example 1 gives 1000 ms and 5 gives 16000 ms, while 6 would
  // give 32000 and is capped at 30000. Counts above 6 return the cap without shifting further.
  if (wrong_count < 1) return 0;
  if (wrong_count > 6) return kMaxDelayMs;
  return std::min(kMaxDelayMs, 1000 << (wrong_count - 1));
}

bool IsProtectedFile(const std::string& file_name) {
  fwf::ProtectionInfo info;
  return fwf::ReadProtection(os::DefaultFileSystem(), PathOf(file_name), &info).ok() &&
         info.is_protected;
}

bool UnlockDataFileAtStart(WindowRuntime& runtime, const std::string& file_name) {
  const std::string path = PathOf(file_name);
  fwf::ProtectionInfo info;
  // A missing or unreadable file, or a damaged key block, is for the open to report.
  if (!fwf::ReadProtection(os::DefaultFileSystem(), path, &info).ok() || !info.is_protected) {
    return true;
  }
  // `wrong` counts failures in a row, so the delay grows with each wrong password until the user
  // cancels or unlocks.
  for (int wrong = 0;;) {
    std::optional<os::SecretBytes> password =
        AskPassword(runtime, "The data file is protected. Its password:");
    if (!password) return false;
    const fwf::Status status = fwf::UnlockFile(os::DefaultFileSystem(), path, password->view());
    if (status.ok()) {
      // Once the file is unlocked, the process is kept out of core dumps.
      os::ExcludeProcessFromCoreDumps();
      return true;
    }
    // Failures other than a wrong password return true without asking again; the open that follows
    // meets the same problem.
    if (!status.Is(fwf::StatusKind::kWrongPassword)) return true;  // the open says what is wrong
    // The wait comes before the message, so the next try is only possible after the delay.
    Wait(WrongPasswordDelayMs(++wrong));
    Tell(runtime, "Wrong password.");
  }
}

bool ChangeDataFileProtection(WindowRuntime& runtime, FileManager& data, ProtectionChange change) {
  const std::string path = PathOf(data.FILENAMEVALUE);
  fwf::ProtectionInfo info;
  fwf::Status status = fwf::ReadProtection(os::DefaultFileSystem(), path, &info);
  if (!status.ok()) {
    Tell(runtime, Explain(status));
    return false;
  }
  // Protecting an already protected file, or changing or removing protection on an unprotected
  // one, is refused before any password is asked.
  if (info.is_protected == (change == ProtectionChange::kProtect)) {
    Tell(runtime, info.is_protected ? "The data file is already protected with a password."
                                    : "The data file is not protected with a password.");
    return false;
  }
  std::optional<os::SecretBytes> current;
  // Only a file that is already protected needs its current password.
  if (change != ProtectionChange::kProtect) {
    current = AskPassword(runtime, "The current password:");
    if (!current) return false;
  }
  std::optional<os::SecretBytes> next;
  // Removing protection needs no new password; protecting and changing ask for it twice.
  if (change != ProtectionChange::kRemove) {
    next = AskNewPassword(runtime);
    if (!next) return false;
  }
  // The rewrite needs the file to itself: it is closed underneath the manager, which keeps its
  // count of users, and opened again after, as a lazy open would.
  FileThreadInfo& use = data.ThreadInfo();
  // The manager's user count shows whether the file is open now; it is closed and the count set to
  // 0 so the rewrite can have the file alone.
  const bool was_open = use.USED != 0;
  if (was_open) {
    Close(*data.FILE);
    use.USED = 0;
  }
  status = fwf::ChangeFileProtection(
      os::DefaultFileSystem(), path,
      current ? std::optional<std::string_view>(current->view()) : std::nullopt,
      next ? std::optional<std::string_view>(next->view()) : std::nullopt);
  // The file is taken again whenever it was open before, even if the rewrite failed, so the
  // manager's state matches what it had.
  if (was_open) (void)data.ClaimFile();
  if (!status.ok()) {
    Tell(runtime, Explain(status));
    return false;
  }
  // The core-dump exclusion follows only when a new password was set; after a removal there is
  // none.
  if (next) os::ExcludeProcessFromCoreDumps();
  Tell(runtime, Done(change), MessageIcon::kInformation);
  return true;
}

}  // namespace ordilan
