/*
 * Serializes the character tables: a flag byte, then 256-entry upper, lower, class and collation
 * tables, then a digraph count and up to 16 three-byte digraphs. KeyBuilder turns a record into a
 * key value whose plain byte order matches the key's order. Build takes each key component's field
 * bytes from the record. AppendComponent pads or cuts them to the field length and reorders
 * numbers so that bytes compare in numeric order. It passes strings through NOCASE and collation
 * mapping, and inverts the component's bytes for descending order or negative values.
 */
#include "storage/fwf/key_value.h"

#include <algorithm>

#include "storage/fwf/corruption.h"

namespace ordilan::fwf {
namespace {

// These offsets count from the byte after the flag.
constexpr std::size_t kUpperAt = 0, kLowerAt = 256, kClassAt = 512, kCollationAt = 768;
constexpr std::size_t kDigraphCountAt = 1024, kDigraphsAt = 1025, kMaxDigraphs = 16;

void Invert(char* begin, char* end) {
  // Each byte b becomes 255 - b, which reverses byte order; for example, 0x00 becomes 0xFF and
  // 0x10 becomes 0xEF.
  for (char* c = begin; c != end; ++c) *c = static_cast<char>(255 - static_cast<std::uint8_t>(*c));
}

bool IsStringType(TypeCode type) {
  return type == TypeCode::kString || type == TypeCode::kCString || type == TypeCode::kPString;
}

}  // namespace

std::string EncodeCharTables(const CharTables& tables) {
  std::string data(1 + kCharTablesSize, '\0');
  bool byte_order = true;
  for (int c = 0; c < 256; ++c) {
    data[1 + kUpperAt + c] = static_cast<char>(tables.ToUpper(static_cast<std::uint8_t>(c)));
    data[1 + kLowerAt + c] = static_cast<char>(tables.ToLower(static_cast<std::uint8_t>(c)));
    data[1 + kClassAt + c] = static_cast<char>(tables.char_class[c]);
    data[1 + kCollationAt + c] = static_cast<char>(tables.collation[c]);
    // The flag byte is 0 only when the collation maps every byte to itself.
    byte_order &= tables.collation[c] == c;
  }
  data[0] = byte_order ? 0 : 1;
  // Only the first 16 digraphs are written.
  const std::size_t digraphs = std::min(tables.digraphs.size(), kMaxDigraphs);
  data[1 + kDigraphCountAt] = static_cast<char>(digraphs);
  for (std::size_t i = 0; i < digraphs; ++i) {
    data[1 + kDigraphsAt + 3 * i] = static_cast<char>(tables.digraphs[i].character);
    data[1 + kDigraphsAt + 3 * i + 1] = static_cast<char>(tables.digraphs[i].first);
    data[1 + kDigraphsAt + 3 * i + 2] = static_cast<char>(tables.digraphs[i].second);
  }
  return data;
}

Status DecodeCharTables(std::string_view data, CharTables* tables) {
  // The data must be exactly one flag byte plus kCharTablesSize long.
  if (data.size() != 1 + kCharTablesSize) return Status::Corrupt(kCheckCharTables);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data()) + 1;
  const std::size_t digraphs = bytes[kDigraphCountAt];
  // A count above 16 would read past the digraph area, so it is rejected.
  if (digraphs > kMaxDigraphs) return Status::Corrupt(kCheckCharTables);
  CharTables decoded;
  for (int c = 0; c < 256; ++c) {
    decoded.char_class[c] = bytes[kClassAt + c];
    decoded.collation[c] = bytes[kCollationAt + c];
    // The partner of an upper-case letter is its lower case and the other way round.
    if (decoded.char_class[c] & kCharLower) {
      decoded.case_partner[c] = bytes[kUpperAt + c];
    } else if (decoded.char_class[c] & kCharUpper) {
      decoded.case_partner[c] = bytes[kLowerAt + c];
    } else {
      decoded.case_partner[c] = static_cast<std::uint8_t>(c);
    }
  }
  for (std::size_t i = 0; i < digraphs; ++i) {
    decoded.digraphs.push_back({bytes[kDigraphsAt + 3 * i], bytes[kDigraphsAt + 3 * i + 1],
                                bytes[kDigraphsAt + 3 * i + 2]});
  }
  *tables = std::move(decoded);
  return Status::Ok();
}

KeyBuilder::KeyBuilder(const TableDefinition& definition, std::size_t key, const CharTables& tables)
    : definition_(definition), key_(definition.keys[key]), tables_(tables) {}

std::string KeyBuilder::Build(std::string_view record) const {
  std::string value;
  for (const KeyComponent& component : key_.components) {
    const FieldDefinition& field = definition_.fields[component.field];
    // When the record is shorter than the field's end, the view is short or empty, and
    // AppendComponent pads it with zeros.
    std::string_view bytes =
        record.substr(std::min<std::size_t>(field.offset, record.size()), field.length);
    AppendComponent(field, bytes, component.descending(), &value);
  }
  return value;
}

void KeyBuilder::AppendComponent(const FieldDefinition& field, std::string_view bytes,
                                 bool descending, std::string* out) const {
  const std::size_t length = field.length;
  const std::size_t start = out->size();
  std::string component(bytes.substr(0, length));
  // Cutting or padding to the field length keeps every component a fixed width, so components
  // never run into each other.
  component.resize(length, '\0');
  bool invert = descending;
  switch (field.type) {
    case TypeCode::kCString: {
      // Bytes after the first NUL are zeroed so that leftovers past the terminator do not affect
      // the order.
      const std::size_t end = component.find('\0');
      if (end != std::string::npos) std::fill(component.begin() + end, component.end(), '\0');
      break;
    }
    case TypeCode::kPString: {
      // The length byte is capped at length - 1, and the text is moved to the front and padded
      // with zeros. For example, length 5 with {3,'a','b','c','x'} gives "abc\0\0".
      const std::size_t count =
          length == 0 ? 0
                      : std::min<std::size_t>(static_cast<std::uint8_t>(component[0]), length - 1);
      std::string text = component.substr(std::min<std::size_t>(1, length), count);
      text.resize(length, '\0');
      component = std::move(text);
      break;
    }
    case TypeCode::kUShort:
    case TypeCode::kULong:
    case TypeCode::kDate:
    case TypeCode::kTime:
      // The value is stored low byte first, so reversing puts the high byte first, and byte
      // comparison then follows numeric order.
      std::reverse(component.begin(), component.end());
      break;
    case TypeCode::kShort:
    case TypeCode::kLong:
      std::reverse(component.begin(), component.end());
      // Flipping the sign bit puts negatives first; for example, 16-bit -1 (FF FF) becomes 7F FF
      // and 0 becomes 80 00.
      if (length > 0) component[0] = static_cast<char>(component[0] ^ 0x80);
      break;
    case TypeCode::kSReal:
    case TypeCode::kReal:
      std::reverse(component.begin(), component.end());
      // For a negative float the whole component is inverted later, so larger magnitudes sort
      // lower and the sign bit ends up clear. For a positive float the sign bit is set, so it
      // sorts above every negative. For a descending negative value the two inversions cancel.
      if (length > 0 && (component[0] & 0x80)) {
        invert = !invert;
      } else if (length > 0) {
        component[0] = static_cast<char>(component[0] | 0x80);
      }
      break;
    case TypeCode::kDecimal:
      // A nonzero high nibble in the first byte marks a negative value. It is cleared and the
      // value is inverted, and the 0x80 toggle leaves positives with the top bit set and
      // negatives, after inversion, with it clear.
      if (length > 0 && (static_cast<std::uint8_t>(component[0]) >> 4) != 0) {
        component[0] = static_cast<char>(component[0] & 0x0F);
        invert = !invert;
      }
      if (length > 0) component[0] = static_cast<char>(component[0] ^ 0x80);
      break;
    default:
      break;
  }
  // String bytes are folded to upper case for NOCASE keys and then mapped through the collation
  // table, so byte comparison follows the tables' collation.
  if (IsStringType(field.type)) {
    for (char& c : component) {
      std::uint8_t byte = static_cast<std::uint8_t>(c);
      if (key_.nocase()) byte = tables_.ToUpper(byte);
      c = static_cast<char>(tables_.collation[byte]);
    }
  }
  out->append(component);
  // Only this component's bytes, from `start` onwards, are inverted, so earlier components keep
  // their own direction.
  if (invert) Invert(out->data() + start, out->data() + out->size());
}

}  // namespace ordilan::fwf
