#pragma once
// The main list's own actions beyond insert, change, delete and print, each a popup item (after
// the browse list's items, separated) and a key anywhere in the window:
//
//   Show passwords   Ctrl+H        the Password column shows the passwords or a fixed mask
//                                  (the choice is remembered: [Passwords] Show)
//   Copy user id     Ctrl+B        the highlighted row's value onto the clipboard, taken off
//   Copy password    Ctrl+C        again after [Clipboard] ClearAfterSeconds and at exit when
//   Copy URL         Ctrl+Shift+U  it is still there; the password marked secret
//   Open URL         Ctrl+U        the referral URL in the desktop's browser (http and https)
//   Undo delete      Ctrl+Z        adds back the record deleted last in this run, byte for byte
//                                  (again for the one before; the item is disabled when none)
//   Protect with a password…, Change password…, Remove password protection…
//                                  the data file's password (file_protection.h); each enabled
//                                  only when it can act on the file as it is
//
// Nothing copied or opened is written to a log, a trace or standard error.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/clipboard_keeper.h"
#include "app/file_protection.h"
#include "framework/browse/browse_manager.h"
#include "ui/masked_list_rows.h"

namespace ordilan {

class ListActions {
 public:
  // The list's queue field of each value, 1-based.
  struct Fields {
    std::size_t user_id = 0;
    std::size_t password = 0;
    std::size_t url = 0;
  };

  ListActions(WindowRuntime& runtime, BrowseManager& browse, MaskedListRows& rows, Fields fields)
      : runtime_(runtime), browse_(browse), rows_(rows), fields_(fields), clipboard_(runtime) {}

  // Applies the remembered choices; before the window opens.
  void Prepare();
  // Adds the popup items and the keys; after the window manager registered its alerts.
  void Install(WindowId window);
  // Carries out `event` when it is one of these actions (true), or just notes a timer tick.
  bool TakeEvent(const Event& event);
  // Adds a record back to the file; true when it was written (else it has said why).
  using Restorer = std::function<bool(const std::vector<std::uint8_t>& record)>;
  void SetRestorer(Restorer restore) { restore_ = std::move(restore); }
  // A record as it was before the user deleted it.
  void RememberDeleted(std::vector<std::uint8_t> record);
  // Enables the password items that can act on the data file as it is now: "Protect…" on an
  // unprotected file, "Change…" and "Remove…" on a protected one. Called again by whatever may
  // have changed the file's protection (these items, a restore).
  void EnableProtectionItems();

  // The program ends: the clipboard is cleared if it still holds what was copied.
  void Close() { clipboard_.Release(); }

 private:
  void Carry(int action);
  void ShowPasswords(bool show);
  // The highlighted row's field, trailing blanks removed; empty when no row is highlighted.
  std::string RowValue(std::size_t field) const;
  void Copy(std::size_t field, bool secret);
  void OpenUrl();
  void Tell(const std::string& text);
  void UndoDelete();
  void EnableUndo();
  void ChangeProtection(ProtectionChange change);

  WindowRuntime& runtime_;
  BrowseManager& browse_;
  MaskedListRows& rows_;
  Fields fields_;
  ClipboardKeeper clipboard_;
  WindowId window_ = 0;
  bool show_passwords_ = false;
  std::string show_item_;  // the popup items' names
  std::string undo_item_;
  std::string protect_item_;
  std::string change_password_item_;
  std::string remove_protection_item_;
  Restorer restore_;
  std::vector<std::vector<std::uint8_t>> deleted_;  // oldest first
};

}  // namespace ordilan
