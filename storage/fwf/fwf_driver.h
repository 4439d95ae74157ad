#pragma once
// The FWF file driver ("FERNWOOD"): the driver entry behind the file statements for FILEs declared
// with DRIVER('FWF'). Each FILE names one table of one FWF file; the driver keeps an FwfFileState
// behind the FILE from OPEN or CREATE to CLOSE.
//
// Sharing: a file opened with sharing other than "others may do nothing" is coordinated with
// other opens (in this or other processes) by the access locks of file_state.h; every
// operation re-reads the header first (in a read batch: the first read), and a change is
// committed at the end of the operation unless a LOGOUT transaction holds it
// (operation_access.h). Transactions: transaction.h.
//
// Threads: the runtime calls the entry for one FILE on one thread at a time; the transaction
// state is per process and guarded.
#include <cstdint>

#include "storage/driver.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

class FwfFileState;

class FwfDriver final : public FileDriver {
 public:
  std::int32_t Call(OpCode op, FileDesc& file, DriverArgs args) override;
  // Reading operations of a batch share one reader slot and one header check (file_state.h).
  void BeginReadBatch(FileDesc& file) override;
  void EndReadBatch(FileDesc& file) override;
  // Known while the FILE's access lock is held (or it is opened exclusively): the header as the
  // lock's header check found it, and this process's changes to FWF files so far.
  ChangeStamp StampOf(FileDesc& file) override;
  bool AdoptRecord(FileDesc& file, std::int32_t pointer, const ChangeStamp& seen) override;

  // The file system files are opened through (tests inject a fault-injecting one).
  void set_file_system(os::FileSystem* fs) { fs_ = fs; }
  os::FileSystem* file_system() const { return fs_; }

 private:
  std::int32_t Serve(OpCode op, FileDesc& file, DriverArgs args, int* error);
  // An operation on the open table: under its access lock, committed when it changed the file.
  std::int32_t ServeOpenTable(OpCode op, FileDesc& file, FwfFileState& state, DriverArgs args,
                              int* error);
  // BUILDevent: runs the BUILD or PACK remembered for `file`, marked as building.
  std::int32_t RunPendingBuild(FileDesc& file, FwfFileState& state, int* error);

  os::FileSystem* fs_ = os::DefaultFileSystem();
};

// The process's FWF driver, registered under "FERNWOOD" (short name "FWF") on first use.
FwfDriver& TheFwfDriver();

}  // namespace ordilan::fwf
