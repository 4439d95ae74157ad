#pragma once
// The data file's password: asked for at start when the file is protected, and the list's popup
// actions that turn protection on, change the password or turn it off.
//
// Passwords are typed into a masked entry of a small window ("Password"), so that the batch mode
// answers it as any other window (type, press). Esc (the Cancel button) gives up: at start, the
// program ends. Each wrong password at start is refused after a delay that doubles (1 s, 2 s,
// 4 s ... at most 30 s); the delay goes through a replaceable function so tests never sleep.
// Typed passwords are wiped from the entry and from memory once the key is derived.
#include <functional>
#include <string>

#include "framework/data/file_manager.h"
#include "ui/window_runtime.h"

namespace ordilan {

// Waits `milliseconds`; the program's default really sleeps.
using PasswordDelay = std::function<void(int milliseconds)>;
// Replaces the delay (an empty function restores the real one); returns the previous one.
PasswordDelay SetPasswordDelay(PasswordDelay delay);
// The delay after the `wrong_count`-th wrong password in a row (1-based).
int WrongPasswordDelayMs(int wrong_count);

// Before the data file is opened: true when it may be opened (not protected, missing, or
// unlocked with the password typed); false when the user gave up at the password window.
bool UnlockDataFileAtStart(WindowRuntime& runtime, const std::string& file_name);

// Whether the FWF file `file_name` ("data", "data.BAK") is protected with a password; false
// also when it cannot be read (whoever opens it then reports why).
bool IsProtectedFile(const std::string& file_name);

enum class ProtectionChange { kProtect, kChangePassword, kRemove };

// Carries out a popup action on the file `data` manages: asks for the passwords it needs, closes
// the file, rewrites it, opens it again and says what it did (for a protection, also that an
// older backup is not protected). True when the file changed; otherwise the user cancelled or
// was told why nothing changed.
bool ChangeDataFileProtection(WindowRuntime& runtime, FileManager& data, ProtectionChange change);

}  // namespace ordilan
