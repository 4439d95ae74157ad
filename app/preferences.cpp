/*
 * Reads and writes the user's settings through AppSettings. Stored text is turned into numbers,
 * and a value that does not parse, or lies outside its range, falls back to a default.
 */
#include "app/preferences.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "app/globals.h"

namespace ordilan {
namespace {

constexpr int kDefaultClearSeconds = 10;
constexpr int kLongestClearSeconds = 3600;

// The whole value as a decimal number; `fallback` when it is anything else.
int ReadNumber(const char* section, const char* key, int fallback) {
  const std::string text = AppSettings.ReadValue(section, key);
  int value = 0;
  const char* end = text.data() + text.size();
  // from_chars must consume the whole text. "12abc" stops at "a", and an empty value or one too
  // large for int sets an error, so all of these read as `fallback`.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end ? value : fallback;
}

}  // namespace

bool ShowPasswordsSetting() { return ReadNumber("Passwords", "Show", 0) == 1; }

void SaveShowPasswordsSetting(bool show) {
  (void)AppSettings.WriteValue("Passwords", "Show", show ? "1" : "0");
}

int ClipboardClearSeconds() {
  const int seconds = ReadNumber("Clipboard", "ClearAfterSeconds", kDefaultClearSeconds);
  // A parsed value outside 1..3600 reads as the default: 0 and 5000 both give 10, while 3600 is
  // kept.
  return seconds >= 1 && seconds <= kLongestClearSeconds ? seconds : kDefaultClearSeconds;
}

bool LeaveOutPasswordsWhenPrinting() {
  return ReadNumber("Print", "LeaveOutPasswords", 0) == 1;
}

std::string TransferFolder() { return AppSettings.ReadValue("Transfer", "Folder"); }

void SaveTransferFolder(const std::string& file_path) {
  // The parent_path of "/home/u/list.csv" is "/home/u". A bare file name such as "list.csv" gives
  // an empty folder, which is not saved.
  const std::string folder = std::filesystem::path(file_path).parent_path().string();
  // A folder the settings file cannot hold on one line is not remembered.
  if (folder.empty() || folder.find_first_of("\r\n") != std::string::npos) return;
  (void)AppSettings.WriteValue("Transfer", "Folder", folder);
}

}  // namespace ordilan
