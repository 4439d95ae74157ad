/*
 * Keeps one process-wide transaction behind a mutex: BeginTransaction marks it active, each file
 * changed afterwards joins once with the path of its control file, and every COMMIT or ROLLBACK on
 * an active transaction ends it and releases the joined files. A commit of zero or one file is
 * that file's own commit. Over two or more files it writes a clock-derived number into each
 * distinct control file, then stores a marker record with phase one in each joined file, erases
 * the numbers, and runs phase two. The recovery callback reads that marker and keeps the commit
 * unless the control file still holds the number.
 */
#include "storage/fwf/transaction.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/error_codes.h"
#include "storage/fwf/corruption.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/table_records.h"

namespace ordilan::fwf {
namespace {

// Distinct control files one transaction holds before a join reports a corruption check; the file
// still joins past it.
constexpr std::size_t kMaxControlFiles = 100;

// One file in the transaction; both pointers refer to objects owned elsewhere, and
// LeaveTransaction finds the entry by the descriptor's address.
struct Joined {
  FileDesc* file;
  FwfFileState* state;
  std::string control_file;  // path of its control file
};

// All transaction state, read and written only under mutex; control_files holds each path once, in
// join order, while explicit_control_file outlives each transaction.
struct Transaction {
  std::mutex mutex;
  bool active = false;
  std::vector<Joined> joined;
  std::vector<std::string> control_files;
  std::string explicit_control_file;
};

// Function-local static, so the single transaction is built on first use and shared by every
// caller.
Transaction& TheTransaction() {
  static Transaction transaction;
  return transaction;
}

// Text before the last '/', or "." when there is none; "/data/a.FWF" gives "/data".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The key of a control-file record: the number appended by AppendBig32, which Put stores as a
// 4-byte header-only record.
std::string NumberHeader(std::uint32_t number) {
  std::string header;
  AppendBig32(&header, number);
  return header;
}

// Creates the control file when absent, so a directory needs no setup before its first multi-file
// commit.
Status OpenControlFile(os::FileSystem* fs, const std::string& path,
                       std::unique_ptr<PageStore>* store) {
  StoreOptions options;
  options.disposition = os::Disposition::kOpenOrCreate;
  return PageStore::Open(fs, path, options, store);
}

// After a successful commit: a file packed or built whole inside the transaction is cut to its
// data end now, as outside one it is at the end of the operation; the others lose a large shadow
// area left behind (the commit stands whether or not that cut is made). Returns the first error.
int TruncatePacked(Transaction& transaction) {
  int first_error = 0;
  for (Joined& joined : transaction.joined) {
    if (!joined.state->truncate_at_commit) {
      joined.state->store->ReleaseShadowTail().IgnoreError();
      continue;
    }
    // Every flagged file is cut even after an earlier one failed; only the first error is kept.
    const int error = TableRecords::ErrorOf(joined.state->store->TruncateToDataEnd());
    if (first_error == 0) first_error = error;
  }
  return first_error;
}

// Ends the transaction's hold on every joined file.
void ReleaseJoined(Transaction& transaction) {
  for (Joined& joined : transaction.joined) {
    joined.state->truncate_at_commit = false;
    joined.state->in_transaction = false;
    joined.state->UnlockAccess();
  }
  // control_files is cleared so the next transaction gathers its own set; explicit_control_file is
  // left as set.
  transaction.joined.clear();
  transaction.control_files.clear();
  transaction.active = false;
}

// Store rollback errors are ignored, so the files are always released; callers already hold the
// mutex.
void RollbackJoined(Transaction& transaction) {
  for (Joined& joined : transaction.joined) joined.state->store->Rollback().IgnoreError();
  ReleaseJoined(transaction);
}

}  // namespace

int BeginTransaction() {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  // A second LOGOUT leaves the running transaction untouched and only reports the error.
  if (transaction.active) return kErrorLogoutAlreadyActive;
  transaction.active = true;
  return 0;
}

bool TransactionActive() {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  return transaction.active;
}

void JoinTransaction(FileDesc& file, FwfFileState& state) {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  // Outside a transaction nothing joins, and the in_transaction flag keeps a file from being
  // listed twice.
  if (!transaction.active || state.in_transaction) return;
  state.in_transaction = true;
  // An explicit name sends every file to one control file; otherwise files in two directories give
  // two default control files.
  std::string control = transaction.explicit_control_file;
  if (control.empty())
    control = DirectoryOf(state.name.path) + "/" + std::string(kDefaultControlFile);
  if (std::find(transaction.control_files.begin(), transaction.control_files.end(), control) ==
      transaction.control_files.end()) {
    // The check fires when the 101st distinct control file arrives, and that file is still added.
    if (transaction.control_files.size() == kMaxControlFiles) {
      ReportCorruption(kCheckTooManyControlFiles, state.name.path).IgnoreError();
    }
    transaction.control_files.push_back(control);
  }
  // The entry keeps the control path chosen now, so a later SetControlFileName does not change it.
  transaction.joined.push_back({&file, &state, control});
}

void LeaveTransaction(FileDesc& file) {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  auto joined = std::find_if(transaction.joined.begin(), transaction.joined.end(),
                             [&](const Joined& j) { return j.file == &file; });
  if (joined == transaction.joined.end()) return;
  // Only this file's changes are dropped; the others stay joined and a file not in the list is
  // ignored.
  joined->state->store->Rollback().IgnoreError();
  joined->state->in_transaction = false;
  transaction.joined.erase(joined);
}

int RollbackTransaction() {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  // A COMMIT that failed has already rolled back and ended the transaction; the ROLLBACK that
  // follows it is then not a misuse.
  if (!transaction.active) return 0;
  RollbackJoined(transaction);
  return 0;
}

int CommitTransaction(os::FileSystem* fs) {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  // COMMIT without a prior LOGOUT is refused with kErrorLogoutNotActive.
  if (!transaction.active) return kErrorLogoutNotActive;
  // With zero or one file no control file is used: any marker record is erased so recovery finds
  // none, and the store's own commit suffices; an empty list returns 0.
  if (transaction.joined.size() <= 1) {
    for (Joined& joined : transaction.joined) {
      joined.state->store->Erase(TransactionHeader()).IgnoreError();
      if (int error = TableRecords::ErrorOf(joined.state->store->Commit())) {
        RollbackJoined(transaction);
        return error;
      }
    }
    const int error = TruncatePacked(transaction);
    ReleaseJoined(transaction);
    return error;
  }

  // Step 2: record the transaction in every control file.
  std::uint32_t number =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  // Owns the opened control stores, in control_files order; they close when the function returns.
  std::vector<std::unique_ptr<PageStore>> controls;
  for (std::size_t i = 0; i < transaction.control_files.size(); ++i) {
    std::unique_ptr<PageStore> control;
    if (int error =
            TableRecords::ErrorOf(OpenControlFile(fs, transaction.control_files[i], &control))) {
      RollbackJoined(transaction);
      return error;
    }
    std::string found;
    if (control->Get(NumberHeader(number), &found).ok()) {
      ++number;
      // Setting i to the maximum makes ++i wrap to 0: if 500 is found in the second file, every
      // file is checked again for 501 from the first.
      i = static_cast<std::size_t>(-1);  // a number seen anywhere starts the round again
      controls.clear();
      continue;
    }
    controls.push_back(std::move(control));
  }
  // Undoes step 2: erases the number where present and commits only those files where the erase
  // succeeded.
  auto remove_numbers = [&] {
    for (auto& control : controls) {
      if (control->Erase(NumberHeader(number)).ok()) control->Commit().IgnoreError();
    }
  };
  for (auto& control : controls) {
    // Header length 4 makes the whole record its key; kInsert adds it as a new record.
    Status status = control->Put(NumberHeader(number), 4, PutMode::kInsert);
    if (status.ok()) status = control->Commit();
    if (!status.ok()) {
      remove_numbers();
      RollbackJoined(transaction);
      return kErrorUnableToLogTransaction;
    }
  }
  // Step 3: the marker and phase one in every joined file.
  for (std::size_t i = 0; i < transaction.joined.size(); ++i) {
    Joined& joined = transaction.joined[i];
    // The fixed default name lets recovery rebuild the path from the file's own directory, since
    // the default control file differs per directory.
    const std::string name = transaction.explicit_control_file.empty()
                                 ? std::string(kDefaultControlMarker)
                                 : transaction.explicit_control_file;
    // Upsert replaces any earlier marker; with header length 1 the one-byte TransactionHeader is
    // the key, which recovery skips with substr(1).
    Status status = joined.state->store->Put(
        TransactionHeader() + EncodeTransactionMarker(number, name), 1, PutMode::kUpsert);
    if (status.ok()) status = joined.state->store->CommitPhaseOne();
    if (!status.ok()) {
      RollbackJoined(transaction);  // files through phase one are finalized back
      remove_numbers();
      return TableRecords::ErrorOf(status);
    }
  }
  // Step 4: the transaction stands once its number is gone from the control files.
  for (auto& control : controls) {
    Status status = control->Erase(NumberHeader(number));
    if (status.ok()) status = control->Commit();
    if (!status.ok()) {
      RollbackJoined(transaction);
      remove_numbers();
      return TableRecords::ErrorOf(status);
    }
  }
  // Step 5: phase two everywhere. A failure here leaves the file to recovery, which completes it.
  int first_error = 0;
  // Phase two runs in every file even after one fails, so each completes where it can; the first
  // error is returned.
  for (Joined& joined : transaction.joined) {
    Status status = joined.state->store->CommitPhaseTwo();
    if (!status.ok() && first_error == 0) first_error = TableRecords::ErrorOf(status);
  }
  // Truncation runs only when all files passed phase two.
  if (first_error == 0) first_error = TruncatePacked(transaction);
  ReleaseJoined(transaction);
  return first_error;
}

std::string ControlFileName() {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  return transaction.explicit_control_file;
}

void SetControlFileName(std::string name) {
  Transaction& transaction = TheTransaction();
  std::lock_guard lock(transaction.mutex);
  transaction.explicit_control_file = std::move(name);
}

// The callback captures fs and directory by value and answers whether an interrupted commit
// stands.
RecoveryDecision MakeRecoveryDecision(os::FileSystem* fs, std::string directory) {
  return [fs, directory](PageStore& new_state) {
    std::string marker;
    if (!new_state.Get(TransactionHeader(), &marker).ok()) return true;
    std::uint32_t number = 0;
    std::string control;
    // A marker that cannot be decoded decides against the commit.
    if (!DecodeTransactionMarker(std::string_view(marker).substr(1), &number, &control))
      return false;
    if (control == kDefaultControlMarker)
      control = directory + "/" + std::string(kDefaultControlFile);
    StoreOptions options;
    options.access = os::Access::kRead;
    std::unique_ptr<PageStore> store;
    Status status;
    // A sharing refusal is retried up to 3000 times at 10 ms, about 30 seconds; any other failure,
    // or refusals throughout, decide against the commit.
    for (int attempt = 0; attempt < 3000; ++attempt) {
      status = PageStore::Open(fs, control, options, &store);
      if (!(status.Is(StatusKind::kIo) && status.number() == os::kSharingViolation)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!status.ok()) return false;
    std::string found;
    // The commit stands once its number is gone from the control file.
    return !store->Get(NumberHeader(number), &found).ok();
  };
}

}  // namespace ordilan::fwf
