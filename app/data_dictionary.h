#pragma once
// The declaration of the application's one table, `data` (label "DATA", prefix DAT, driver FWF):
// a 150-byte record of six space-padded STRING fields and six single-field keys, every one DUP and
// NOCASE, so the file has no unique key. The FILE descriptor, its record buffer and the update
// form's history record (same layout) are process-wide and live until exit; the record buffer
// starts cleared. Procedures reach the file through the file and relation managers, which are
// configured with these descriptors at start-up.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/field_desc.h"
#include "storage/file_desc.h"

namespace ordilan {

inline constexpr std::size_t kDataRecordSize = 150;
// How DataFile is configured at start-up: the disk name it is given (FILENAMEVALUE), its CREATE
// flag and LOCKRECOVER; the six keys are registered in key order with their `name` and no
// auto-numbered component.
inline constexpr const char* kDataFileName = "data";
inline constexpr bool kDataCreate = true;
inline constexpr int kDataLockRecover = 10;

// Field numbers (key components and the update form's history refer to them).
enum DataField : int {
  kDatCompany = 1,
  kDatRates = 2,
  kDatUserId = 3,
  kDatPassword = 4,
  kDatRefUrl = 5,
  kDatReceivedCheck = 6,
};

// Key numbers, in declaration order.
enum DataKey : int {
  kDatKeyCompany = 1,
  kDatKeyRates = 2,
  kDatKeyUserId = 3,
  kDatKeyPassword = 4,
  kDatKeyRefUrl = 5,
  kDatKeyReceivedCheck = 6,
};

// The FILE descriptor of `data`, with its record buffer and keys. The first call also registers
// the FWF driver and the VIEW engine.
FileDesc& DataDeclaration();
// Another declaration of the same table, for a copy of the file under `disk_name` (the backup):
// never created by opening it, and read with the same owner as `data`.
std::unique_ptr<FileDesc> NewDataDeclaration(std::string_view disk_name);
// Key `number` (DataKey) of `data`.
KeyDesc& DataKeyDesc(int number);
// The record layout shared by the record buffer and the history record.
const RecordLayout& DataRecordLayout();
// The update form's history record: 150 bytes with the record's layout, all zero until the form
// clears it on its first run.
std::vector<std::uint8_t>& DataHistoryRecord();

}  // namespace ordilan
