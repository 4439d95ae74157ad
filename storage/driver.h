#pragma once
// The driver contract. A file statement hands the driver entry three things: the operation code,
// the FILE (for a key statement, the key's FILE) and the statement's remaining arguments in the
// order the statement pushed them (storage/statements.h lists every form). The entry returns the
// statement's result where it has one (EOF, BOF and DUPLICATE true/false; RECORDS, BYTES, POINTER a
// number) and 0 otherwise. Errors are never returned: the driver posts them with PostFileError
// (storage/dispatcher.h), which sets ERRORCODE, ERROR and ERRORFILE for the calling thread.
//
// Each driver publishes one registration record and registers it under its name; a FILE names
// its driver by that name or by its library's short name ("FWF" for "V5FWF.DLL").
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/type_codes.h"
#include "storage/file_desc.h"
#include "storage/op_codes.h"

namespace ordilan {

struct ViewDesc;

// One argument of a statement, after the FILE.
struct DriverArg {
  enum class Kind : std::uint8_t {
    kNumber,  // a record pointer, wait time, length, mode, count, property or field number
    kKey,     // a KEY of the statement's FILE (or, for SET(key, key), the second key)
    kFile,    // a FILE (LOGOUT's files, RESET(view, file))
    kText,    // an input string: a position, a SEND message, a name, a property value
    kReply,   // where the driver leaves a string result: a position, SEND's reply, a property
  };
  Kind kind = Kind::kNumber;
  std::int32_t number = 0;
  KeyDesc* key = nullptr;
  FileDesc* file = nullptr;
  std::string_view text;
  std::string* reply = nullptr;

  static DriverArg Number(std::int32_t value) {
    DriverArg arg;
    arg.number = value;
    return arg;
  }
  static DriverArg Key(KeyDesc& key) {
    DriverArg arg;
    arg.kind = Kind::kKey;
    arg.key = &key;
    return arg;
  }
  static DriverArg File(FileDesc& file) {
    DriverArg arg;
    arg.kind = Kind::kFile;
    arg.file = &file;
    return arg;
  }
  static DriverArg Text(std::string_view text) {
    DriverArg arg;
    arg.kind = Kind::kText;
    arg.text = text;
    return arg;
  }
  static DriverArg Reply(std::string& reply) {
    DriverArg arg;
    arg.kind = Kind::kReply;
    arg.reply = &reply;
    return arg;
  }
};

// The argument list as the driver sees it. The typed accessors answer "absent" when argument i
// does not exist or has another kind, so a driver can post 78 instead of guessing.
// The list, its texts and its reply strings belong to the statement: valid only during the call.
class DriverArgs {
 public:
  DriverArgs() = default;
  DriverArgs(std::span<const DriverArg> args) : args_(args) {}  // NOLINT: implicit by design

  std::size_t size() const { return args_.size(); }
  bool empty() const { return args_.empty(); }
  const DriverArg& operator[](std::size_t i) const { return args_[i]; }
  std::span<const DriverArg> all() const { return args_; }

  std::optional<std::int32_t> Number(std::size_t i) const;
  KeyDesc* Key(std::size_t i) const;
  FileDesc* File(std::size_t i) const;
  std::optional<std::string_view> Text(std::size_t i) const;
  std::string* Reply(std::size_t i) const;

 private:
  std::span<const DriverArg> args_;
};

class ViewDriver;

// A driver's answer to "has anything changed?" (FileDriver::StampOf); meaningful only between
// stamps of one open FILE.
struct ChangeStamp {
  std::array<std::uint64_t, 3> value{};
  bool known = false;

  static ChangeStamp Unknown() { return {}; }
  static ChangeStamp Of(std::uint64_t first, std::uint64_t second, std::uint64_t third) {
    return {{first, second, third}, true};
  }
  // An unknown stamp matches none, itself included.
  bool Matches(const ChangeStamp& other) const {
    return known && other.known && value == other.value;
  }
};

// For a driver's inner steps that hand an error code out through `error` beside their result:
// records `code` and gives the result a failed operation has, so that a failure is one statement:
//   if (table == nullptr) return FailWith(error, kErrorFileNotOpen);
[[nodiscard]] inline std::int32_t FailWith(int* error, int code) {
  *error = code;
  return 0;
}

// A file driver: one entry for every operation.
class FileDriver {
 public:
  virtual ~FileDriver() = default;
  virtual std::int32_t Call(OpCode op, FileDesc& file, DriverArgs args) = 0;
  // A driver whose QUERY_VIEW answers non-zero serves the VIEWs over its files itself through
  // this entry; the default (and the FWF driver) leaves them to the VIEW engine.
  virtual ViewDriver* ViewEntry(FileDesc& file);

  // A run of reading statements on `file` that belong together (one VIEW statement: a page of
  // rows, a pass that collects rows to sort): the driver may serve them as it serves one
  // statement, under one access lock and one change check. Calls nest, and each Begin has its End
  // on the same thread before the caller returns to code that could wait on the file through
  // another FILE. The driver stays free to let go in between (a write, another file's lock that
  // has to wait, a bound on how long others wait for it). Callers use ReadBatch (dispatcher.h).
  // The default does nothing.
  virtual void BeginReadBatch(FileDesc& file);
  virtual void EndReadBatch(FileDesc& file);

  // "Has anything in `file` changed?" made cheap: two stamps of one open FILE that Match mean
  // that no record of it changed in between, by this process or any other. The default is never
  // known, so a caller always reads again. A driver may take its access lock to answer (inside a
  // read batch it keeps it, as for a read).
  virtual ChangeStamp StampOf(FileDesc& file);
  // Makes record `pointer` the current record of `file`, as a successful GET(file, pointer)
  // would, without reading it: for a caller that holds the record as such a GET (or a read that
  // landed on it) left it while StampOf(file) gave `seen`, and puts those bytes back into the
  // record buffer itself. The driver does it only while the stamp still matches `seen` and
  // nothing else a GET does is pending (a HOLD or WATCH to take, memos to read); it answers
  // whether it did. The FILE's sequential position is left where it is. The default never does.
  virtual bool AdoptRecord(FileDesc& file, std::int32_t pointer, const ChangeStamp& seen);
};


// A VIEW's entry: the VIEW engine, or a driver's own view support.
class ViewDriver {
 public:
  virtual ~ViewDriver() = default;
  virtual std::int32_t Call(OpCode op, ViewDesc& view, DriverArgs args) = 0;
};

// A fixed-width, zero-padded text field of the registration record (at most N - 1 characters).
template <std::size_t N>
struct FixedText {
  std::array<char, N> bytes{};

  void Assign(std::string_view text) {
    bytes.fill('\0');
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < n; ++i) bytes[i] = text[i];
  }
  std::string_view view() const {
    std::size_t n = 0;
    while (n < N && bytes[n] != '\0') ++n;
    return {bytes.data(), n};
  }
};

// The limits block: sizes of the driver's own descriptors and what its format can hold.
struct DriverLimits {
  std::uint16_t field_descriptor_size = 0;
  std::uint16_t memo_descriptor_size = 0;
  std::uint16_t key_descriptor_size = 0;
  std::uint16_t max_keys = 0;
  std::uint16_t max_key_components = 0;
  std::uint16_t max_memos = 0;
  std::uint16_t max_record_length = 0;
  std::uint16_t max_memo_length = 0;
};

struct DriverRegistration {
  FixedText<21> name;     // "FERNWOOD"
  FixedText<13> library;  // "V5FWF.DLL"
  FixedText<41> notice;
  FixedText<31> description;  // "Fernwood (FWF)"
  FileDriver* entry = nullptr;
  DriverLimits limits;
  std::vector<std::uint8_t> operations;   // supported op codes, in the record's order (<= 255)
  std::vector<std::uint8_t> field_types;  // supported type codes (<= 255)
  FixedText<13> alternate_library;

  bool Supports(OpCode op) const;
  bool SupportsType(TypeCode type) const;
  // The name a FILE declaration may use besides `name`: the library name without its extension
  // and without the runtime's "V5" prefix ("V5FWF.DLL" -> "FWF").
  std::string ShortName() const;
};

// Registers (or, under a name already known, replaces) a driver. The registry keeps its own copy,
// whose address stays valid for the life of the process; it is returned.
const DriverRegistration& RegisterDriver(const DriverRegistration& registration);
// The registration whose name or short name is `name` (without regard to case), or nullptr.
const DriverRegistration* FindDriver(std::string_view name);

}  // namespace ordilan
