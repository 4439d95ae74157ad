#pragma once
// FILE, KEY and MEMO descriptors: a file declaration as data. The application declares its files
// with these (label, prefix, driver, name, record buffer and field list, keys, memos, owner,
// attributes); file statements hand the FILE to its driver, which reads the declaration from it and
// keeps its own per-file state behind `driver_state`.
//
// Ownership and lifetime: a FileDesc owns its record buffer, its keys and memos, and the driver's
// state. It is neither copied nor moved, because every KeyDesc points back at its FILE; keys are
// kept in a deque so references to them stay valid while the declaration is built. A FileDesc is
// used by one thread at a time (the runtime serializes statements per FILE).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/field_desc.h"

namespace ordilan {

class ValueRef;
struct DriverRegistration;
struct FileDesc;

// Key attribute bits, as a driver reads them from a declaration.
enum KeyAttribute : std::uint32_t {
  kKeyDup = 0x1,       // duplicates allowed
  kKeyOpt = 0x2,       // records whose key fields are all blank/zero are left out
  kKeyNoCase = 0x4,    // string components compare without regard to case
  kKeyPrimary = 0x10,  // the file's primary key
  kKeyDynamic = 0x40,  // not kept in the file: built on demand into a private store
  kKeyIndex = 0x4000,  // declared INDEX (built on demand) rather than KEY
};

// File attribute bits.
enum FileAttribute : std::uint32_t {
  kFileCreate = 0x1,        // CREATE: a missing file may be created
  kFileEncrypt = 0x2,       // ENCRYPT
  kFileReclaim = 0x4,       // RECLAIM
  kFileThread = 0x8,        // THREAD: one instance per thread
  kFileAllowDetails = 0x10  // driver traces may dump records and keys of this file
};

// Memo attribute bits.
enum MemoAttribute : std::uint32_t {
  kMemoBinary = 0x1,  // BINARY: content is not text
  kMemoBlob = 0x4,    // a BLOB rather than a MEMO
};

struct KeyDesc {
  FileDesc* file = nullptr;      // set by FileDesc::AddKey
  int number = 0;                // 1-based position among the file's keys (set by AddKey)
  std::string label;             // upper-case, with prefix: "DAT:KEYCOMPANY"
  std::string name;              // the name the key is described by to the user: "DAT:KeyCompany"
  std::string external_name;     // NAME(...) of the declaration; empty when none
  std::uint32_t attributes = 0;  // KeyAttribute bits
  // Components as signed 1-based field numbers of the file's record: negative = descending.
  std::vector<int> components;

  bool AllowsDuplicates() const { return (attributes & kKeyDup) != 0; }
  bool IsOptional() const { return (attributes & kKeyOpt) != 0; }
  bool IgnoresCase() const { return (attributes & kKeyNoCase) != 0; }
  bool IsPrimary() const { return (attributes & kKeyPrimary) != 0; }
  bool IsIndex() const { return (attributes & kKeyIndex) != 0; }
  bool IsDynamic() const { return (attributes & kKeyDynamic) != 0; }
};

struct MemoDesc {
  std::string name;                  // with prefix, e.g. "DAT:NOTES"
  std::string external_name;         // NAME(...); empty when none
  std::uint32_t size = 0;            // declared length in bytes (MEMO); 0 for a BLOB
  std::uint32_t attributes = 0;      // MemoAttribute bits
  std::vector<std::uint8_t> buffer;  // a MEMO's content buffer (size bytes); empty for a BLOB

  bool IsBlob() const { return (attributes & kMemoBlob) != 0; }
};

// The per-file state a driver creates at the first OPEN or CREATE and keeps behind the FILE.
class DriverFileState {
 public:
  virtual ~DriverFileState() = default;
};

// Driver-call trace switches and progress of one FILE (see storage/driver_trace.h).
struct FileTraceState {
  bool switches_read = false;  // read at the first call, again at every OPEN, SHARE and CREATE
  bool enabled = false;        // "Profile"
  bool details = false;        // "Details", and the file allows them
  std::string trace_file;      // "TraceFile"
  bool declaration_written = false;
};

// What the statements keep per FILE between calls.
struct FileStatementState {
  // The driver's registration, looked up by driver_name at the first call. The entry itself is
  // read from it at every call, so a driver registered again under the same name takes over.
  const DriverRegistration* registration = nullptr;
  bool last_call_failed = false;  // the last operation posted an error: EOF and BOF are true
  // Statements dispatched on this FILE so far: a reader that stepped through the file can tell
  // that nobody moved its position since (the VIEW engine's key walk continues without seeking).
  std::uint64_t calls = 0;
  FileTraceState trace;
};

struct FileDesc {
  FileDesc() = default;
  FileDesc(const FileDesc&) = delete;
  FileDesc& operator=(const FileDesc&) = delete;

  std::string label;             // upper case: "DATA"
  std::string prefix;            // "DAT"
  std::string driver_name;       // DRIVER's first string: "FWF"
  std::string driver_options;    // DRIVER's second string, e.g. "/ALLOWDETAILS"; may be empty
  std::string name;              // NAME: the disk name the driver opens; set before OPEN
  std::string owner;             // OWNER: the scrambling password; empty when none, never traced
  std::uint32_t attributes = 0;  // FileAttribute bits

  RecordLayout layout;               // the record's fields, in declaration order
  std::vector<std::uint8_t> record;  // the record buffer, layout.size bytes
  std::deque<KeyDesc> keys;          // in declaration order; key number = position + 1
  std::vector<MemoDesc> memos;

  std::unique_ptr<DriverFileState> driver_state;  // created and owned by the driver
  FileStatementState statements;                  // kept by the statements, not by drivers

  // Sets the record layout, sizes the record buffer and clears it.
  void SetRecord(RecordLayout record_layout);
  // Appends a key; fills in its FILE and number.
  KeyDesc& AddKey(KeyDesc key);
  KeyDesc& AddKey(std::string label, std::string name, std::uint32_t key_attributes,
                  std::vector<int> components, std::string external_name = {});
  MemoDesc& AddMemo(MemoDesc memo);

  // 1-based field number of the field named `field_name` (without regard to case), 0 if none.
  int FieldNumber(std::string_view field_name) const;
  // The field with 1-based number `number`, or nullptr.
  const FieldDesc* Field(int number) const;
  // The bytes of field `number` inside the record buffer (empty when there is no such field).
  std::span<std::uint8_t> FieldBytes(int number);
  std::span<const std::uint8_t> FieldBytes(int number) const;

  // A typed reference to field `number` inside the record buffer (nullptr when there is no such
  // field, its kind has no ValueRef, or the field runs past the buffer).
  std::unique_ptr<ValueRef> FieldValue(int number);

  bool HasAttribute(FileAttribute attribute) const { return (attributes & attribute) != 0; }
  // True when `option` (e.g. "ALLOWDETAILS") appears among the driver options: options are
  // separated by blanks or "/", may carry "=value", and match without regard to case; a value
  // of "0", "OFF", "NO" or "FALSE" switches the option off.
  bool HasDriverOption(std::string_view option) const;
};

// Clears a record buffer field by field as CLEAR does (STRING and GROUP blanks, CSTRING and PSTRING
// empty, numbers, dates and times zero). Bytes outside every field are zeroed.
void ClearRecord(const RecordLayout& layout, std::span<std::uint8_t> record);

// Clears one field through its ValueRef as CLEAR with a direction does: 0 as ClearRecord, a
// positive direction the highest value of the field's kind, a negative one the lowest. Kinds
// without a ValueRef are filled with 0xFF bytes (positive) or zero bytes.
void ClearField(const FieldDesc& field, std::span<std::uint8_t> record, int direction);

}  // namespace ordilan
