#pragma once
// The user's choices beyond the window layout, kept in "ordilan.INI" through AppSettings:
//
//   [Passwords] Show=0|1              the list shows passwords instead of the mask (0)
//   [Clipboard] ClearAfterSeconds=N   a copied value is taken off the clipboard after N seconds
//                                     (10; 1..3600, anything else reads as 10)
//   [Print] LeaveOutPasswords=0|1     the printed report leaves the Password column empty (0)
//   [Transfer] Folder=PATH            the folder of the file last imported or exported; the file
//                                     dialogs start there (the working directory when unset)
//
// A value that is absent or not a number reads as its default; nothing here fails.
#include <string>

namespace ordilan {

bool ShowPasswordsSetting();
void SaveShowPasswordsSetting(bool show);
int ClipboardClearSeconds();
bool LeaveOutPasswordsWhenPrinting();
std::string TransferFolder();
// Remembers the folder of `file_path`.
void SaveTransferFolder(const std::string& file_path);

}  // namespace ordilan
