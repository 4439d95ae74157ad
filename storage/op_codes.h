#pragma once
// Operation codes of the file statements: the number a statement hands to a file driver (or to a
// VIEW's entry) together with the FILE and its remaining arguments.
//
// Everything known about an operation is one row of one table (OpTable): its code, the name
// printed in driver traces, what kind of operation it is (OpFlag), and where the FWF driver's
// registration record lists it. The lower-case suffix of a name tells the argument form ("file"
// the FILE itself, "key" a KEY, "ptr" a record pointer, "sec" a wait time in seconds, "len" an
// explicit length, "keykey" a key and a second key, "view" a VIEW).
#include <cstdint>
#include <span>
#include <string_view>

namespace ordilan {

enum class OpCode : std::int32_t {
  kAdd = 1,
  kBof = 2,
  kBuildFile = 3,
  kAppend = 4,
  kBuildDyn = 5,
  kBuildKey = 6,
  kClose = 7,
  kCommit = 8,
  kCopy = 9,
  kCreate = 10,
  kDelete = 11,
  kDuplicate = 12,
  kEmpty = 13,
  kEof = 14,
  kGetFileKey = 15,
  kGetFilePtr = 16,
  kGetKeyPtr = 17,
  kHoldFile = 18,
  kHoldFileSec = 19,
  kLockFile = 20,
  kLockFileSec = 21,
  kLogout = 22,
  kName = 23,
  kNext = 24,
  kOpen = 25,
  kPack = 26,
  kPointerFile = 27,
  kPointerKey = 28,
  kFlush = 29,
  kPut = 30,
  kPrevious = 31,
  kRecordsFile = 32,
  kRecordsKey = 33,
  kBuildDynFilter = 34,
  kRelease = 36,
  kRemove = 37,
  kRename = 38,
  kRollback = 40,
  kSetFile = 41,
  kSetFileKey = 42,
  kSetFilePtr = 43,
  kSetKey = 44,
  kSetKeyKey = 45,
  kSetKeyPtr = 46,
  kSetKeyKeyPtr = 47,
  kShare = 48,
  kSkip = 49,
  kUnlock = 50,
  kAddFileLen = 51,
  kBytes = 52,
  kGetFilePtrLen = 53,
  kPutFilePtr = 54,
  kPutFilePtrLen = 55,
  kStream = 56,
  kDuplicateKey = 57,
  kWatch = 58,
  kAppendLen = 59,
  kSend = 60,
  kPositionFile = 61,
  kPositionKey = 62,
  kResetFile = 63,
  kResetKey = 64,
  kNoMemo = 65,
  kRegetFile = 66,
  kRegetKey = 67,
  kNull = 68,
  kSetNull = 69,
  kSetNoNull = 70,
  kSetProperty = 71,
  kGetProperty = 72,
  kQueryKey = 73,
  kQueryView = 74,
  kBlobYield = 75,
  kBlobTake = 76,
  kBlobSize = 77,
  kBlobGetProp = 78,
  kBlobSetProp = 79,
  kBuffer = 80,
  kSetView = 81,
  kClear = 82,
  kResetViewFile = 83,
  kBuildEvent = 84,
  kSetPropertyKey = 85,
  kGetPropertyKey = 86,
  kDoProperty = 88,
  kDoPropertyKey = 89,
  kDoPropertyBlob = 90,
  kInView = 92,
  kEndView = 93,
  kCountRecords = 95,
};

inline constexpr int kLastOpCode = 95;

// What kind of operation a code is; a row holds any combination.
enum OpFlag : std::uint16_t {
  kOpNone = 0,
  kOpTransfersRecord = 1 << 0,  // reads or writes the record: a detailed trace dumps the record
  kOpTracesKeyValues = 1 << 1,  // takes a second KEY of values: a detailed trace dumps them
  kOpWritesFile = 1 << 2,       // changes what the file holds (or forces it to disk)
  kOpNeedsKey = 1 << 3,         // its first argument must be a KEY of the FILE
  kOpReadsBuiltKey = 1 << 4,    // positions through the key's index, which must have been built
  kOpBuilds = 1 << 5,           // rebuilds the file or an index
  kOpProperty = 1 << 6,         // gets or sets a property of the file, a key or a memo
};

struct OpInfo {
  OpCode code;
  std::string_view name;  // as printed in traces; "(35)" or "Internal" for codes with no operation
  std::uint16_t flags;    // OpFlag bits
  // Place (1-based) in the FWF driver's registration record, whose order is fixed; 0: the FWF
  // driver does not serve the operation.
  std::uint8_t fwf_place;
};

// Every code from 0 to kLastOpCode, in code order (row i has code i).
std::span<const OpInfo> OpTable();

// The row of `code`; null outside 0..kLastOpCode.
const OpInfo* FindOp(int code);

// True when `code`'s row has `flag`.
bool OpHas(OpCode code, OpFlag flag);

// The trace name of an operation code: "ADD", "SETkeykey", "(35)" for codes without an operation,
// "Internal" for the runtime's reserved codes, and "" for anything outside 0..95.
std::string_view OpName(int code);
inline std::string_view OpName(OpCode code) { return OpName(static_cast<int>(code)); }

}  // namespace ordilan
