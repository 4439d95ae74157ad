#include "storage/fwf/operation_access.h"

#include "runtime/error_codes.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/table_records.h"
#include "storage/fwf/transaction.h"

namespace ordilan::fwf {

OperationAccess::OperationAccess(FileDesc& file, FwfFileState& state, Kind kind, int* error)
    : state_(state), kind_(kind), error_(error) {
  const bool writes = kind != Kind::kRead;
  // A reader slot a read batch kept is given up before a write: the writer's lock is new, and
  // so is its look at the header, since another open may commit between the two locks.
  if (writes && !state.writer && state.reader_slot >= 0) state.UnlockAccess();
  const bool had_lock = state.writer || state.reader_slot >= 0;
  if (!(writes ? state.LockWriter() : state.LockReader()).ok()) {
    *error = kErrorAccessDenied;
    return;
  }
  if (!had_lock && !state.exclusive) {
    const Status refreshed = state.store->Refresh();
    if (refreshed.Is(StatusKind::kNotFwf)) {
      state.UnlockAccess();
      *error = kErrorInvalidDataFile;
      return;
    }
  }
  granted_ = true;
  if (!writes) return;
  JoinTransaction(file, state);
  // A transaction that has changed too many pages to keep them in memory takes no more.
  *error = TableRecords::ErrorOf(state.store->HasRoomForChanges());
  if (*error != 0) granted_ = false;
}

OperationAccess::~OperationAccess() {
  if (kind_ == Kind::kRead) {
    state_.EndRead();
    return;
  }
  if (state_.writer) Commit();
  state_.UnlockAccess();
}

void OperationAccess::Commit() {
  const bool whole = kind_ == Kind::kWriteWhole;
  if (state_.in_transaction) {
    if (*error_ == 0 && whole) state_.truncate_at_commit = true;  // cut once the COMMIT has written
    return;
  }
  PageStore& store = *state_.store;
  if (*error_ != 0) {
    store.Rollback().IgnoreError();
    return;
  }
  store.Erase(TransactionHeader()).IgnoreError();  // a finished transaction's marker
  const Status committed = store.Commit();
  if (!committed.ok()) {
    *error_ = TableRecords::ErrorOf(committed);
    store.Rollback().IgnoreError();
  } else if (whole) {
    *error_ = TableRecords::ErrorOf(store.TruncateToDataEnd());
  } else {
    store.ReleaseShadowTail().IgnoreError();  // the commit stands whether or not the cut is made
  }
}

}  // namespace ordilan::fwf
