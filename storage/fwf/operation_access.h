#pragma once
// The access one driver operation on an open table runs under, for the whole operation: a scoped
// guard that takes the access lock (file_state.h), re-reads the header when the lock is new,
// joins a LOGOUT transaction before a change, and when it ends commits the change (outside a
// transaction) or rolls it back, and lets the lock go (a read batch may keep a reader slot).
#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"

namespace ordilan::fwf {

class OperationAccess {
 public:
  enum class Kind {
    kRead,
    kWrite,
    kWriteWhole,  // PACK, BUILD of the file: the file is cut to its data end after the commit
  };

  // Takes the lock. On failure *error is set (access denied, not an FWF file), nothing is held,
  // and the operation must not run: check granted().
  OperationAccess(FileDesc& file, FwfFileState& state, Kind kind, int* error);
  // Commits or rolls back as *error says, folding a failed commit into *error; then releases.
  ~OperationAccess();
  OperationAccess(const OperationAccess&) = delete;
  OperationAccess& operator=(const OperationAccess&) = delete;

  bool granted() const { return granted_; }

 private:
  void Commit();

  FwfFileState& state_;
  Kind kind_;
  int* error_;
  bool granted_ = false;
};

}  // namespace ordilan::fwf
