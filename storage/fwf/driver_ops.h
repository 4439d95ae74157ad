#pragma once
// The FWF driver's operations on an open table, behind the driver entry (fwf_driver.cpp), which
// takes the access lock before and commits after. Each returns the statement's result and sets
// *error to the code to post.
#include <cstdint>

#include "storage/driver.h"
#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/table_records.h"
#include "storage/os/file.h"

namespace ordilan::fwf {

std::int32_t PerformOperation(os::FileSystem* fs, OpCode op, FileDesc& file, FwfFileState& state,
                              TableRecords& records, DriverArgs args, int* error);

// BUILD of the file, a key or a dynamic index, and PACK: the operations BUILD events defer.
bool IsBuildOperation(OpCode op);

// SEND "FULLBUILD": key building takes the full rebuilding path. Process-wide.
bool FullBuild();
void SetFullBuild(bool on);

// SEND: "TCF[=name]", "FULLBUILD[=ON|OFF]", "FLAGS[=n]", "PNM=name", "REGISTER", "RECOVER[=n]",
// "QUICKSCAN=ON|OFF". `state` is null for a FILE that is not open. "RECOVER=n" sets how many
// seconds an access lock held by another open is waited for before the operation gives 5 (0, the
// default, waits without limit); the reply is the value in force.
std::int32_t SendMessage(FileDesc& file, FwfFileState* state, DriverArgs args, int* error);

}  // namespace ordilan::fwf
