/*
 * Handles the main list's popup actions, each an event, a label and a key in one table. Prepare
 * applies the remembered password display before the window opens; Install then adds the items,
 * keeps each item's name for later checks and enables the undo and password items. TakeEvent
 * routes timer ticks to the clipboard keeper and the chosen items to Carry. Deleted records pile
 * up for undo, and the password items follow the data file's protection.
 */
#include "app/list_actions.h"

#include <string>

#include "app/globals.h"
#include "app/popup_actions.h"
#include "app/preferences.h"
#include "app/referral_url.h"
#include "ui/key_codes.h"

namespace ordilan {

namespace {

// The events the popup items post to the window.
enum Action : int {
  // The actions are consecutive event codes, starting 32 above kEventUser.
  kShowPasswords = kEventUser + 32,
  kCopyUserId,
  kCopyPassword,
  kCopyUrl,
  kOpenUrl,
  kUndoDelete,
  kProtectFile,
  kChangePassword,
  kRemoveProtection,
};

// Each entry is the event posted, the label with its & mnemonic, and the window-wide key; 0 gives
// no key.
constexpr PopupAction kActions[] = {
    {kShowPasswords, "Show pass&words", kCtrlKey | 'H'},
    {kCopyUserId, "Cop&y user id", kCtrlKey | 'B'},
    {kCopyPassword, "Copy pa&ssword", kCtrlKey | 'C'},
    {kCopyUrl, "Copy &URL", kCtrlKey | kShiftKey | 'U'},
    {kOpenUrl, "&Open URL", kCtrlKey | 'U'},
    {kUndoDelete, "U&ndo delete", kCtrlKey | 'Z'},
    // The data file's password (file_protection.h); no keys of their own.
    {kProtectFile, "Protect wit&h a password\x85", 0},
    {kChangePassword, "Chan&ge password\x85", 0},
    {kRemoveProtection, "Remove password prot&ection\x85", 0},
};

// Window-wide alert-key slots of these actions; the browse list's are the list's own.
constexpr int kFirstKeySlot = 1;
// How often the main window looks whether the clipboard is due for clearing: every second.
constexpr int kClipboardTickHundredths = 100;
// The caption of every message box these actions show.
constexpr const char* kCaption = "Quessel organizer";

}  // namespace

void ListActions::Prepare() {
  // The Password column is masked whenever passwords are not shown.
  show_passwords_ = ShowPasswordsSetting();
  rows_.SetMasked(static_cast<int>(fields_.password), !show_passwords_);
}

void ListActions::Install(WindowId window) {
  window_ = window;
  // The loop below pairs names[i] with kActions[i], so it takes the returned names to follow the
  // table's order.
  const std::vector<std::string> names =
      InstallPopupActions(runtime_, window, browse_.POPUP.get(), kActions, kFirstKeySlot);
  show_item_.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (kActions[i].action == kShowPasswords) show_item_ = names[i];
    if (kActions[i].action == kUndoDelete) undo_item_ = names[i];
    if (kActions[i].action == kProtectFile) protect_item_ = names[i];
    if (kActions[i].action == kChangePassword) change_password_item_ = names[i];
    if (kActions[i].action == kRemoveProtection) remove_protection_item_ = names[i];
  }
  // The check mark shows the remembered choice.
  if (browse_.POPUP != nullptr) browse_.POPUP->SetItemCheck(show_item_, show_passwords_);
  EnableUndo();
  EnableProtectionItems();
}

bool ListActions::TakeEvent(const Event& event) {
  if (event.code == kEventTimer) {
    // A false Tick stops the timer by setting it to 0; the tick is not consumed, so it returns
    // false.
    if (!clipboard_.Tick()) runtime_.SetTimer(window_, 0);
    return false;
  }
  const int action = ChosenPopupAction(runtime_, event, kActions);
  // 0: the event is not one of these actions.
  if (action == 0) return false;
  Carry(action);
  return true;
}

void ListActions::Carry(int action) {
  switch (action) {
    case kShowPasswords:
      ShowPasswords(!show_passwords_);
      break;
    case kCopyUserId:
      Copy(fields_.user_id, false);
      break;
    case kCopyPassword:
      Copy(fields_.password, true);
      break;
    case kCopyUrl:
      Copy(fields_.url, false);
      break;
    case kOpenUrl:
      OpenUrl();
      break;
    case kUndoDelete:
      UndoDelete();
      break;
    case kProtectFile:
      ChangeProtection(ProtectionChange::kProtect);
      break;
    case kChangePassword:
      ChangeProtection(ProtectionChange::kChangePassword);
      break;
    case kRemoveProtection:
      ChangeProtection(ProtectionChange::kRemove);
      break;
    default:
      break;
  }
}

void ListActions::ShowPasswords(bool show) {
  show_passwords_ = show;
  rows_.SetMasked(static_cast<int>(fields_.password), !show);
  SaveShowPasswordsSetting(show);
  if (browse_.POPUP != nullptr) browse_.POPUP->SetItemCheck(show_item_, show);
  runtime_.Display(window_, browse_.LISTCONTROL);
}

std::string ListActions::RowValue(std::size_t field) const {
  const int row = browse_.CURRENTCHOICE;
  // Rows are 1-based; a field of 0 (a Fields member never set) gives nothing; the queue's fields
  // are 0-based, hence field - 1.
  if (row < 1 || row > browse_.Rows() || field == 0) return {};
  const auto value = browse_.LISTQUEUE->Field(static_cast<std::size_t>(row), field - 1);
  if (value == nullptr) return {};
  std::string text = value->GetText();
  // "abc  " becomes "abc"; an all-blank value gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ListActions::Copy(std::size_t field, bool secret) {
  const std::string text = RowValue(field);
  if (text.empty()) {
    runtime_.Beep();  // no row, or nothing in this column: the clipboard keeps what it has
    return;
  }
  // The passwords go in marked secret, so the keeper can clear them after the configured seconds.
  clipboard_.Put(text, secret, ClipboardClearSeconds());
  // Ticks every 100 hundredths, once a second, until TakeEvent sees Tick return false.
  runtime_.SetTimer(window_, kClipboardTickHundredths);
}

void ListActions::OpenUrl() {
  // Without a highlighted row there is no URL to check.
  if (browse_.CURRENTCHOICE < 1 || browse_.CURRENTCHOICE > browse_.Rows()) {
    runtime_.Beep();
    return;
  }
  // A refusal shows its reason; a URL without a scheme is opened only after the user agrees to its
  // https form.
  const UrlCheck check = CheckReferralUrl(RowValue(fields_.url));
  switch (check.verdict) {
    case UrlCheck::Verdict::kRefuse:
      Tell(check.reason);
      return;
    case UrlCheck::Verdict::kAskHttps: {
      MessageBoxRequest box;
      box.caption = kCaption;
      box.text = "The referral URL has no scheme. Open it as " + check.url + " ?";
      box.icon = MessageIcon::kQuestion;
      box.buttons = kButtonYes | kButtonNo;
      // Enter or a stray click opens nothing.
      box.default_button = kButtonNo;
      if (runtime_.ShowMessageBox(box) != kButtonYes) return;
      break;
    }
    case UrlCheck::Verdict::kOpen:
      break;
  }
  if (!runtime_.OpenUrl(check.url)) Tell("No web browser could open the referral URL.");
}

void ListActions::RememberDeleted(std::vector<std::uint8_t> record) {
  // The newest is at the back, so undo puts back the last deleted first.
  deleted_.push_back(std::move(record));
  EnableUndo();
}

void ListActions::EnableUndo() {
  if (browse_.POPUP != nullptr) browse_.POPUP->SetItemEnabled(undo_item_, !deleted_.empty());
}

void ListActions::EnableProtectionItems() {
  if (browse_.POPUP == nullptr) return;
  // Decided by the file named in FILENAMEVALUE, as it is on disk now.
  const bool is_protected = IsProtectedFile(DataFile.FILENAMEVALUE);
  browse_.POPUP->SetItemEnabled(protect_item_, !is_protected);
  browse_.POPUP->SetItemEnabled(change_password_item_, is_protected);
  browse_.POPUP->SetItemEnabled(remove_protection_item_, is_protected);
}

void ListActions::UndoDelete() {
  // Beeps when nothing was deleted in this run or no restorer was set.
  if (deleted_.empty() || !restore_) {
    runtime_.Beep();
    return;
  }
  // Kept until the write succeeds: a refused write (a duplicate key since) loses nothing.
  if (!restore_(deleted_.back())) return;
  deleted_.pop_back();
  EnableUndo();
  // The list is reloaded so that the restored record shows.
  browse_.ReloadFromFile();
  browse_.RefreshControls();
  runtime_.SelectControl(window_, browse_.LISTCONTROL);
}

void ListActions::Tell(const std::string& text) {
  MessageBoxRequest box;
  box.caption = kCaption;
  box.text = text;
  box.icon = MessageIcon::kExclamation;
  (void)runtime_.ShowMessageBox(box);
}

void ListActions::ChangeProtection(ProtectionChange change) {
  // The rewrite closes the file and forgets where it stood: the highlighted record is found
  // again by its position, so the list keeps its highlight.
  std::string position;
  // A position is taken only when a row could be fetched; an empty one skips the refetch below.
  if (browse_.FetchSelectedRow()) position = DataFile.Position();
  const bool changed = ChangeDataFileProtection(runtime_, DataFile, change);
  // Also when nothing changed: another program may have changed the protection meanwhile.
  EnableProtectionItems();
  if (!changed) return;
  // A failed refetch is ignored: the list reloads anyway, only its highlight may move.
  if (!position.empty()) (void)DataFile.Refetch(position);
  browse_.ReloadFromFile();
  browse_.RefreshControls();
  runtime_.SelectControl(window_, browse_.LISTCONTROL);
}

}  // namespace ordilan
