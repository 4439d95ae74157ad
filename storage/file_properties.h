#pragma once
// Property numbers of FILEs, KEYs and BLOBs, as the property statements pass them to a driver
// (SET_PROPERTY / GET_PROPERTY on a FILE, SETPROPERTYkey / GETPROPERTYkey on a KEY,
// BLOB_SET_PROP / BLOB_GET_PROP on a BLOB memo). Values travel as text: numbers in decimal,
// switches as "1" or "0" (on assignment any text starting with "1", "Y" or "ON" switches on).
//
// A driver posts 80 for a property it does not know, and 5 for an assignment to a property that
// can only be read.
#include <cstdint>

namespace ordilan {

enum FileProperty : std::int32_t {
  kPropFileName = 0x7A01,       // the disk name; assignable while the FILE is closed
  kPropFileDriver = 0x7A02,     // the driver's registered name (read)
  kPropFileLabel = 0x7A03,      // the FILE's label (read)
  kPropFileRecords = 0x7A04,    // the table's record count (read; the FILE must be open)
  kPropBuildByEvents = 0x7A05,  // switch: BUILD and PACK run through BUILD events
  kPropBuildPending = 0x7A06,   // a BUILD or PACK waits for its BUILD event (read)
  kPropBuilding = 0x7A07,       // a BUILD or PACK runs now, in answer to its event (read)
  kPropFullBuild = 0x7A08,      // switch: keys are built by the full rebuilding path
  kPropTableName = 0x7A09,      // the table of the file this FILE opens (read)
  kPropRecover = 0x7A0A,        // seconds an access lock is waited for before 5 (0: no limit)
};

enum KeyProperty : std::int32_t {
  kPropKeyLabel = 0x7B01,       // the KEY's label (read)
  kPropKeyComponents = 0x7B02,  // components as "+PRE:FIELD,-PRE:FIELD" (read)
  kPropKeyDuplicates = 0x7B03,  // switch (read)
  kPropKeyNoCase = 0x7B04,      // switch (read)
  kPropKeyDynamic = 0x7B05,     // switch: a dynamic index, built into a private store (read)
  kPropKeyBuilt = 0x7B06,       // switch: a dynamic index has been built since OPEN (read)
  kPropKeyFilter = 0x7B07,      // the filter a dynamic index was built with (read)
  kPropKeyRecords = 0x7B08,     // entries of the key (read; the FILE must be open)
};

enum BlobProperty : std::int32_t {
  kPropBlobSize = 0x7D01,    // bytes of the current record's BLOB; assigning cuts or zero-fills
  kPropBlobName = 0x7D02,    // the memo's declared name (read)
  kPropBlobBinary = 0x7D03,  // switch: declared BINARY (read)
};

}  // namespace ordilan
