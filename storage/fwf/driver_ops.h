#pragma once
// The FWF driver's operations on an open table, behind the driver entry (fwf_driver.cpp), which
// holds the operation's access (operation_access.h) around them. PerformOperation checks the KEY
// an operation needs and hands it to the job that serves it: records, sequential access, counts,
// holds and locks, building, memos. Each returns the statement's result and sets *error to the
// code to post.
#include <cstdint>

#include "storage/driver.h"
#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/table_records.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

std::int32_t PerformOperation(os::FileSystem* fs, OpCode op, FileDesc& file, FwfFileState& state,
                              TableRecords& records, DriverArgs args, int* error);

// SEND "FULLBUILD": key building takes the full rebuilding path. Process-wide.
bool FullBuild();
void SetFullBuild(bool on);

// SEND: "TCF[=name]", "FULLBUILD[=ON|OFF]", "FLAGS[=n]", "PNM=name", "REGISTER", "RECOVER[=n]",
// "QUICKSCAN=ON|OFF". `state` is null for a FILE that is not open. "RECOVER=n" sets how many
// seconds an access lock held by another open is waited for before the operation gives 5 (0, the
// default, waits without limit); the reply is the value in force.
std::int32_t SendMessage(FileDesc& file, FwfFileState* state, DriverArgs args, int* error);

}  // namespace ordilan::fwf
