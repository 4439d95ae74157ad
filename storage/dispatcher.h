#pragma once
// The one path from a statement to a driver. Every file statement calls Dispatch with its operation
// code, its FILE and its remaining arguments; every VIEW statement calls DispatchView.
//
// Dispatch, in order:
//   1. clears the calling thread's error state (ERRORCODE reflects the last statement only);
//   2. finds the FILE's driver by its declared name (unknown: error 80, the driver text names it);
//   3. answers QUERY_KEY and QUERY_VIEW with 0, and CLEAR with nothing, for a driver that does not
//      list them; everything else goes to the driver entry;
//   4. traces the call when the driver's trace switches are on for this FILE (driver_trace.h);
//   5. remembers whether the call posted an error, which makes EOF and BOF true.
//
// DispatchView fills a VIEW's entry on the first call (the primary file's own view support if its
// driver's QUERY_VIEW answers non-zero, otherwise the registered VIEW engine) and empties it again
// after CLOSE.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "storage/driver.h"
#include "storage/file_desc.h"
#include "storage/op_codes.h"
#include "storage/view_desc.h"

namespace ordilan {

std::int32_t Dispatch(OpCode op, FileDesc& file, DriverArgs args = {});
std::int32_t DispatchView(OpCode op, ViewDesc& view, DriverArgs args = {});

// The VIEW engine that serves every VIEW whose primary driver has no view support of its own.
// Registered once at start-up by the engine; nullptr leaves VIEW statements failing with 80.
void SetViewEngine(ViewDriver* engine);
ViewDriver* CurrentViewEngine();

// The driver of a FILE, looked up by its declared name; nullptr when none is registered.
FileDriver* DriverOf(FileDesc& file);

// Holds a read batch (FileDriver::BeginReadBatch) on each FILE given for its own lifetime: for a
// run of reading statements that belong together, such as one VIEW statement.
class ReadBatch {
 public:
  explicit ReadBatch(FileDesc& file);
  explicit ReadBatch(const std::vector<FileDesc*>& files);
  ~ReadBatch();
  ReadBatch(const ReadBatch&) = delete;
  ReadBatch& operator=(const ReadBatch&) = delete;

 private:
  void Begin(FileDesc& file);

  std::vector<std::pair<FileDriver*, FileDesc*>> held_;
};

// QUERY_VIEW on `file`: the driver's own VIEW entry, or nullptr when the VIEW engine serves.
ViewDriver* QueryViewEntry(FileDesc& file);

// For drivers: post error `code` for `file` (ERRORFILE is the FILE, its name the disk name, or the
// label when the name is empty). Code 0 posts the operating system's last error as 300 + number.
void PostFileError(int code, const FileDesc& file);
// The name messages use for a FILE: its disk name, or its label when it has none yet.
std::string FileDisplayName(const FileDesc& file);

}  // namespace ordilan
