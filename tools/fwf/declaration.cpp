/*
 * Builds the FileDesc declarations that the fwf tool opens through the driver: a fixed one for the
 * `data` table and one rebuilt from a stored TableDefinition. Both fill a RecordLayout first and
 * pass it to SetRecord before any AddKey, because key components name fields by their 1-based
 * position in that layout. DriverError turns the last posted error into words, and OpenOrReport
 * pairs Open with that message.
 */
#include "tools/fwf/declaration.h"

#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "storage/fwf/file_state.h"
#include "storage/fwf/fwf_driver.h"
#include "storage/statements.h"

namespace ordilan::fwf_tool {

std::unique_ptr<FileDesc> DataDeclaration(const std::string& name) {
  auto file = std::make_unique<FileDesc>();
  file->label = "DATA";
  file->prefix = "DAT";
  file->driver_name = "FWF";
  file->name = name;
  file->attributes = kFileCreate;
  // Each field starts where the previous one ends (0+20=20, 20+20=40, … 80+50=130), so the six
  // fields tile the record with no gaps.
  const struct {
    const char* name;
    std::size_t offset, size;
    const char* picture;
    const char* key_label;
    const char* key_name;
  } fields[] = {
      {"DAT:COMPANY", 0, 20, "@s20", "DAT:KEYCOMPANY", "DAT:KeyCompany"},
      {"DAT:RATES", 20, 20, "@s20", "DAT:KEYRATES", "DAT:KeyRates"},
      {"DAT:USERID", 40, 20, "@s20", "DAT:KEYUSERID", "DAT:KeyUserId"},
      {"DAT:PASSWORD", 60, 20, "@s20", "DAT:KEYPASSWORD", "DAT:KeyPassword"},
      {"DAT:REFURL", 80, 50, "@s50", "DAT:KEYREFURL", "DAT:KeyRefUrl"},
      {"DAT:RECEIVEDCHECK", 130, 20, "@s20", "DAT:KEYRECEIVEDCHECK", "DAT:KeyReceivedCheck"},
  };
  RecordLayout layout;
  for (const auto& field : fields) {
    FieldDesc desc;
    desc.type = TypeCode::kString;
    desc.offset = field.offset;
    desc.size = field.size;
    desc.name = field.name;
    desc.picture = field.picture;
    layout.fields.push_back(desc);
  }
  // 150 is the end of the last field: offset 130 plus size 20.
  layout.size = 150;
  // The layout must be set before the keys are added, since each key below refers to a field by
  // its number in this layout.
  file->SetRecord(layout);
  int number = 1;
  for (const auto& field : fields) {
    // Key n has one component, field n: `number` starts at 1, so the first key covers DAT:COMPANY
    // and the sixth covers DAT:RECEIVEDCHECK.
    file->AddKey(field.key_label, field.key_name, kKeyDup | kKeyNoCase, {number++});
  }
  return file;
}

std::unique_ptr<FileDesc> DeclarationOf(const fwf::TableDefinition& definition,
                                        const std::string& name) {
  auto file = std::make_unique<FileDesc>();
  file->label = "TABLE";
  file->driver_name = "FWF";
  file->name = name;
  RecordLayout layout;
  for (const fwf::FieldDefinition& field : definition.fields) {
    FieldDesc desc;
    desc.type = field.type;
    desc.offset = field.offset;
    desc.size = field.length;
    desc.name = field.name;
    desc.picture = field.picture;
    desc.digits = field.decimal_digits;
    desc.places = field.decimal_places;
    layout.fields.push_back(desc);
  }
  layout.size = definition.record_length;
  file->SetRecord(layout);
  for (const fwf::MemoDefinition& memo : definition.memos) {
    MemoDesc desc;
    desc.name = memo.name.value_or("");
    desc.external_name = memo.external_name.value_or("");
    desc.size = memo.length;
    desc.attributes = memo.flags;
    // A non-blob memo gets a buffer of its declared length up front; a blob's buffer is left
    // empty.
    if (!desc.IsBlob()) desc.buffer.resize(desc.size);
    file->AddMemo(desc);
  }
  for (const fwf::KeyDefinition& key : definition.keys) {
    std::vector<int> components;
    for (const fwf::KeyComponent& component : key.components) {
      // The stored component counts fields from 0, the declaration from 1. The sign marks a
      // descending component, so stored field 0 descending becomes -1; without the +1 first, field
      // 0 could not carry a sign.
      const int field = component.field + 1;
      components.push_back(component.descending() ? -field : field);
    }
    // The stored key name is used both as label and as name; an absent name becomes the empty
    // string for both.
    file->AddKey(key.name.value_or(""), key.name.value_or(""), key.flags, components,
                 key.external_name.value_or(""));
  }
  return file;
}

std::string DriverError() {
  std::string text = ErrorText() + " (" + std::to_string(ErrorCode()) + ")";
  // Only access denied gets the extra advice, which names the current recovery wait from
  // fwf::RecoverSeconds.
  if (ErrorCode() == kErrorAccessDenied) {
    text += ": another program may be using the file (waited up to " +
            std::to_string(fwf::RecoverSeconds()) + " seconds; --wait SECONDS waits longer)";
  }
  return text;
}

bool OpenOrReport(FileDesc& file, std::int32_t mode, std::ostream& err) {
  // Called before Open, in the same order Dump uses.
  fwf::TheFwfDriver();
  Open(file, mode);
  // Success is judged by the posted error code after Open, not by a return value.
  if (ErrorCode() == 0) return true;
  err << "fwf: " << file.name << ": " << DriverError() << "\n";
  return false;
}

std::string WithoutPrefix(const std::string& name) {
  const std::size_t colon = name.find(':');
  // Only the first colon splits, so "A:B:C" gives "B:C"; a name with no colon comes back
  // unchanged.
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

}  // namespace ordilan::fwf_tool
