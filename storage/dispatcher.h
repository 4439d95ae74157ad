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
#include <cstddef>
#include <cstdint>
#include <span>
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
// run of reading statements that belong together, such as one VIEW statement, a page of a list or
// a report's time slice. Batches nest (an inner one over the same FILE costs nothing more).
//
// A batch may keep other processes' writers waiting while it is open, so it must never stay
// open while this thread waits for the user (a message box, a dialog, an event loop turn): such
// a wait runs under a ReadBatchPause, or the batch ends before it.
class ReadBatch {
 public:
  explicit ReadBatch(FileDesc& file);
  explicit ReadBatch(const std::vector<FileDesc*>& files);
  ~ReadBatch();
  ReadBatch(const ReadBatch&) = delete;
  ReadBatch& operator=(const ReadBatch&) = delete;

 private:
  friend class ReadBatchPause;
  friend std::size_t OpenReadBatches();
  void Begin(FileDesc& file);
  void EndAll();
  void BeginAgain();

  std::vector<std::pair<FileDriver*, FileDesc*>> held_;
  bool paused_ = false;
};

// Ends every read batch open on this thread for its own lifetime and opens them again after:
// around a wait for the user, so that no access lock stays held while nobody reads.
class ReadBatchPause {
 public:
  ReadBatchPause();
  ~ReadBatchPause();
  ReadBatchPause(const ReadBatchPause&) = delete;
  ReadBatchPause& operator=(const ReadBatchPause&) = delete;

 private:
  std::vector<ReadBatch*> paused_;
};

// The number of read batches open (and not paused) on this thread.
std::size_t OpenReadBatches();

// FileDriver::StampOf through the FILE's driver (unknown without one).
ChangeStamp StampOf(FileDesc& file);
// Puts `image` back as record `pointer` of `file` instead of reading it again: the driver makes
// the record current (FileDriver::AdoptRecord) and the image becomes the record buffer, as a GET
// that succeeded leaves them. False, nothing changed, when the driver cannot vouch for the image,
// the image is not a whole record buffer, or the FILE's calls are traced (a trace shows every
// read); the caller then reads the record.
bool ReuseRecord(FileDesc& file, std::int32_t pointer, const ChangeStamp& seen,
                 std::span<const std::uint8_t> image);

// QUERY_VIEW on `file`: the driver's own VIEW entry, or nullptr when the VIEW engine serves.
ViewDriver* QueryViewEntry(FileDesc& file);

// For drivers: post error `code` for `file` (ERRORFILE is the FILE, its name the disk name, or the
// label when the name is empty). Code 0 posts the operating system's last error as 300 + number.
void PostFileError(int code, const FileDesc& file);
// The name messages use for a FILE: its disk name, or its label when it has none yet.
std::string FileDisplayName(const FileDesc& file);

}  // namespace ordilan
