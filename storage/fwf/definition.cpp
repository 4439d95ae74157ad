/*
 * Encodes a TableDefinition as a byte stream of low-byte-first words and decodes it back. The
 * stream starts with five words: minimum driver version, record length, and the field, memo and
 * key counts. Each field, memo and key follows in that order, and decimal and string fields carry
 * extra items. StreamWriter and StreamReader share a string encoding that tells absent from empty.
 * DecodeDefinition fills a local copy and assigns the caller's definition only when the whole
 * stream parsed, no bytes are left, the version matches and Usable accepts the layout.
 */
#include "storage/fwf/definition.h"

#include "storage/fwf/corruption.h"

namespace ordilan::fwf {
namespace {

bool IsDecimal(TypeCode type) { return type == TypeCode::kDecimal || type == TypeCode::kPDecimal; }
bool IsString(TypeCode type) {
  return type == TypeCode::kString || type == TypeCode::kCString || type == TypeCode::kPString;
}

class StreamWriter {
 public:
  void Byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void Word(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value));
    Byte(static_cast<std::uint8_t>(value >> 8));
  }
  // A non-empty string is its bytes plus a 0; an empty one is bytes 0, 0 and an absent one bytes
  // 0, 1, so the byte after a leading 0 tells them apart.
  void String(const StreamString& text) {
    if (!text) {
      Word(0x0100);  // bytes 0, 1
    } else if (text->empty()) {
      Word(0);
    } else {
      out_.append(*text);
      Byte(0);
    }
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

class StreamReader {
 public:
  explicit StreamReader(std::string_view in) : in_(in) {}

  bool Byte(std::uint8_t* value) {
    if (pos_ >= in_.size()) return false;
    *value = static_cast<std::uint8_t>(in_[pos_++]);
    return true;
  }
  bool Word(std::uint16_t* value) {
    std::uint8_t low, high;
    if (!Byte(&low) || !Byte(&high)) return false;
    *value = static_cast<std::uint16_t>(low | (high << 8));
    return true;
  }
  // Text before the next 0 is a present string. A 0 at the current position is followed by a
  // marker byte: 0 means empty, 1 means absent and anything else fails. E.g. 'a','b',0 gives "ab"
  // and 0,1 gives absent.
  bool String(StreamString* text) {
    const std::size_t end = in_.find('\0', pos_);
    if (end == std::string_view::npos) return false;
    if (end > pos_) {
      *text = std::string(in_.substr(pos_, end - pos_));
      pos_ = end + 1;
      return true;
    }
    ++pos_;
    std::uint8_t marker;
    if (!Byte(&marker) || marker > 1) return false;
    if (marker == 1) {
      text->reset();
    } else {
      *text = std::string();
    }
    return true;
  }
  // Absent reads as empty; the writer never writes absent for these members, since a std::string
  // becomes a present StreamString.
  bool PlainString(std::string* text) {
    StreamString value;
    if (!String(&value)) return false;
    *text = value.value_or(std::string());
    return true;
  }
  bool AtEnd() const { return pos_ == in_.size(); }

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

// Reads in the order EncodeDefinition writes. The type byte decides whether decimal bytes or a
// string length and picture follow, and so how long the field is.
bool ReadField(StreamReader& in, FieldDefinition* field) {
  std::uint8_t type;
  if (!in.Byte(&type) || !in.Word(&field->offset) || !in.PlainString(&field->name) ||
      !in.Word(&field->elements) || !in.Word(&field->length) || !in.Word(&field->flags) ||
      !in.Word(&field->index)) {
    return false;
  }
  field->type = static_cast<TypeCode>(type);
  if (IsDecimal(field->type)) {
    if (!in.Byte(&field->decimal_digits) || !in.Byte(&field->decimal_places)) return false;
  }
  if (IsString(field->type)) {
    if (!in.Word(&field->string_length) || !in.PlainString(&field->picture)) return false;
  }
  return true;
}

bool ReadKey(StreamReader& in, KeyDefinition* key) {
  std::uint16_t count;
  if (!in.String(&key->external_name) || !in.String(&key->name) || !in.Byte(&key->flags) ||
      !in.Word(&count)) {
    return false;
  }
  key->components.resize(count);
  for (KeyComponent& component : key->components) {
    if (!in.Word(&component.field) || !in.Word(&component.flags)) return false;
  }
  return true;
}

// Rejects a field ending past record_length (offset 10 with length 8 fails in a 16-byte record),
// more than 0xF3 keys, a key with no components, or a component whose field index is not below the
// field count.
bool Usable(const TableDefinition& definition) {
  for (const FieldDefinition& field : definition.fields) {
    if (std::size_t{field.offset} + field.length > definition.record_length) return false;
  }
  if (definition.keys.size() > 0xF3) return false;
  for (const KeyDefinition& key : definition.keys) {
    if (key.components.empty()) return false;
    for (const KeyComponent& component : key.components) {
      if (component.field >= definition.fields.size()) return false;
    }
  }
  return true;
}

}  // namespace

// The decoder requires the stored version to equal this value, so a stream claiming 2 without a
// BLOB memo is corrupt.
std::uint16_t TableDefinition::MinimumDriverVersion() const {
  for (const MemoDefinition& memo : memos) {
    if (memo.flags & kMemoBlob) return 2;
  }
  return 1;
}

std::string EncodeDefinition(const TableDefinition& definition) {
  StreamWriter out;
  out.Word(definition.MinimumDriverVersion());
  out.Word(definition.record_length);
  out.Word(static_cast<std::uint16_t>(definition.fields.size()));
  out.Word(static_cast<std::uint16_t>(definition.memos.size()));
  out.Word(static_cast<std::uint16_t>(definition.keys.size()));
  for (const FieldDefinition& field : definition.fields) {
    out.Byte(static_cast<std::uint8_t>(field.type));
    out.Word(field.offset);
    out.String(field.name);
    out.Word(field.elements);
    out.Word(field.length);
    out.Word(field.flags);
    out.Word(field.index);
    if (IsDecimal(field.type)) {
      out.Byte(field.decimal_digits);
      out.Byte(field.decimal_places);
    }
    if (IsString(field.type)) {
      out.Word(field.string_length);
      out.String(field.picture);
    }
  }
  for (const MemoDefinition& memo : definition.memos) {
    out.String(memo.external_name);
    out.String(memo.name);
    out.Word(memo.length);
    out.Word(memo.flags);
  }
  for (const KeyDefinition& key : definition.keys) {
    out.String(key.external_name);
    out.String(key.name);
    out.Byte(key.flags);
    out.Word(static_cast<std::uint16_t>(key.components.size()));
    for (const KeyComponent& component : key.components) {
      out.Word(component.field);
      out.Word(component.flags);
    }
  }
  return out.Take();
}

Status DecodeDefinition(std::string_view stream, TableDefinition* definition) {
  StreamReader in(stream);
  TableDefinition decoded;
  std::uint16_t version, field_count, memo_count, key_count;
  if (!in.Word(&version) || !in.Word(&decoded.record_length) || !in.Word(&field_count) ||
      !in.Word(&memo_count) || !in.Word(&key_count)) {
    return Status::Corrupt(kCheckDefinitionStream);
  }
  // Every field takes at least 13 bytes, so a count can be checked against what is left before
  // anything is reserved.
  if (std::size_t{field_count} * 13 + std::size_t{memo_count} * 6 + std::size_t{key_count} * 7 >
      stream.size()) {
    // The 6 per memo and 7 per key are lower bounds in the same way. E.g. 100 fields need at least
    // 1300 bytes, so a 200-byte stream fails before anything is resized.
    return Status::Corrupt(kCheckDefinitionStream);
  }
  decoded.fields.resize(field_count);
  for (FieldDefinition& field : decoded.fields) {
    if (!ReadField(in, &field)) return Status::Corrupt(kCheckDefinitionStream);
  }
  decoded.memos.resize(memo_count);
  for (MemoDefinition& memo : decoded.memos) {
    if (!in.String(&memo.external_name) || !in.String(&memo.name) || !in.Word(&memo.length) ||
        !in.Word(&memo.flags)) {
      return Status::Corrupt(kCheckDefinitionStream);
    }
  }
  decoded.keys.resize(key_count);
  for (KeyDefinition& key : decoded.keys) {
    if (!ReadKey(in, &key)) return Status::Corrupt(kCheckDefinitionStream);
  }
  // Leftover bytes, a version other than the one the decoded memos call for, or an unusable layout
  // are all damage.
  if (!in.AtEnd() || version != decoded.MinimumDriverVersion() || !Usable(decoded)) {
    return Status::Corrupt(kCheckDefinitionStream);
  }
  *definition = std::move(decoded);
  return Status::Ok();
}

}  // namespace ordilan::fwf
