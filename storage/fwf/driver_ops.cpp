/*
 * Carries out one driver operation on an open FWF table. PerformOperation resolves the key
 * argument to an index in the file state. It rejects operations that need a key but lack one, and
 * reads through a dynamic index not yet built. It sends property operations to ServeProperty and
 * offers everything else to each job in turn until one answers. Jobs store driver errors through
 * Operation::Done and return the statement's value. SendMessage handles the COMMAND=value text
 * messages, including the process-wide FULLBUILD switch kept here.
 */
#include "storage/fwf/driver_ops.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <optional>
#include <thread>

#include "runtime/error_codes.h"
#include "storage/driver.h"
#include "storage/fwf/dynamic_index.h"
#include "storage/fwf/properties.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/transaction.h"
#include "storage/names.h"

namespace ordilan::fwf {
namespace {

using Op = OpCode;

// Steady-clock time in hundredths of a second; only the difference between two readings means
// anything.
std::int64_t NowHundredths() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() /
         10;
}

// Process-wide switch handed to every BuildKeys call below and changed by the FULLBUILD message.
std::atomic<bool> full_build{false};

// The index in state.keys of a KEY of `file`, or -1.
int KeyIndex(FileDesc& file, const FwfFileState& state, KeyDesc* key) {
  // Only a KEY of this FILE numbered from 1 to the size of key_index maps to an index; e.g. number
  // 2 gives key_index[1]. A null key, another file's key or number 0 gives -1.
  if (key == nullptr || key->file != &file || key->number < 1 ||
      static_cast<std::size_t>(key->number) > state.key_index.size()) {
    return -1;
  }
  return state.key_index[static_cast<std::size_t>(key->number - 1)];
}

// BUILD through a dynamic index: BUILDkey (declared components), BUILDdyn, BUILDdynfilter.
int BuildIndex(os::FileSystem* fs, OpCode op, FileDesc& file, FwfFileState& state,
               TableRecords& records, int key, DriverArgs args) {
  // A BUILD through here on a non-dynamic key is unsupported. BUILDkey passes empty components,
  // meaning the declared ones; the others read components from argument 1, and only BUILDdynfilter
  // reads a filter from argument 2.
  if (!state.IsDynamic(key)) return kErrorUnsupportedFunction;
  const std::string_view components = op == Op::kBuildKey ? "" : args.Text(1).value_or("");
  const std::string_view filter = op == Op::kBuildDynFilter ? args.Text(2).value_or("") : "";
  return BuildDynamicIndex(fs, file, state, records, key, components, filter);
}

std::uint32_t Pointer(DriverArgs args, std::size_t i) {
  // A missing or negative argument becomes pointer 0.
  const std::int32_t value = args.Number(i).value_or(0);
  return value < 0 ? 0 : static_cast<std::uint32_t>(value);
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

// LOCK: one attempt, or attempts until `seconds` have passed (negative: no limit).
int LockTable(FwfFileState& state, std::int32_t seconds, bool retry) {
  // Tries at once, then every 10 ms. With retry false, or with seconds 0, one failure returns
  // kErrorFileAlreadyLocked. With seconds 5 it gives up once 500 hundredths have passed, and a
  // negative value keeps trying until the lock is won.
  const std::int64_t start = NowHundredths();
  for (;;) {
    if (state.LockNumber(state.table.number).ok()) {
      state.table_locked = true;
      return kErrorNone;
    }
    if (!retry || (seconds >= 0 && NowHundredths() - start >= std::int64_t{seconds} * 100)) {
      return kErrorFileAlreadyLocked;
    }
    // The table lock's holder may be waiting to write this file or another one this thread
    // keeps a reader slot on: none is held while waiting (LOCK reads nothing).
    state.UnlockAccess();
    FwfFileState::ReleaseKeptSlots();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// What one operation works on: the FILE, its state and records, the statement's arguments, and
// the key the first argument names (-1: none). Each job below serves the operations it knows and
// answers nullopt for the others.
struct Operation {
  os::FileSystem* fs;
  OpCode op;
  FileDesc& file;
  FwfFileState& state;
  TableRecords& records;
  DriverArgs args;
  int key;
  // Where Done stores the driver error; a job that does not call Done leaves it as it was.
  int* error;

  // Gives 0 as the statement's value, for operations whose only outcome is the error code.
  std::int32_t Done(int code) const {
    *error = code;
    return 0;
  }
};

// ADD, PUT, DELETE, GET and REGET: one record between the buffer and the file.
std::optional<std::int32_t> TransferRecord(const Operation& o) {
  TableRecords& records = o.records;
  switch (o.op) {
    case Op::kAdd:
    case Op::kAddFileLen:
    case Op::kAppend:
    case Op::kAppendLen:
      return o.Done(records.Add());
    case Op::kPut:
      return o.Done(records.Put(0));
    case Op::kPutFilePtr:
    case Op::kPutFilePtrLen:
      return o.Done(records.Put(Pointer(o.args, 0)));
    case Op::kDelete:
      return o.Done(records.Delete());
    case Op::kGetFileKey:
      return o.Done(records.GetByKey(o.key));
    case Op::kGetFilePtr:
    case Op::kGetFilePtrLen:
      return o.Done(records.GetByPointer(Pointer(o.args, 0)));
    case Op::kGetKeyPtr:
      // The pointer is argument 1 here because argument 0 is the key.
      return o.Done(records.GetByPointer(Pointer(o.args, 1), o.key));
    case Op::kRegetFile:
      return o.Done(records.Reget(-1, o.args.Text(0).value_or("")));
    case Op::kRegetKey:
      return o.Done(records.Reget(o.key, o.args.Text(1).value_or("")));
    default:
      return std::nullopt;
  }
}

// SET, NEXT, PREVIOUS, SKIP, EOF, BOF, POSITION and RESET: where sequential access stands.
std::optional<std::int32_t> MoveCursor(const Operation& o) {
  TableRecords& records = o.records;
  switch (o.op) {
    case Op::kSetFile:
      records.SetByFile(0);
      return 0;
    case Op::kSetFilePtr:
      records.SetByFile(Pointer(o.args, 0));
      return 0;
    case Op::kSetFileKey:
    case Op::kSetKey:
    case Op::kSetKeyKey:
      // The named key goes in both key arguments with pointer 0; SETkeyptr passes -1 as the second
      // one and takes its pointer from argument 1.
      records.SetByKey(o.key, o.key, 0);
      return 0;
    case Op::kSetKeyPtr:
      records.SetByKey(o.key, -1, Pointer(o.args, 1));
      return 0;
    case Op::kSetKeyKeyPtr:
      records.SetByKey(o.key, o.key, Pointer(o.args, 2));
      return 0;
    case Op::kNext:
    case Op::kPrevious:
      return o.Done(records.Next(o.op == Op::kPrevious));
    case Op::kSkip:
      return o.Done(records.Skip(o.args.Number(0).value_or(1)));
    case Op::kEof:
    case Op::kBof:
      // EOF and BOF answer 1 or 0 directly and never set the error.
      return records.AtEnd(o.op == Op::kBof) ? 1 : 0;
    case Op::kPositionFile:
    case Op::kPositionKey: {
      const bool by_key = o.op == Op::kPositionKey;
      // The text goes to reply slot 1 after the key, or slot 0 for the file; without a slot,
      // nothing is computed.
      if (std::string* reply = o.args.Reply(by_key ? 1 : 0)) {
        *reply = records.Position(by_key ? o.key : -1);
      }
      return 0;
    }
    case Op::kResetFile:
      return o.Done(records.Reset(-1, o.args.Text(0).value_or("")));
    case Op::kResetKey:
      return o.Done(records.Reset(o.key, o.args.Text(1).value_or("")));
    default:
      return std::nullopt;
  }
}

// RECORDS, BYTES, POINTER and DUPLICATE.
std::optional<std::int32_t> Count(const Operation& o) {
  switch (o.op) {
    case Op::kRecordsFile:
    case Op::kRecordsKey: {
      std::int32_t count = 0;
      *o.error = o.records.Records(o.op == Op::kRecordsKey ? o.key : -1, &count);
      return count;
    }
    case Op::kBytes:
      return static_cast<std::int32_t>(o.state.store->DataEnd());
    case Op::kPointerFile:
    case Op::kPointerKey:
      return static_cast<std::int32_t>(o.state.current);
    case Op::kDuplicate:
      return o.records.Duplicate(-1) ? 1 : 0;
    case Op::kDuplicateKey:
      if (o.state.IsDynamic(o.key)) return 0;  // duplicates allowed
      return o.records.Duplicate(o.key) ? 1 : 0;
    default:
      return std::nullopt;
  }
}

// HOLD, RELEASE, WATCH, LOCK and UNLOCK.
std::optional<std::int32_t> HoldOrLock(const Operation& o) {
  FwfFileState& state = o.state;
  switch (o.op) {
    case Op::kHoldFile:
    case Op::kHoldFileSec:
      // HOLD only arms the next read: without seconds it stores -1, and hold_since records when it
      // was asked for.
      state.hold_next = true;
      state.hold_seconds = o.op == Op::kHoldFileSec ? o.args.Number(0).value_or(0) : -1;
      state.hold_since = NowHundredths();
      return 0;
    case Op::kRelease:
      // Clearing hold_next as well cancels a HOLD that no read has used yet.
      state.ReleaseHeld();
      state.hold_next = false;
      return 0;
    case Op::kWatch:
      state.watch_next = true;
      return 0;
    case Op::kLockFile:
      return o.Done(LockTable(state, 0, false));
    case Op::kLockFileSec:
      return o.Done(LockTable(state, o.args.Number(0).value_or(0), true));
    case Op::kUnlock:
      // Only a lock this state took is released, so UNLOCK without LOCK changes nothing.
      if (state.table_locked) state.UnlockNumber(state.table.number);
      state.table_locked = false;
      return 0;
    default:
      return std::nullopt;
  }
}

// EMPTY, BUILD and PACK.
std::optional<std::int32_t> Rebuild(const Operation& o) {
  switch (o.op) {
    case Op::kEmpty:
      return o.Done(o.records.Empty());
    case Op::kBuildFile:
    case Op::kPack:
      // BUILD of the whole file and PACK both rebuild every key (-1), using the full-build switch.
      return o.Done(o.records.BuildKeys(-1, FullBuild()));
    case Op::kBuildKey:
      // A declared key is rebuilt by BuildKeys; only a dynamic key goes through BuildIndex.
      if (!o.state.IsDynamic(o.key)) return o.Done(o.records.BuildKeys(o.key, FullBuild()));
      return o.Done(BuildIndex(o.fs, o.op, o.file, o.state, o.records, o.key, o.args));
    case Op::kBuildDyn:
    case Op::kBuildDynFilter:
      return o.Done(BuildIndex(o.fs, o.op, o.file, o.state, o.records, o.key, o.args));
    default:
      return std::nullopt;
  }
}

// NOMEMO and the BLOB operations: the current record's memos.
std::optional<std::int32_t> ServeMemo(const Operation& o) {
  FwfFileState& state = o.state;
  const std::int32_t memo = o.args.Number(0).value_or(0);
  switch (o.op) {
    case Op::kNoMemo:
      state.no_memo = true;
      return 0;
    case Op::kBlobYield: {
      const std::string_view content = o.args.Text(1).value_or("");
      // More would not fit the 16-bit segment numbers: refuse rather than store part of it.
      if (content.size() > kMaxBlobLength) return o.Done(kErrorInvalidRecordDeclaration);
      state.blobs[memo] = std::string(content);
      return 0;
    }
    case Op::kBlobTake:
      if (std::string* reply = o.args.Reply(1)) *reply = state.blobs[memo];
      return 0;
    case Op::kBlobSize:
      return static_cast<std::int32_t>(state.blobs[memo].size());
    default:
      return std::nullopt;
  }
}

}  // namespace

bool FullBuild() { return full_build; }
void SetFullBuild(bool on) { full_build = on; }

std::int32_t PerformOperation(os::FileSystem* fs, OpCode op, FileDesc& file, FwfFileState& state,
                              TableRecords& records, DriverArgs args, int* error) {
  // Resolved once for every job below; -1 when argument 0 is not a KEY of this file.
  const int key = KeyIndex(file, state, args.Key(0));
  if (OpHas(op, kOpNeedsKey) && key < 0) return FailWith(error, kErrorInvalidParameterCount);
  // KeyStore giving back the table's own store marks a dynamic key that has no built index of its
  // own yet.
  if (OpHas(op, kOpReadsBuiltKey) && &state.KeyStore(key) == state.store.get() &&
      state.IsDynamic(key)) {
    return FailWith(error, kErrorKeyMustBeRebuilt);  // a dynamic index not built since OPEN
  }
  // Property operations are answered before the no-ops and the jobs, so no job sees them.
  if (IsPropertyOperation(op)) return ServeProperty(op, file, &state, &records, args, error);
  switch (op) {
    case Op::kFlush:  // the commit at the end of every changing operation is the flush
    case Op::kStream:
    case Op::kBuildEvent:
      return 0;
    default:
      break;
  }
  const Operation operation{fs, op, file, state, records, args, key, error};
  // No operation appears in two jobs, so this order changes only how many switches run, not the
  // result.
  for (const auto job : {TransferRecord, MoveCursor, Count, HoldOrLock, Rebuild, ServeMemo}) {
    if (const std::optional<std::int32_t> result = job(operation)) return *result;
  }
  return FailWith(error, kErrorUnsupportedFunction);
}

std::int32_t SendMessage(FileDesc& file, FwfFileState* state, DriverArgs args, int* error) {
  const std::string_view message = args.Text(0).value_or("");
  // Only the command is upper-cased, so "tcf=Data.tcf" keeps the name's case while "tcf" still
  // matches TCF.
  const std::size_t equals = message.find('=');
  const std::string command = Upper(message.substr(0, equals));
  const bool has_value = equals != std::string_view::npos;
  const std::string_view value = has_value ? message.substr(equals + 1) : std::string_view();
  std::string reply;
  if (command == "TCF") {
    if (has_value) SetControlFileName(std::string(value));
    reply = ControlFileName();
  } else if (command == "FULLBUILD") {
    // Any value starting with ON in any case turns it on, e.g. "on" or "ONCE"; anything else,
    // "yes" included, turns it off.
    if (has_value) SetFullBuild(Upper(value).rfind("ON", 0) == 0);
    reply = FullBuild() ? "ON" : "OFF";
  } else if (command == "FLAGS") {
    if (!state) return FailWith(error, kErrorFileNotOpen);
    // atol gives 0 for text that is not a number, so such a value clears every flag.
    if (has_value) state->flags = static_cast<std::uint32_t>(std::atol(std::string(value).c_str()));
    reply = std::to_string(state->flags);
  } else if (command == "PNM") {
    if (!state) return FailWith(error, kErrorFileNotOpen);
    std::vector<std::string> names;
    // Tables are listed only under a reader lock. If the lock fails or nothing matches, the reply
    // stays empty; otherwise it holds only the first name.
    if (state->LockReader().ok()) {
      ListTables(*state->store, value, &names).IgnoreError();
      state->UnlockAccess();
    }
    if (!names.empty()) reply = names.front();
  } else if (command == "REGISTER") {
    reply = std::to_string(reinterpret_cast<std::uintptr_t>(FindDriver("FERNWOOD")));
  } else if (command == "QUICKSCAN") {
    // For the open file, or for files opened later.
    if (has_value) {
      const bool on = Upper(value).rfind("ON", 0) == 0;
      if (state) {
        state->quick_scan = on;
      } else {
        SetQuickScanDefault(on);
      }
    }
    reply = (state ? state->quick_scan : QuickScanDefault()) ? "ON" : "OFF";
  } else if (command == "RECOVER") {
    if (has_value) {
      std::int32_t seconds = 0;
      const auto [end, parsed] =
          std::from_chars(value.data(), value.data() + value.size(), seconds);
      // The whole value must be a decimal integer: "30" is taken, while "30s" or an empty value
      // fails.
      if (parsed != std::errc() || end != value.data() + value.size()) {
        return FailWith(error, kErrorInvalidParameterCount);
      }
      SetRecoverSeconds(seconds);
    }
    reply = std::to_string(RecoverSeconds());
  } else {
    return FailWith(error, kErrorUnsupportedFunction);
  }
  (void)file;
  // Each known command replies with its setting as it stands after any change.
  if (std::string* out = args.Reply(1)) *out = reply;
  return 0;
}

}  // namespace ordilan::fwf
