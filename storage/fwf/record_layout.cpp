/*
 * Builds the byte strings that name and fill records. TablePrefix starts most headers with the
 * table number as four big-endian bytes and then a kind byte, and the other header builders add
 * their own fields after it. The exceptions are TableNameHeader, which starts with the kind byte,
 * and DefinitionHeader, whose block number goes low byte first. Payloads such as counters and a
 * memo's length are little-endian. NextIssuedNumber guards the numbers that later become table
 * prefixes.
 */
#include "storage/fwf/record_layout.h"

#include <algorithm>

#include "storage/fwf/corruption.h"
#include "storage/fwf/format.h"

namespace ordilan::fwf {

void AppendBig32(std::string* out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(value >> shift));
}

void AppendLittle32(std::string* out, std::uint32_t value) {
  for (int shift = 0; shift <= 24; shift += 8) out->push_back(static_cast<char>(value >> shift));
}

std::uint32_t ReadBig32(std::string_view bytes) {
  return Get32Big(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::string TablePrefix(std::uint32_t table, std::uint8_t kind) {
  std::string header;
  AppendBig32(&header, table);
  header.push_back(static_cast<char>(kind));
  return header;
}

std::string TableNameHeader(std::string_view name) {
  std::string header(1, static_cast<char>(kKindTableName));
  header.append(name);
  return header;
}

std::string DefinitionHeader(std::uint32_t table, std::uint16_t block) {
  std::string header = TablePrefix(table, kKindDefinition);
  // Low byte first, unlike the other header fields: block 0x0102 appends 02 then 01.
  header.push_back(static_cast<char>(block & 0xFF));
  header.push_back(static_cast<char>(block >> 8));
  return header;
}

std::string CharTablesHeader(std::uint32_t table) {
  std::string header = TablePrefix(table, kKindCharTables);
  header.push_back(1);
  return header;
}

std::string DataHeader(std::uint32_t table, std::uint32_t record) {
  std::string header = TablePrefix(table, kKindDataRecord);
  AppendBig32(&header, record);
  return header;
}

std::string MemoHeader(std::uint32_t table, std::uint32_t record, std::uint8_t memo,
                       std::uint16_t segment) {
  std::string header = TablePrefix(table, kKindMemo);
  AppendBig32(&header, record);
  header.push_back(static_cast<char>(memo));
  // High byte first: segment 0x0102 appends 01 then 02.
  header.push_back(static_cast<char>(segment >> 8));
  header.push_back(static_cast<char>(segment & 0xFF));
  return header;
}

std::string CountersHeader(std::uint32_t table, std::uint8_t selector) {
  std::string header = TablePrefix(table, kKindCounters);
  header.push_back(static_cast<char>(selector));
  return header;
}

std::string KeyEntry(std::uint32_t table, std::uint8_t key, std::string_view value,
                     std::uint32_t record, bool duplicates, std::uint16_t* header_length) {
  std::string entry = TablePrefix(table, key);
  entry.append(value);
  // With duplicates the record number is part of the header, so equal values still give distinct
  // headers. Without duplicates it trails the header. For a 3-byte value, header_length is 12 in
  // the first case and 8 in the second.
  if (duplicates) AppendBig32(&entry, record);
  *header_length = static_cast<std::uint16_t>(entry.size());
  if (!duplicates) AppendBig32(&entry, record);
  return entry;
}

std::uint16_t MemoSegmentCount(std::size_t memo_length) {
  if (memo_length == 0) return 0;
  // Rounds up: a length of kMemoSegmentSize + 1 needs 2 segments, and an empty memo needs none.
  return static_cast<std::uint16_t>((memo_length + kMemoSegmentSize - 1) / kMemoSegmentSize);
}

std::string MemoSegmentPayload(std::string_view memo, std::uint16_t segment) {
  std::string payload;
  // Only segment 0 carries the memo's total length. `segment` must stay below MemoSegmentCount,
  // because a start past the memo's end makes substr throw std::out_of_range.
  if (segment == 0) AppendLittle32(&payload, static_cast<std::uint32_t>(memo.size()));
  const std::size_t from = std::size_t{segment} * kMemoSegmentSize;
  payload.append(memo.substr(from, kMemoSegmentSize));
  return payload;
}

std::string EncodeCounters(const Counters& counters) {
  std::string data;
  AppendLittle32(&data, counters.count);
  AppendLittle32(&data, counters.renumber);
  return data;
}

std::optional<Counters> DecodeCounters(std::string_view data) {
  // Anything but exactly two 4-byte fields is refused.
  if (data.size() != 8) return std::nullopt;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  return Counters{Get32(bytes), Get32(bytes + 4)};
}

std::string EncodeTransactionMarker(std::uint32_t number, std::string_view control_file) {
  std::string data;
  AppendBig32(&data, number);
  data.append(control_file);
  data.push_back('\0');
  return data;
}

bool DecodeTransactionMarker(std::string_view data, std::uint32_t* number,
                             std::string* control_file) {
  // At least the 4-byte number and the closing NUL are required. For example, 00 00 00 07 'a' 'b'
  // 00 gives number 7 and control file "ab". A NUL inside the name is refused.
  if (data.size() < 5 || data.back() != '\0') return false;
  *number = ReadBig32(data);
  *control_file = std::string(data.substr(4, data.size() - 5));
  return control_file->find('\0') == std::string::npos;
}

Status NextIssuedNumber(std::uint32_t last, std::uint32_t* next) {
  const std::uint32_t candidate = last + 1;
  // The top byte must stay below kKindTableName, so a prefix built from this number never starts
  // like a TableNameHeader. A wrap from 0xFFFFFFFF to 0 is refused as well.
  if ((candidate >> 24) >= kKindTableName || candidate == 0) {
    return Status::Corrupt(kCheckLastIssuedNumber);
  }
  *next = candidate;
  return Status::Ok();
}

}  // namespace ordilan::fwf
