#pragma once
// Property operations of the FWF driver: SET_PROPERTY and GET_PROPERTY on the FILE,
// SETPROPERTYkey and GETPROPERTYkey on a KEY, BLOB_SET_PROP and BLOB_GET_PROP on a BLOB memo of
// the current record. The numbers are those of storage/file_properties.h.
#include <cstdint>

#include "storage/driver.h"
#include "storage/file_desc.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/table_records.h"

namespace ordilan::fwf {

bool IsPropertyOperation(OpCode op);

// Serves a property operation. `state` and `records` are null for a FILE that is not open (only
// the FILE's own properties that need no table answer then; the rest post 37); with them, the
// caller holds the access lock.
std::int32_t ServeProperty(OpCode op, FileDesc& file, FwfFileState* state, TableRecords* records,
                           DriverArgs args, int* error);

// The switch value of a property assignment: "1", "Y..." or "ON..." (any case) are on.
bool PropertySwitch(std::string_view value);

}  // namespace ordilan::fwf
