#pragma once
// Transactions of the FWF driver (one per process): LOGOUT starts one, every file changed after
// it joins once and keeps its writer lock, COMMIT makes all joined files durable together,
// ROLLBACK forgets their changes.
//
// COMMIT of one file is its two-phase commit (step 1). Over two or more files, in order:
//   2. take a transaction number (from the clock); in each transaction control file (an FWF file
//      of 4-byte header-only records; the default is "fernwood.tcf" in each joined file's
//      directory) insert the number, stepping past numbers already present, and commit it;
//   3. in each joined file put the marker record (0xFF: number and control file name, the fixed
//      name "C:\ferNwooD.TCF" standing for the default) and run commit phase one; a failure rolls
//      back every file (those through phase one are finalized back) and removes the numbers;
//   4. delete the number from each control file and commit it: from here the transaction stands;
//   5. run commit phase two in each joined file.
// Recovery of a file with an interrupted commit (the decision callback) looks for the marker:
// none, the commit stands; with one, the commit stands unless the named control file still
// holds the number (or cannot be opened for another reason than a sharing refusal).
#include <string>

#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/page_store.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

inline constexpr std::string_view kDefaultControlFile = "fernwood.tcf";
inline constexpr std::string_view kDefaultControlMarker = "C:\\ferNwooD.TCF";

int BeginTransaction();  // 56 when one is active
bool TransactionActive();
// Joins `file` once, at its first change in the transaction.
void JoinTransaction(FileDesc& file, FwfFileState& state);
int CommitTransaction(os::FileSystem* fs);
int RollbackTransaction();  // 0 also when none is active (a failed COMMIT ended it)
// A joined FILE that closes leaves the transaction; its changes are forgotten.
void LeaveTransaction(FileDesc& file);

// SEND "TCF": the explicit control file name ("" for the default per directory).
std::string ControlFileName();
void SetControlFileName(std::string name);

// The decision callback for a file in `directory`.
RecoveryDecision MakeRecoveryDecision(os::FileSystem* fs, std::string directory);

}  // namespace ordilan::fwf
