#pragma once
// Headers and data of the record kinds (docs/fwf_format.md, "Records"). Each Make*Header returns
// the header bytes; the helpers that read a record back check its length first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/fwf/status.h"

namespace ordilan::fwf {

enum RecordKind : std::uint8_t {
  kKindDataRecord = 0xF3,
  kKindCounters = 0xF6,
  kKindDefinition = 0xFA,
  kKindCharTables = 0xFB,
  kKindMemo = 0xFC,
  kKindTableName = 0xFE,
  kKindTransaction = 0xFF,
  kMaxKeyNumber = 0xF2,
};

inline constexpr std::size_t kMemoSegmentSize = 256;
inline constexpr std::size_t kDefinitionBlockSize = 512;

void AppendBig32(std::string* out, std::uint32_t value);
void AppendLittle32(std::string* out, std::uint32_t value);
std::uint32_t ReadBig32(std::string_view bytes);  // the first 4 bytes

// table number, kind: the prefix every record of a table starts with.
std::string TablePrefix(std::uint32_t table, std::uint8_t kind);

std::string TableNameHeader(std::string_view name);
std::string DefinitionHeader(std::uint32_t table, std::uint16_t block);
std::string CharTablesHeader(std::uint32_t table);
std::string DataHeader(std::uint32_t table, std::uint32_t record);
std::string MemoHeader(std::uint32_t table, std::uint32_t record, std::uint8_t memo,
                       std::uint16_t segment);
// selector: kKindDataRecord for the table's records, or a key number.
std::string CountersHeader(std::uint32_t table, std::uint8_t selector);
inline std::string TransactionHeader() { return std::string(1, static_cast<char>(0xFF)); }

// A key entry: key number, key value, and for a key with duplicates the record number; the
// record number is the last 4 bytes of the entry either way. `header_length` receives the
// header's length (the rest is the data).
std::string KeyEntry(std::uint32_t table, std::uint8_t key, std::string_view value,
                     std::uint32_t record, bool duplicates, std::uint16_t* header_length);
// The record number a key entry leads to.
inline std::uint32_t KeyEntryRecord(std::string_view entry) {
  return ReadBig32(entry.substr(entry.size() - 4));
}

// Memo content split into segment payloads: segment 0 starts with the total length (32-bit).
std::string MemoSegmentPayload(std::string_view memo, std::uint16_t segment);
std::uint16_t MemoSegmentCount(std::size_t memo_length);

struct Counters {
  std::uint32_t count = 0;
  std::uint32_t renumber = 0;
};
std::string EncodeCounters(const Counters& counters);
std::optional<Counters> DecodeCounters(std::string_view data);

// The transaction marker's data: number (big-endian, as in a control file's headers), then the
// control file name and a 0 byte.
std::string EncodeTransactionMarker(std::uint32_t number, std::string_view control_file);
bool DecodeTransactionMarker(std::string_view data, std::uint32_t* number,
                             std::string* control_file);

// LastIssuedNumber + 1, carried as a big-endian number. Corrupt(1173) when the top byte would
// reach 0xFE (such a header would read as a table name).
Status NextIssuedNumber(std::uint32_t last, std::uint32_t* next);

}  // namespace ordilan::fwf
