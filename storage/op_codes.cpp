/*
 * Describes every operation code in one table of rows, where row i holds code i, and answers
 * lookups by code. Lookups index straight into the table. Compile-time checks prove the table's
 * shape, so the lookups need no search: one row per code, rows in code order, and the FWF places
 * dense. FindOp bounds-checks the code and returns the row. OpHas and OpName are built on FindOp,
 * so each of them treats an out-of-range code the same way, as "no flag" or as an empty name.
 */
#include "storage/op_codes.h"

#include <cstddef>

namespace ordilan {
namespace {

// Row i must describe code i, so codes that have no operation still get a row. These are 0, 35, 39
// and the reserved 87, 91 and 94. Their rows carry a printable name, kOpNone and FWF place 0. A
// new operation code needs a row at its own index, and a place only if the FWF driver serves it.
constexpr OpInfo kOps[] = {
    {OpCode{0}, "(0)", kOpNone, 0},
    {OpCode::kAdd, "ADD", kOpTransfersRecord | kOpWritesFile, 1},
    {OpCode::kBof, "BOF", kOpNone, 3},
    {OpCode::kBuildFile, "BUILDfile", kOpWritesFile | kOpBuilds, 5},
    {OpCode::kAppend, "APPEND", kOpTransfersRecord | kOpWritesFile, 2},
    {OpCode::kBuildDyn, "BUILDdyn", kOpNeedsKey | kOpBuilds, 4},
    {OpCode::kBuildKey, "BUILDkey", kOpWritesFile | kOpNeedsKey | kOpBuilds, 6},
    {OpCode::kClose, "CLOSE", kOpNone, 9},
    {OpCode::kCommit, "COMMIT", kOpNone, 10},
    {OpCode::kCopy, "COPY", kOpNone, 11},
    {OpCode::kCreate, "CREATE", kOpNone, 12},
    {OpCode::kDelete, "DELETE", kOpTransfersRecord | kOpWritesFile, 13},
    {OpCode::kDuplicate, "DUPLICATE", kOpNone, 14},
    {OpCode::kEmpty, "EMPTY", kOpWritesFile, 16},
    {OpCode::kEof, "EOF", kOpNone, 8},
    {OpCode::kGetFileKey, "GETfilekey", kOpTransfersRecord | kOpNeedsKey | kOpReadsBuiltKey, 18},
    {OpCode::kGetFilePtr, "GETfileptr", kOpTransfersRecord, 19},
    {OpCode::kGetKeyPtr, "GETkeyptr", kOpTransfersRecord | kOpNeedsKey | kOpReadsBuiltKey, 20},
    {OpCode::kHoldFile, "HOLDfile", kOpNone, 23},
    {OpCode::kHoldFileSec, "HOLDfilesec", kOpNone, 24},
    {OpCode::kLockFile, "LOCKfile", kOpNone, 25},
    {OpCode::kLockFileSec, "LOCKfilesec", kOpNone, 26},
    {OpCode::kLogout, "LOGOUT", kOpNone, 27},
    {OpCode::kName, "NAME", kOpNone, 28},
    {OpCode::kNext, "NEXT", kOpTransfersRecord, 29},
    {OpCode::kOpen, "OPEN", kOpNone, 31},
    {OpCode::kPack, "PACK", kOpWritesFile | kOpBuilds, 32},
    {OpCode::kPointerFile, "POINTERfile", kOpNone, 33},
    {OpCode::kPointerKey, "POINTERkey", kOpNeedsKey, 34},
    {OpCode::kFlush, "FLUSH", kOpWritesFile, 17},
    {OpCode::kPut, "PUT", kOpTransfersRecord | kOpWritesFile, 38},
    {OpCode::kPrevious, "PREVIOUS", kOpTransfersRecord, 37},
    {OpCode::kRecordsFile, "RECORDSfile", kOpNone, 40},
    {OpCode::kRecordsKey, "RECORDSkey", kOpNeedsKey, 41},
    {OpCode::kBuildDynFilter, "BUILDdynfilter", kOpNeedsKey | kOpBuilds, 65},
    {OpCode{35}, "(35)", kOpNone, 0},
    {OpCode::kRelease, "RELEASE", kOpNone, 44},
    {OpCode::kRemove, "REMOVE", kOpNone, 45},
    {OpCode::kRename, "RENAME", kOpNone, 46},
    {OpCode{39}, "(39)", kOpNone, 0},
    {OpCode::kRollback, "ROLLBACK", kOpNone, 49},
    {OpCode::kSetFile, "SETfile", kOpNone, 51},
    {OpCode::kSetFileKey, "SETfilekey", kOpNeedsKey | kOpReadsBuiltKey, 52},
    {OpCode::kSetFilePtr, "SETfileptr", kOpNone, 53},
    {OpCode::kSetKey, "SETkey", kOpNeedsKey | kOpReadsBuiltKey, 54},
    {OpCode::kSetKeyKey, "SETkeykey", kOpTracesKeyValues | kOpNeedsKey | kOpReadsBuiltKey, 56},
    {OpCode::kSetKeyPtr, "SETkeyptr", kOpNeedsKey | kOpReadsBuiltKey, 57},
    {OpCode::kSetKeyKeyPtr, "SETkeykeyptr", kOpTracesKeyValues | kOpNeedsKey | kOpReadsBuiltKey,
     55},
    {OpCode::kShare, "SHARE", kOpNone, 60},
    {OpCode::kSkip, "SKIP", kOpNone, 61},
    {OpCode::kUnlock, "UNLOCK", kOpNone, 63},
    {OpCode::kAddFileLen, "ADDfilelen", kOpTransfersRecord | kOpWritesFile, 0},
    {OpCode::kBytes, "BYTES", kOpNone, 7},
    {OpCode::kGetFilePtrLen, "GETfileptrlen", kOpTransfersRecord, 0},
    {OpCode::kPutFilePtr, "PUTfileptr", kOpTransfersRecord | kOpWritesFile, 39},
    {OpCode::kPutFilePtrLen, "PUTfileptrlen", kOpTransfersRecord | kOpWritesFile, 0},
    {OpCode::kStream, "STREAM", kOpNone, 62},
    {OpCode::kDuplicateKey, "DUPLICATEkey", kOpNeedsKey, 15},
    {OpCode::kWatch, "WATCH", kOpNone, 64},
    {OpCode::kAppendLen, "APPENDlen", kOpTransfersRecord | kOpWritesFile, 0},
    {OpCode::kSend, "SEND", kOpNone, 50},
    {OpCode::kPositionFile, "POSITIONfile", kOpNone, 35},
    {OpCode::kPositionKey, "POSITIONkey", kOpNeedsKey, 36},
    {OpCode::kResetFile, "RESETfile", kOpNone, 47},
    {OpCode::kResetKey, "RESETkey", kOpNeedsKey | kOpReadsBuiltKey, 48},
    {OpCode::kNoMemo, "NOMEMO", kOpNone, 30},
    {OpCode::kRegetFile, "REGETfile", kOpTransfersRecord, 42},
    {OpCode::kRegetKey, "REGETkey", kOpTransfersRecord | kOpNeedsKey | kOpReadsBuiltKey, 43},
    {OpCode::kNull, "NULL", kOpNone, 0},
    {OpCode::kSetNull, "SETNULL", kOpNone, 0},
    {OpCode::kSetNoNull, "SETNONULL", kOpNone, 0},
    {OpCode::kSetProperty, "SET_PROPERTY", kOpProperty, 58},
    {OpCode::kGetProperty, "GET_PROPERTY", kOpProperty, 21},
    {OpCode::kQueryKey, "QUERY_KEY", kOpNone, 0},
    {OpCode::kQueryView, "QUERY_VIEW", kOpNone, 0},
    {OpCode::kBlobYield, "BLOB_YIELD", kOpNone, 66},
    {OpCode::kBlobTake, "BLOB_TAKE", kOpNone, 67},
    {OpCode::kBlobSize, "BLOB_SIZE", kOpNone, 68},
    {OpCode::kBlobGetProp, "BLOB_GET_PROP", kOpProperty, 69},
    {OpCode::kBlobSetProp, "BLOB_SET_PROP", kOpProperty, 70},
    {OpCode::kBuffer, "BUFFER", kOpNone, 0},
    {OpCode::kSetView, "SETview", kOpNone, 0},
    {OpCode::kClear, "CLEAR", kOpNone, 0},
    {OpCode::kResetViewFile, "RESETviewfile", kOpNone, 0},
    {OpCode::kBuildEvent, "BUILDevent", kOpNone, 0},
    {OpCode::kSetPropertyKey, "SETPROPERTYkey", kOpProperty, 59},
    {OpCode::kGetPropertyKey, "GETPROPERTYkey", kOpProperty, 22},
    {OpCode{87}, "Internal", kOpNone, 0},
    {OpCode::kDoProperty, "DO_PROPERTY", kOpNone, 0},
    {OpCode::kDoPropertyKey, "DOPROPERTYkey", kOpNone, 0},
    {OpCode::kDoPropertyBlob, "DOPROPERTYblob", kOpNone, 0},
    {OpCode{91}, "Internal", kOpNone, 0},
    {OpCode::kInView, "INVIEW", kOpNone, 0},
    {OpCode::kEndView, "ENDVIEW", kOpNone, 0},
    {OpCode{94}, "Internal", kOpNone, 0},
    {OpCode::kCountRecords, "COUNTRECORDS", kOpNone, 0},
};
// Together with the order check below, this means every code from 0 to kLastOpCode has exactly one
// row.
static_assert(std::size(kOps) == kLastOpCode + 1);

// Checks at compile time that row i holds code i. FindOp's direct indexing depends on this, so a
// row added out of place breaks the build instead of returning the wrong row.
constexpr bool RowsAreInCodeOrder() {
  for (std::size_t i = 0; i < std::size(kOps); ++i) {
    if (static_cast<std::size_t>(kOps[i].code) != i) return false;
  }
  return true;
}
static_assert(RowsAreInCodeOrder());

// The FWF registration lists each served operation once, at places 1, 2, 3, ... without a gap.
constexpr bool FwfPlacesAreDense() {
  // First counts the rows that the FWF driver serves. Then it requires each place from 1 to that
  // count to be held by exactly one row. That uses up every served row, so no place can be
  // duplicated, skipped or above the count. For example, two rows sharing a place leave some other
  // place with no holder, and the check fails.
  std::size_t served = 0;
  for (const OpInfo& op : kOps) served += op.fwf_place != 0 ? 1 : 0;
  for (std::size_t place = 1; place <= served; ++place) {
    std::size_t holders = 0;
    for (const OpInfo& op : kOps) holders += op.fwf_place == place ? 1 : 0;
    if (holders != 1) return false;
  }
  return true;
}
static_assert(FwfPlacesAreDense());

}  // namespace

// A view over the static table, valid for the whole run of the program, in code order.
std::span<const OpInfo> OpTable() { return kOps; }

// The range check is the only failure path. Inside the range, even a code without an operation
// gets its placeholder row, never null.
const OpInfo* FindOp(int code) {
  if (code < 0 || code > kLastOpCode) return nullptr;
  return &kOps[static_cast<std::size_t>(code)];
}

// A code cast from an int outside 0..kLastOpCode finds no row and so has no flag. The test checks
// this with kLastOpCode + 1.
bool OpHas(OpCode code, OpFlag flag) {
  const OpInfo* op = FindOp(static_cast<int>(code));
  return op != nullptr && (op->flags & flag) != 0;
}

// Names view string literals in the table, so the returned view never dangles. An unknown code
// gives an empty view rather than a placeholder name.
std::string_view OpName(int code) {
  const OpInfo* op = FindOp(code);
  return op == nullptr ? std::string_view() : op->name;
}

}  // namespace ordilan
