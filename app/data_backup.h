#pragma once
// The safety copy of `data`: "data.BAK", beside "data.FWF", made through the driver's COPY (a
// temporary file flushed and renamed into place, so the name never shows half a copy).
//
// Before the first write of a run the program copies `data` there, unless the copy already
// there was made today: so the backup holds the file as it was before the day's first change,
// and is replaced at most once a day. A restore keeps the file it replaces as
// "data-before-restore.FWF" first, then copies the backup over "data.FWF"; until that last
// rename the current file is untouched, so a failed restore loses nothing.
//
// Used on the UI thread; `data` is the program's declaration (app/data_dictionary.h).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "storage/file_desc.h"

namespace ordilan {

inline constexpr const char* kDataBackupName = "data.BAK";
inline constexpr const char* kBeforeRestoreName = "data-before-restore.FWF";

// "Today" is the runtime's clock (runtime/clock.h), so tests can move it.
class DataBackup {
 public:
  // Called before every write; only the first call of a run looks at the backup. Copies the
  // open `data` when no backup was made today. Returns why the copy failed, or "" (also when
  // nothing had to be copied).
  std::string BeforeWrite(FileDesc& data);

 private:
  bool looked_ = false;
};

struct BackupFacts {
  std::chrono::system_clock::time_point made;
  std::int32_t records = 0;
};
// The backup's time and record count; nullopt when there is none. `problem` says why an
// existing backup cannot be read (then it must not be restored).
std::optional<BackupFacts> InspectBackup(std::string& problem);

// "13 Dec 2026 14:05", local time.
std::string DescribeTime(std::chrono::system_clock::time_point when);

// Replaces the file of `data` by the backup: keeps the current file as kBeforeRestoreName
// (through `data`'s own open), then, once `close_data` has closed every open of it in this
// process, copies the backup over it. `reopen_data` runs in every case after `close_data` ran.
// Returns why it failed, or "".
std::string RestoreBackup(FileDesc& data, const std::function<void()>& close_data,
                          const std::function<void()>& reopen_data);

}  // namespace ordilan
