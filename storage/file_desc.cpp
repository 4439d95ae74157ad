/*
 * Keeps a FILE's record layout, its raw record buffer, keys and memos, and gives 1-based access to
 * each field's bytes and typed value. SetRecord comes before field access, since it sizes the
 * buffer to the layout and clears it; FieldBytes clips every field to that buffer, and FieldValue
 * and ClearField build value views over those bytes. Driver options are parsed on demand from the
 * option string.
 */
#include "storage/file_desc.h"

#include <algorithm>
#include <utility>

#include "runtime/value_ref.h"
#include "storage/names.h"

namespace ordilan {

void FileDesc::SetRecord(RecordLayout record_layout) {
  layout = std::move(record_layout);
  // Zero-fills first, then lets each field clear itself to its own empty value.
  record.assign(layout.size, 0);
  ClearRecord(layout, record);
}

KeyDesc& FileDesc::AddKey(KeyDesc key) {
  // Keys are numbered 1, 2, ... in the order added and point back to this FileDesc; later
  // additions may reallocate keys, so a returned reference should not be kept across them.
  key.file = this;
  key.number = static_cast<int>(keys.size()) + 1;
  return keys.emplace_back(std::move(key));
}

KeyDesc& FileDesc::AddKey(std::string label, std::string name, std::uint32_t key_attributes,
                          std::vector<int> components, std::string external_name) {
  KeyDesc key;
  key.label = std::move(label);
  key.name = std::move(name);
  key.external_name = std::move(external_name);
  key.attributes = key_attributes;
  key.components = std::move(components);
  return AddKey(std::move(key));
}

MemoDesc& FileDesc::AddMemo(MemoDesc memo) {
  // Only non-blob memos get a zeroed buffer of their declared size.
  if (!memo.IsBlob()) memo.buffer.assign(memo.size, 0);
  return memos.emplace_back(std::move(memo));
}

int FileDesc::FieldNumber(std::string_view field_name) const {
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    if (SameName(layout.fields[i].name, field_name)) return static_cast<int>(i) + 1;
  }
  // 0 means no field of that name, since numbers start at 1.
  return 0;
}

const FieldDesc* FileDesc::Field(int number) const {
  if (number < 1 || static_cast<std::size_t>(number) > layout.fields.size()) return nullptr;
  return &layout.fields[static_cast<std::size_t>(number) - 1];
}

std::span<const std::uint8_t> FileDesc::FieldBytes(int number) const {
  const FieldDesc* field = Field(number);
  // A field starting past the record yields no bytes; one running past the end is cut, e.g. offset
  // 28, size 4 in a 30-byte record gives 2 bytes.
  if (field == nullptr || field->offset > record.size()) return {};
  const std::size_t size = std::min(field->size, record.size() - field->offset);
  return {record.data() + field->offset, size};
}

std::span<std::uint8_t> FileDesc::FieldBytes(int number) {
  std::span<const std::uint8_t> bytes = std::as_const(*this).FieldBytes(number);
  return {const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
}

std::unique_ptr<ValueRef> FileDesc::FieldValue(int number) {
  const FieldDesc* field = Field(number);
  // No value for an unknown number, a zero-size field, a kind without a value view, or bytes too
  // short for the field or its storage.
  if (field == nullptr || field->size == 0 || !IsValueRefCode(field->type)) return nullptr;
  std::span<std::uint8_t> bytes = FieldBytes(number);
  if (bytes.size() < field->size || ValueStorageSize(field->type, field->size) > bytes.size()) {
    return nullptr;
  }
  return MakeValueRef(field->type, bytes.data(), bytes.size(), field->places);
}

// Items are separated by spaces or slashes and may be NAME=value. The first item matching the
// option decides: no value, or any value other than 0, OFF, NO or FALSE, means on. "/ALLOWDETAILS"
// is on; "/ALLOWDETAILS=0" is off.
bool FileDesc::HasDriverOption(std::string_view option) const {
  std::string_view rest = driver_options;
  while (!rest.empty()) {
    const std::size_t start = rest.find_first_not_of(" /");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(" /"), rest.size());
    std::string_view item = rest.substr(0, end);
    rest.remove_prefix(end);
    std::string_view value;
    if (const std::size_t equals = item.find('='); equals != std::string_view::npos) {
      value = item.substr(equals + 1);
      item = item.substr(0, equals);
    }
    if (!SameName(item, option)) continue;
    return !(SameName(value, "0") || SameName(value, "OFF") || SameName(value, "NO") ||
             SameName(value, "FALSE"));
  }
  return false;
}

void ClearField(const FieldDesc& field, std::span<std::uint8_t> record, int direction) {
  // Fields starting at or past the record end are left untouched.
  if (field.offset >= record.size()) return;
  std::span<std::uint8_t> bytes =
      record.subspan(field.offset, std::min(field.size, record.size() - field.offset));
  if (bytes.empty()) return;
  // A value view is used only when the bytes are long enough for the kind's storage; it clears
  // according to direction.
  if (IsValueRefCode(field.type) && ValueStorageSize(field.type, bytes.size()) <= bytes.size()) {
    if (auto value = MakeValueRef(field.type, bytes.data(), bytes.size(), field.places)) {
      return value->Clear(direction);
    }
  }
  // Kinds without a value (and fields too short for their kind) clear byte-wise.
  std::fill(bytes.begin(), bytes.end(), direction > 0 ? 0xFF : 0x00);
}

void ClearRecord(const RecordLayout& layout, std::span<std::uint8_t> record) {
  std::fill(record.begin(), record.end(), 0);
  // Direction 0 clears each field to its empty value; a byte-wise fallback then writes zeros,
  // while a positive direction elsewhere would write 0xFF.
  for (const FieldDesc& field : layout.fields) ClearField(field, record, 0);
}

}  // namespace ordilan
