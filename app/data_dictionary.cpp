/*
 * Builds the declaration of the `data` table once per process and hands out parts of it. Declare
 * fills a FileDesc with six contiguous string fields and six single-field keys. Dictionary() holds
 * the one shared FileDesc and history buffer, built on the first call of any accessor here.
 * NewDataDeclaration runs Declare again for a separate descriptor that is not created on open.
 * That descriptor takes its owner from the shared one.
 */
#include "app/data_dictionary.h"

#include <string>

#include "storage/fwf/fwf_driver.h"
#include "storage/view/view_engine.h"

namespace ordilan {
namespace {

// The picture follows the size, so a 50-byte field gets "@s50".
FieldDesc StringField(std::size_t offset, std::size_t size, std::string name) {
  FieldDesc field;
  field.type = TypeCode::kString;
  field.offset = offset;
  field.size = size;
  field.name = std::move(name);
  field.picture = "@s" + std::to_string(size);
  return field;
}

// Each offset is the previous offset plus its size (0, 20, 40, 60, 80, 130), and the last field
// ends at 130 + 20 = 150, which is kDataRecordSize.
RecordLayout MakeDataLayout() {
  RecordLayout layout;
  layout.fields = {
      StringField(0, 20, "DAT:COMPANY"), StringField(20, 20, "DAT:RATES"),
      StringField(40, 20, "DAT:USERID"), StringField(60, 20, "DAT:PASSWORD"),
      StringField(80, 50, "DAT:REFURL"), StringField(130, 20, "DAT:RECEIVEDCHECK"),
  };
  layout.size = kDataRecordSize;
  return layout;
}

void Declare(FileDesc& file) {
  fwf::TheFwfDriver();    // DRIVER('FWF'): make sure the driver is registered
  view::TheViewEngine();  // and the engine that serves VIEWs over it
  file.label = "DATA";
  file.prefix = "DAT";
  file.driver_name = "FWF";
  file.attributes = kFileCreate;
  file.SetRecord(MakeDataLayout());
  // Every key gets both flags, so no key of the file rejects a duplicate and comparisons ignore
  // case.
  constexpr std::uint32_t kDupNoCase = kKeyDup | kKeyNoCase;
  // Keys are numbered in AddKey order, and DataKeyDesc indexes them by number - 1, so reordering
  // these calls changes which key each DataKey value names.
  file.AddKey("DAT:KEYCOMPANY", "DAT:KeyCompany", kDupNoCase, {kDatCompany});
  file.AddKey("DAT:KEYRATES", "DAT:KeyRates", kDupNoCase, {kDatRates});
  file.AddKey("DAT:KEYUSERID", "DAT:KeyUserId", kDupNoCase, {kDatUserId});
  file.AddKey("DAT:KEYPASSWORD", "DAT:KeyPassword", kDupNoCase, {kDatPassword});
  file.AddKey("DAT:KEYREFURL", "DAT:KeyRefUrl", kDupNoCase, {kDatRefUrl});
  file.AddKey("DAT:KEYRECEIVEDCHECK", "DAT:KeyReceivedCheck", kDupNoCase, {kDatReceivedCheck});
}

struct DataDictionary {
  FileDesc file;
  std::vector<std::uint8_t> history;

  // The history record is zero-filled here, unlike the record buffer, which SetRecord prepares in
  // Declare.
  DataDictionary() : history(kDataRecordSize, 0) { Declare(file); }
};

DataDictionary& Dictionary() {
  // A function-local static is built on the first call, and C++ makes that initialisation happen
  // once even with concurrent callers.
  static DataDictionary dictionary;
  return dictionary;
}

}  // namespace

FileDesc& DataDeclaration() { return Dictionary().file; }

std::unique_ptr<FileDesc> NewDataDeclaration(std::string_view disk_name) {
  auto file = std::make_unique<FileDesc>();
  Declare(*file);
  // Only the create flag is cleared, so opening this copy never creates it, while every other
  // attribute matches the shared declaration.
  file->attributes &= ~kFileCreate;
  file->name = std::string(disk_name);
  // This call may be the one that first builds the shared dictionary.
  file->owner = DataDeclaration().owner;
  return file;
}

KeyDesc& DataKeyDesc(int number) {
  // A number of 0 wraps to the largest size_t after the cast and the subtraction, so at() throws
  // std::out_of_range for it, as it does for 7 or more.
  return Dictionary().file.keys.at(static_cast<std::size_t>(number) - 1);
}

const RecordLayout& DataRecordLayout() { return Dictionary().file.layout; }

std::vector<std::uint8_t>& DataHistoryRecord() { return Dictionary().history; }

}  // namespace ordilan
