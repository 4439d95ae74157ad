#include "storage/fwf/registration.h"

namespace ordilan {

DriverRegistration FwfRegistration(FileDriver* entry) {
  DriverRegistration record;
  record.name.Assign("FERNWOOD");
  record.library.Assign("V5FWF.DLL");
  record.notice.Assign("Fernwood single-file table driver");
  record.description.Assign("Fernwood (FWF)");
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
  // The operations the driver serves, in the order its record lists them.
  for (const OpInfo& op : OpTable()) {
    if (op.fwf_place == 0) continue;
    if (record.operations.size() < op.fwf_place) record.operations.resize(op.fwf_place);
    record.operations[op.fwf_place - 1] = static_cast<std::uint8_t>(op.code);
  }
  const TypeCode types[] = {TypeCode::kByte,    TypeCode::kShort,  TypeCode::kUShort,
                            TypeCode::kDate,    TypeCode::kTime,   TypeCode::kLong,
                            TypeCode::kULong,   TypeCode::kSReal,  TypeCode::kReal,
                            TypeCode::kDecimal, TypeCode::kString, TypeCode::kCString,
                            TypeCode::kPString, TypeCode::kMemo,   TypeCode::kBlob,
                            TypeCode::kGroup,   TypeCode::kArray};
  for (TypeCode type : types) record.field_types.push_back(static_cast<std::uint8_t>(type));
  record.alternate_library.Assign("V5FWFS.DLL");
  return record;
}

}  // namespace ordilan
