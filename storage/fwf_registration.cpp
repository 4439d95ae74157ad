/*
 * Builds the registration record the runtime reads for this driver: its names and library files,
 * its entry point, the limits of its descriptors and file format, the operation codes it accepts
 * and the field types it stores. The record is filled field by field and returned by value, with
 * each code narrowed to one byte.
 */
#include "storage/fwf_registration.h"

namespace ordilan {

DriverRegistration FwfRegistration(FileDriver* entry) {
  using Op = OpCode;
  DriverRegistration record;
  record.name.Assign("FERNWOOD");
  record.library.Assign("V5FWF.DLL");
  record.notice.Assign("Fernwood single-file table driver");
  record.description.Assign("Fernwood (FWF)");
  // The entry is stored as passed. In the limits below, kinds under 0xF3 give 243 keys, one memo
  // byte gives 256 memos, and 9 header bytes plus 15084 data bytes make 15093, the largest total
  // under 15094.
  record.entry = entry;
  // Descriptor sizes as announced to the runtime; the rest is what the file format can hold: a key
  // number is a kind byte below 0xF3, a memo number one byte, and a record's header (9 bytes) plus
  // data must stay below 15094 bytes.
  record.limits = DriverLimits{.field_descriptor_size = 50,
                               .memo_descriptor_size = 45,
                               .key_descriptor_size = 45,
                               .max_keys = 243,
                               .max_key_components = 255,
                               .max_memos = 256,
                               .max_record_length = 15084,
                               .max_memo_length = 64000};
  // The operations the driver accepts; they are stored in this order, one byte per code.
  const Op operations[] = {Op::kAdd,
                           Op::kAppend,
                           Op::kBof,
                           Op::kBuildDyn,
                           Op::kBuildFile,
                           Op::kBuildKey,
                           Op::kBytes,
                           Op::kEof,
                           Op::kClose,
                           Op::kCommit,
                           Op::kCopy,
                           Op::kCreate,
                           Op::kDelete,
                           Op::kDuplicate,
                           Op::kDuplicateKey,
                           Op::kEmpty,
                           Op::kFlush,
                           Op::kGetFileKey,
                           Op::kGetFilePtr,
                           Op::kGetKeyPtr,
                           Op::kGetProperty,
                           Op::kGetPropertyKey,
                           Op::kHoldFile,
                           Op::kHoldFileSec,
                           Op::kLockFile,
                           Op::kLockFileSec,
                           Op::kLogout,
                           Op::kName,
                           Op::kNext,
                           Op::kNoMemo,
                           Op::kOpen,
                           Op::kPack,
                           Op::kPointerFile,
                           Op::kPointerKey,
                           Op::kPositionFile,
                           Op::kPositionKey,
                           Op::kPrevious,
                           Op::kPut,
                           Op::kPutFilePtr,
                           Op::kRecordsFile,
                           Op::kRecordsKey,
                           Op::kRegetFile,
                           Op::kRegetKey,
                           Op::kRelease,
                           Op::kRemove,
                           Op::kRename,
                           Op::kResetFile,
                           Op::kResetKey,
                           Op::kRollback,
                           Op::kSend,
                           Op::kSetFile,
                           Op::kSetFileKey,
                           Op::kSetFilePtr,
                           Op::kSetKey,
                           Op::kSetKeyKeyPtr,
                           Op::kSetKeyKey,
                           Op::kSetKeyPtr,
                           Op::kSetProperty,
                           Op::kSetPropertyKey,
                           Op::kShare,
                           Op::kSkip,
                           Op::kStream,
                           Op::kUnlock,
                           Op::kWatch,
                           Op::kBuildDynFilter,
                           Op::kBlobYield,
                           Op::kBlobTake,
                           Op::kBlobSize,
                           Op::kBlobGetProp,
                           Op::kBlobSetProp};
  // static_cast narrows each code to uint8_t without a check, so a code above 255 would be stored
  // wrapped.
  for (Op op : operations) record.operations.push_back(static_cast<std::uint8_t>(op));
  // The field types the driver stores, kept one byte each like the operations.
  const TypeCode types[] = {TypeCode::kByte,    TypeCode::kShort,  TypeCode::kUShort,
                            TypeCode::kDate,    TypeCode::kTime,   TypeCode::kLong,
                            TypeCode::kULong,   TypeCode::kSReal,  TypeCode::kReal,
                            TypeCode::kDecimal, TypeCode::kString, TypeCode::kCString,
                            TypeCode::kPString, TypeCode::kMemo,   TypeCode::kBlob,
                            TypeCode::kGroup,   TypeCode::kArray};
  for (TypeCode type : types) record.field_types.push_back(static_cast<std::uint8_t>(type));
  // The alternate library name is set after the lists, beside the primary library.
  record.alternate_library.Assign("V5FWFS.DLL");
  return record;
}

}  // namespace ordilan
