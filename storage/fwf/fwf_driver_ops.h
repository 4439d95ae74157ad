#pragma once
// The FWF driver's operations on an open table, behind the driver entry (fwf_driver.cpp), which
// takes the access lock before and commits after. Each returns the statement's result and sets
// *error to the code to post.
#include <cstdint>

#include "storage/driver.h"
#include "storage/file_desc.h"
#include "storage/fwf/fwf_file_state.h"
#include "storage/fwf/fwf_records.h"

namespace ordilan::fwf {

std::int32_t PerformOperation(OpCode op, FileDesc& file, FwfFileState& state, TableRecords& records,
                              DriverArgs args, int* error);

// SEND: "TCF[=name]", "FULLBUILD[=ON|OFF]", "FLAGS[=n]", "PNM=name", "REGISTER", "RECOVER=n",
// "QUICKSCAN=ON|OFF". `state` is null for a FILE that is not open.
std::int32_t SendMessage(FileDesc& file, FwfFileState* state, DriverArgs args, int* error);

}  // namespace ordilan::fwf
