/*
 * Makes the daily safety copy of the data file through the driver's Copy, reports that copy's time
 * and record count, formats times for display and restores the copy. BeforeWrite looks once per
 * DataBackup object and skips the copy when the backup's modification time falls on the clock's
 * current day. RestoreBackup first copies the live file aside through its own open, then closes it
 * and copies the backup over its name.
 */
#include "app/data_backup.h"

#include <sys/stat.h>

#include <ctime>

#include "app/data_dictionary.h"
#include "runtime/clock.h"
#include "runtime/error_state.h"
#include "storage/statements.h"

namespace ordilan {
namespace {

std::optional<std::chrono::system_clock::time_point> ModifiedAt(const char* path) {
  struct stat facts;
  if (::stat(path, &facts) != 0) return std::nullopt;
  // Only whole seconds are kept; the nanoseconds of st_mtim are dropped.
  return std::chrono::system_clock::from_time_t(facts.st_mtim.tv_sec);
}

bool MadeToday(std::chrono::system_clock::time_point made) {
  const std::time_t time = std::chrono::system_clock::to_time_t(made);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return false;
  const LocalDateTime today = CurrentClock().Now();
  // The file time is read in the system's local zone and compared with the runtime clock by year,
  // month and day only.
  return local.tm_year + 1900 == today.year && local.tm_mon + 1 == today.month &&
         local.tm_mday == today.day;
}

std::string LastError() {
  std::string why = ErrorText();
  if (!CurrentErrorState().driver_text.empty()) why += ": " + CurrentErrorState().driver_text;
  return why;
}

}  // namespace

std::string DataBackup::BeforeWrite(FileDesc& data) {
  // looked_ is set before the copy, so a failed copy is not tried again by this object.
  if (looked_) return {};
  looked_ = true;
  const auto made = ModifiedAt(kDataBackupName);
  if (made && MadeToday(*made)) return {};
  Copy(data, kDataBackupName);
  return ErrorCode() == 0 ? std::string() : LastError();
}

std::optional<BackupFacts> InspectBackup(std::string& problem) {
  problem.clear();
  const auto made = ModifiedAt(kDataBackupName);
  if (!made) return std::nullopt;
  BackupFacts facts;
  facts.made = *made;
  std::unique_ptr<FileDesc> backup = NewDataDeclaration(kDataBackupName);
  Open(*backup, kReadOnly | kDenyNone);
  if (ErrorCode() != 0) {
    problem = LastError();
    // A backup that exists but cannot be opened still returns facts, with records left at 0 and
    // problem set.
    return facts;
  }
  facts.records = Records(*backup);
  if (ErrorCode() != 0) problem = LastError();
  Close(*backup);
  return facts;
}

std::string DescribeTime(std::chrono::system_clock::time_point when) {
  const std::time_t time = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return "?";
  char text[64];
  return std::strftime(text, sizeof text, "%d %b %Y %H:%M", &local) > 0 ? text : "?";
}

std::string RestoreBackup(FileDesc& data, const std::function<void()>& close_data,
                          const std::function<void()>& reopen_data) {
  Copy(data, kBeforeRestoreName);
  if (ErrorCode() != 0) return "the current file could not be kept aside: " + LastError();
  close_data();
  std::unique_ptr<FileDesc> backup = NewDataDeclaration(kDataBackupName);
  Copy(*backup, data.name);
  // The error is taken before reopen_data runs, since its calls could replace the error state.
  const std::string why = ErrorCode() == 0 ? std::string() : LastError();
  reopen_data();
  return why;
}

}  // namespace ordilan
