/*
 * Serves file operations for the keyed memory driver: tables live in `disk` keyed by file name,
 * and each open FileDesc holds an OpenFile state with its sequence, position and watch data. Call
 * logs the operation and hands it to Serve. Serve first handles the operations that need no open
 * state (create, transaction snapshot, SEND, queries, OPEN/SHARE, BUILD), then requires a state
 * for the rest or posts 37. Reading orders records by a sort value made of the key's comparable
 * bytes plus the big-endian record number. SET and RESET store a start point that the next NEXT or
 * PREVIOUS uses, and loading a record clears it.
 */
#include "testing/keyed_memory_driver.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "storage/dispatcher.h"

namespace ordilan::testing {
namespace {

// Per-open state kept in FileDesc::driver_state; `current` is the record number last read or added
// (0: none), and watched_version is the version that record had when it was read under WATCH.
struct OpenFile : DriverFileState {
  std::string name;
  bool writable = false;
  KeyDesc* key = nullptr;                 // sequence key; null: record order
  std::optional<std::string> set_values;  // SET(key, key): start from these key values
  bool sequence_reset = true;             // SET without values: NEXT from start, PREVIOUS from end
  std::optional<std::string> current_sort;  // sort value of the record last read
  std::optional<std::string> reset_sort;    // RESET: the next read returns this record
  std::int32_t current = 0;
  bool watch = false;
  std::uint32_t watched_version = 0;
  bool watched = false;
};

// Null when the file is not open with this driver; Serve uses that to refuse a second OPEN and to
// reject other operations with 37.
OpenFile* StateOf(FileDesc& file) { return dynamic_cast<OpenFile*>(file.driver_state.get()); }

bool IsText(TypeCode type) {
  return type == TypeCode::kString || type == TypeCode::kCString || type == TypeCode::kGroup;
}

// Bytes that compare like the key: strings (upper-cased for NOCASE), signed integers with the
// sign bit flipped big-endian, each component inverted when descending.
std::string KeyValue(const FileDesc& file, const KeyDesc& key,
                     const std::vector<std::uint8_t>& record) {
  std::string value;
  for (int component : key.components) {
    // A negative component number names the same field in descending order.
    const int number = component < 0 ? -component : component;
    const FieldDesc* field = file.Field(number);
    // A component naming no field adds nothing to the value.
    if (field == nullptr) continue;
    std::string part(record.begin() + field->offset, record.begin() + field->offset + field->size);
    if (IsText(field->type)) {
      if (key.IgnoresCase()) {
        for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    } else {
      // Example: a 2-byte signed -1 stored FF FF stays FF FF reversed and becomes 7F FF, while 1
      // stored 01 00 becomes 00 01 then 80 01, so -1 sorts first; byte, ushort and ulong keep
      // their top bit.
      std::reverse(part.begin(), part.end());  // little-endian integers to big-endian
      if (field->type != TypeCode::kByte && field->type != TypeCode::kUShort &&
          field->type != TypeCode::kULong && !part.empty()) {
        part[0] = static_cast<char>(part[0] ^ 0x80);
      }
    }
    if (component < 0) {
      // Inverting every byte reverses the byte order of this component only, leaving the others
      // ascending.
      for (char& c : part) c = static_cast<char>(~static_cast<unsigned char>(c));
    }
    value += part;
  }
  return value;
}

// Big-endian, so byte comparison follows numeric order for non-negative numbers; POSITION replies
// with these bytes and RESET/REGET rebuild the number from them.
std::string RecordNumberBytes(std::int32_t number) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (24 - 8 * i)) & 0xFF);
  return bytes;
}

// The sort value of a record in the current sequence: key value, then record number, so that
// every record has its own place.
std::string SortValue(const FileDesc& file, const OpenFile& state, std::int32_t number,
                      const std::vector<std::uint8_t>& record) {
  // With no sequence key the sort value is the record number alone, which gives record order.
  const std::string key = state.key != nullptr ? KeyValue(file, *state.key, record) : "";
  return key + RecordNumberBytes(number);
}

// Looks for a record other than number `except` that shares a value in any key forbidding
// duplicates, and stores that key in `which` when given. ADD passes 0, which no record gets
// because numbering starts at 1. PUT passes the current record so it does not clash with itself.
bool Duplicates(const FileDesc& file, const KeyedTable& table,
                const std::vector<std::uint8_t>& record, std::int32_t except,
                const KeyDesc** which) {
  for (const KeyDesc& key : file.keys) {
    if (key.AllowsDuplicates()) continue;
    const std::string mine = KeyValue(file, key, record);
    for (const auto& [number, other] : table.records) {
      if (number != except && KeyValue(file, key, other) == mine) {
        if (which != nullptr) *which = &key;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Lists every operation code from 0 to kLastOpCode as served by this driver.
void RegisterKeyedMemoryDriver(KeyedMemoryDriver& driver) {
  DriverRegistration registration;
  registration.name.Assign("KEYMEM");
  registration.library.Assign("V5KMEM.DLL");
  registration.description.Assign("Keyed memory (tests)");
  registration.entry = &driver;
  for (int code = 0; code <= kLastOpCode; ++code) {
    registration.operations.push_back(static_cast<std::uint8_t>(code));
  }
  RegisterDriver(registration);
}

// Bumping the version makes a station that read this record under WATCH fail its next PUT with 89.
void KeyedMemoryDriver::ChangeBehindBack(const std::string& name, std::int32_t number,
                                         const std::vector<std::uint8_t>& bytes) {
  KeyedTable& table = disk[name];
  table.records[number] = bytes;
  ++table.versions[number];
}

std::int32_t KeyedMemoryDriver::Call(OpCode op, FileDesc& file, DriverArgs args) {
  calls.push_back(op);
  return Serve(op, file, args);
}

std::int32_t KeyedMemoryDriver::Serve(OpCode op, FileDesc& file, DriverArgs args) {
  switch (op) {
    case OpCode::kCreate:
      if (create_fails) {
        PostFileError(5, file);
        return 0;
      }
      // CREATE replaces any table of that name with an empty one.
      disk[file.name] = KeyedTable{};
      return 0;
    case OpCode::kLogout:
      // LOGOUT copies the whole disk; ROLLBACK restores that copy only while a transaction is
      // open, and COMMIT just ends it.
      snapshot_ = disk;
      in_transaction_ = true;
      return 0;
    case OpCode::kCommit:
      in_transaction_ = false;
      return 0;
    case OpCode::kRollback:
      if (in_transaction_) disk = snapshot_;
      in_transaction_ = false;
      return 0;
    case OpCode::kSend:
      sent.emplace_back(args.Text(0).value_or(""));
      // The reply, when one is passed, is left empty.
      if (std::string* reply = args.Reply(1)) reply->clear();
      return 0;
    case OpCode::kQueryView:
    case OpCode::kQueryKey:
    case OpCode::kClear:
      return 0;
    default:
      break;
  }
  if (op == OpCode::kOpen || op == OpCode::kShare) {
    if (StateOf(file) != nullptr) {
      PostFileError(52, file);
      return 0;
    }
    auto it = disk.find(file.name);
    if (it == disk.end()) {
      PostFileError(2, file);
      return 0;
    }
    // Either of the two low bits of the mode number opens for writing, and only then is a
    // read-only table refused.
    const bool writing = (args.Number(0).value_or(0) & 0x3) != 0;
    if (writing && it->second.read_only) {
      PostFileError(5, file);
      return 0;
    }
    if (it->second.keys_damaged) {
      PostFileError(46, file);
      return 0;
    }
    auto state = std::make_unique<OpenFile>();
    state->name = file.name;
    state->writable = writing;
    file.driver_state = std::move(state);
    return 0;
  }
  if (op == OpCode::kBuildFile) {
    auto it = disk.find(file.name);
    if (it == disk.end()) {
      PostFileError(2, file);
    } else {
      // BUILD needs no open state and clears the damage flag, so the next OPEN succeeds.
      it->second.keys_damaged = false;
    }
    return 0;
  }
  OpenFile* state = StateOf(file);
  if (state == nullptr) {
    PostFileError(37, file);
    return 0;
  }
  // operator[] gives an empty table if the name has left `disk` since opening.
  KeyedTable& table = disk[state->name];
  // Copies the stored bytes into the record buffer and makes that record the point the next step
  // moves from. This consumes any SET or RESET start point, and under WATCH it remembers the
  // version read.
  auto load = [&](std::int32_t number) {
    const auto& bytes = table.records.at(number);
    std::copy(bytes.begin(), bytes.end(), file.record.begin());
    state->current = number;
    state->current_sort = SortValue(file, *state, number, bytes);
    state->set_values.reset();
    state->reset_sort.reset();
    state->sequence_reset = false;
    if (state->watch) {
      state->watched = true;
      state->watched_version = table.versions[number];
    }
  };
  // Picks, among all records, the nearest eligible sort value in the direction. After RESET the
  // marked record itself qualifies. After SET with values, any record whose key part is at or past
  // them qualifies. After a plain SET or before any read, every record does; otherwise only
  // records strictly past the current one. Example: sort values 10, 20, 30 with 20 current give 30
  // for NEXT and 10 for PREVIOUS. With none eligible it posts 33.
  auto step = [&](bool forward) {
    std::optional<std::pair<std::string, std::int32_t>> best;
    for (const auto& [number, bytes] : table.records) {
      const std::string sort = SortValue(file, *state, number, bytes);
      // Dropping the four record-number bytes compares only the key part with the SET values.
      const std::string key_only = sort.substr(0, sort.size() - 4);
      bool eligible;
      if (state->reset_sort) {
        eligible = forward ? sort >= *state->reset_sort : sort <= *state->reset_sort;
      } else if (state->set_values) {
        eligible = forward ? key_only >= *state->set_values : key_only <= *state->set_values;
      } else if (state->sequence_reset || !state->current_sort) {
        eligible = true;
      } else {
        eligible = forward ? sort > *state->current_sort : sort < *state->current_sort;
      }
      if (!eligible) continue;
      if (!best || (forward ? sort < best->first : sort > best->first)) best = {{sort, number}};
    }
    if (!best) {
      PostFileError(33, file);
      return;
    }
    load(best->second);
  };
  const bool writable = state->writable;
  switch (op) {
    case OpCode::kClose:
      file.driver_state.reset();
      return 0;
    case OpCode::kAdd:
    case OpCode::kAppend: {
      if (!writable) {
        PostFileError(5, file);
        return 0;
      }
      // Cleared before the checks, so a failed ADD leaves no current record for PUT or DELETE.
      state->current = 0;  // the buffer is a new record, not the one read before
      // Test-made failures come before the duplicate check and post `add_error`.
      if (failing_adds > 0) {
        --failing_adds;
        PostFileError(add_error, file);
        return 0;
      }
      if (Duplicates(file, table, file.record, 0, nullptr)) {
        PostFileError(40, file);
        return 0;
      }
      // last_number only grows, so a deleted record's number is never issued again.
      const std::int32_t number = ++table.last_number;
      table.records[number] = file.record;
      table.versions[number] = 0;
      state->current = number;
      state->current_sort = SortValue(file, *state, number, file.record);
      return 0;
    }
    case OpCode::kPut: {
      if (!writable) {
        PostFileError(5, file);
        return 0;
      }
      // PUT rewrites the current record; 0 or a number no longer stored posts 33.
      if (state->current == 0 || !table.records.count(state->current)) {
        PostFileError(33, file);
        return 0;
      }
      // Only a record read under WATCH is checked, and a version change since that read posts 89.
      // The new version becomes the watched one, so this station can PUT again.
      if (state->watched && table.versions[state->current] != state->watched_version) {
        PostFileError(89, file);
        return 0;
      }
      if (Duplicates(file, table, file.record, state->current, nullptr)) {
        PostFileError(40, file);
        return 0;
      }
      table.records[state->current] = file.record;
      state->watched_version = ++table.versions[state->current];
      return 0;
    }
    case OpCode::kDelete: {
      auto it = table.records.find(state->current);
      if (!writable) {
        PostFileError(5, file);
      } else if (it == table.records.end()) {
        PostFileError(33, file);
      } else {
        std::int32_t id = 0;
        // The id for `deleted` is up to the first four bytes of the record, in host byte order.
        std::memcpy(&id, it->second.data(), std::min<std::size_t>(4, it->second.size()));
        deleted.push_back(state->name + "#" + std::to_string(id));
        // `current` and current_sort stay as they were, so the next NEXT or PREVIOUS continues
        // from the deleted record's place.
        table.records.erase(it);
      }
      return 0;
    }
    case OpCode::kGetFileKey: {
      KeyDesc* key = args.Key(0);
      // Loads the first record, in record-number order, whose key value equals the buffer's; with
      // none, it posts 35.
      const std::string wanted = KeyValue(file, *key, file.record);
      for (const auto& [number, bytes] : table.records) {
        if (KeyValue(file, *key, bytes) == wanted) {
          load(number);
          return 0;
        }
      }
      PostFileError(35, file);
      return 0;
    }
    case OpCode::kSetFile:
      // SET(file) returns to record order, with NEXT starting at the first record and PREVIOUS at
      // the last.
      state->key = nullptr;
      state->set_values.reset();
      state->reset_sort.reset();
      state->sequence_reset = true;
      return 0;
    case OpCode::kSetKey:  // like the FWF driver: from the key value in the record buffer
    case OpCode::kSetKeyKey:
      // The start values are taken from the record buffer at SET time, not from SET's arguments.
      state->key = args.Key(0);
      state->set_values = KeyValue(file, *state->key, file.record);
      state->reset_sort.reset();
      state->sequence_reset = false;
      return 0;
    case OpCode::kNext:
    case OpCode::kPrevious:
      step(op == OpCode::kNext);
      return 0;
    case OpCode::kWatch:
      state->watch = true;
      return 0;
    case OpCode::kPositionFile:
    case OpCode::kPositionKey:
      // The reply is the key form's second argument and the file form's first. It is written even
      // when nothing is current, holding four zero bytes, and 33 is posted.
      if (std::string* reply = args.Reply(op == OpCode::kPositionKey ? 1 : 0)) {
        *reply = RecordNumberBytes(state->current);
      }
      if (state->current == 0) PostFileError(33, file);
      return 0;
    case OpCode::kRegetFile:
    case OpCode::kRegetKey:
    case OpCode::kResetFile:
    case OpCode::kResetKey: {
      const bool by_key = op == OpCode::kRegetKey || op == OpCode::kResetKey;
      const std::string text(args.Text(by_key ? 1 : 0).value_or(""));
      std::int32_t number = 0;
      // Rebuilds the number from the big-endian bytes POSITION gave: 00 00 01 02 gives 258.
      for (unsigned char c : text) number = (number << 8) | c;
      if (!table.records.count(number)) {
        PostFileError(35, file);
        return 0;
      }
      // REGET reads that record now; RESET only marks it, so the next NEXT or PREVIOUS returns it
      // and goes on from there.
      if (op == OpCode::kRegetFile || op == OpCode::kRegetKey) {
        load(number);
      } else {
        // The key form switches the sequence key first, so the marked sort value is built in the
        // new key's order.
        if (by_key) state->key = args.Key(0);
        state->reset_sort = SortValue(file, *state, number, table.records.at(number));
        state->set_values.reset();
        state->sequence_reset = false;
      }
      return 0;
    }
    case OpCode::kDuplicateKey: {
      KeyDesc* key = args.Key(0);
      // Returns 1 when a record other than the current one has the buffer's value in this unique
      // key; a null key or one allowing duplicates always gives 0.
      if (key == nullptr || key->AllowsDuplicates()) return 0;
      const std::string mine = KeyValue(file, *key, file.record);
      for (const auto& [number, bytes] : table.records) {
        if (number != state->current && KeyValue(file, *key, bytes) == mine) return 1;
      }
      return 0;
    }
    case OpCode::kRecordsFile:
      // The count of stored records, not of records reached in the current sequence.
      return static_cast<std::int32_t>(table.records.size());
    default:
      return 0;
  }
}

}  // namespace ordilan::testing
