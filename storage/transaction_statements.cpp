// LOGOUT, COMMIT and ROLLBACK. A transaction spans the drivers of the files given to LOGOUT; the
// runtime remembers one FILE per driver and sends COMMIT and ROLLBACK there. One transaction per
// process, as the drivers keep theirs.
#include <mutex>
#include <vector>

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/dispatcher.h"
#include "storage/statements.h"

namespace ordilan {
namespace {

struct Transaction {
  std::mutex mutex;
  bool active = false;
  std::vector<FileDesc*> participants;  // the first file of each distinct driver
};

Transaction& TheTransaction() {
  static Transaction transaction;
  return transaction;
}

// Sends `op` to every participant; stops at the first failure when `stop_on_error`. The first
// error posted is the one left standing.
bool SendToParticipants(OpCode op, const std::vector<FileDesc*>& participants, bool stop_on_error) {
  ErrorState first_error;
  for (FileDesc* file : participants) {
    Dispatch(op, *file);
    if (ErrorCode() != 0 && first_error.code == 0) {
      first_error = CurrentErrorState();
      if (stop_on_error) break;
    }
  }
  CurrentErrorState() = first_error;
  return first_error.code == 0;
}

}  // namespace

void Logout(std::int32_t seconds, std::span<FileDesc* const> files) {
  ClearError();
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  if (transaction.active) return PostError(kErrorLogoutAlreadyActive);
  if (files.empty()) return PostError(kErrorInvalidParameterCount);

  std::vector<FileDesc*> started;
  for (FileDesc* file : files) {
    if (file == nullptr) return PostError(kErrorInvalidParameterCount);
    FileDriver* driver = DriverOf(*file);
    bool seen = false;
    for (FileDesc* other : started) seen = seen || DriverOf(*other) == driver;
    if (seen) continue;
    // The driver receives the wait time and every listed file that it serves.
    std::vector<DriverArg> args{DriverArg::Number(seconds)};
    for (FileDesc* member : files) {
      if (member != nullptr && DriverOf(*member) == driver)
        args.push_back(DriverArg::File(*member));
    }
    Dispatch(OpCode::kLogout, *file, DriverArgs(args));
    if (ErrorCode() != 0) {
      // Undo the drivers already started, keeping the error of the one that refused.
      const ErrorState refused = CurrentErrorState();
      (void)SendToParticipants(OpCode::kRollback, started, false);
      CurrentErrorState() = refused;
      return;
    }
    started.push_back(file);
  }
  transaction.active = true;
  transaction.participants = std::move(started);
}

void Commit() {
  ClearError();
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  if (!transaction.active) return PostError(kErrorLogoutNotActive);
  if (SendToParticipants(OpCode::kCommit, transaction.participants, true)) {
    transaction.active = false;
    transaction.participants.clear();
  }
}

void Rollback() {
  ClearError();
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  if (!transaction.active) return PostError(kErrorLogoutNotActive);
  (void)SendToParticipants(OpCode::kRollback, transaction.participants, false);
  transaction.active = false;
  transaction.participants.clear();
}

}  // namespace ordilan
