#include "storage/fwf/driver_ops.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <thread>

#include "storage/driver.h"
#include "storage/fwf/dynamic_index.h"
#include "storage/fwf/properties.h"
#include "storage/fwf/record_layout.h"
#include "storage/fwf/transaction.h"
#include "storage/names.h"

namespace ordilan::fwf {
namespace {

using Op = OpCode;

std::int64_t NowHundredths() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() /
         10;
}

std::atomic<bool> full_build{false};

constexpr int kKeyMustBeRebuilt = 46;

// The index in state.keys of a KEY of `file`, or -1.
int KeyIndex(FileDesc& file, const FwfFileState& state, KeyDesc* key) {
  if (key == nullptr || key->file != &file || key->number < 1 ||
      static_cast<std::size_t>(key->number) > state.key_index.size()) {
    return -1;
  }
  return state.key_index[static_cast<std::size_t>(key->number - 1)];
}

bool UsesBuiltKey(OpCode op) { return OpHas(op, kOpReadsBuiltKey); }

// BUILD through a dynamic index: BUILDkey (declared components), BUILDdyn, BUILDdynfilter.
int BuildIndex(os::FileSystem* fs, OpCode op, FileDesc& file, FwfFileState& state,
               TableRecords& records, int key, DriverArgs args) {
  if (!state.IsDynamic(key)) return 80;
  const std::string_view components = op == Op::kBuildKey ? "" : args.Text(1).value_or("");
  const std::string_view filter = op == Op::kBuildDynFilter ? args.Text(2).value_or("") : "";
  return BuildDynamicIndex(fs, file, state, records, key, components, filter);
}

std::uint32_t Pointer(DriverArgs args, std::size_t i) {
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
  const std::int64_t start = NowHundredths();
  for (;;) {
    if (state.LockNumber(state.table.number).ok()) {
      state.table_locked = true;
      return 0;
    }
    if (!retry || (seconds >= 0 && NowHundredths() - start >= std::int64_t{seconds} * 100)) {
      return 32;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

bool FullBuild() { return full_build; }
void SetFullBuild(bool on) { full_build = on; }

bool IsBuildOperation(OpCode op) { return OpHas(op, kOpBuilds); }

std::int32_t PerformOperation(os::FileSystem* fs, OpCode op, FileDesc& file, FwfFileState& state,
                              TableRecords& records, DriverArgs args, int* error) {
  const int key = KeyIndex(file, state, args.Key(0));
  const bool key_needed = OpHas(op, kOpNeedsKey);
  if (key_needed && key < 0) return *error = 78, 0;
  if (UsesBuiltKey(op) && &state.KeyStore(key) == state.store.get() && state.IsDynamic(key)) {
    return *error = kKeyMustBeRebuilt, 0;  // a dynamic index not built since OPEN
  }
  if (IsPropertyOperation(op)) return ServeProperty(op, file, &state, &records, args, error);
  switch (op) {
    case Op::kAdd:
    case Op::kAddFileLen:
    case Op::kAppend:
    case Op::kAppendLen:
      *error = records.Add();
      return 0;
    case Op::kPut:
      *error = records.Put(0);
      return 0;
    case Op::kPutFilePtr:
    case Op::kPutFilePtrLen:
      *error = records.Put(Pointer(args, 0));
      return 0;
    case Op::kDelete:
      *error = records.Delete();
      return 0;
    case Op::kGetFileKey:
      *error = records.GetByKey(key);
      return 0;
    case Op::kGetFilePtr:
    case Op::kGetFilePtrLen:
      *error = records.GetByPointer(Pointer(args, 0));
      return 0;
    case Op::kGetKeyPtr:
      *error = records.GetByPointer(Pointer(args, 1), key);
      return 0;
    case Op::kRegetFile:
      *error = records.Reget(-1, args.Text(0).value_or(""));
      return 0;
    case Op::kRegetKey:
      *error = records.Reget(key, args.Text(1).value_or(""));
      return 0;
    case Op::kSetFile:
      records.SetByFile(0);
      return 0;
    case Op::kSetFilePtr:
      records.SetByFile(Pointer(args, 0));
      return 0;
    case Op::kSetFileKey:
    case Op::kSetKey:
    case Op::kSetKeyKey:
      records.SetByKey(key, key, 0);
      return 0;
    case Op::kSetKeyPtr:
      records.SetByKey(key, -1, Pointer(args, 1));
      return 0;
    case Op::kSetKeyKeyPtr:
      records.SetByKey(key, key, Pointer(args, 2));
      return 0;
    case Op::kNext:
    case Op::kPrevious:
      *error = records.Next(op == Op::kPrevious);
      return 0;
    case Op::kSkip:
      *error = records.Skip(args.Number(0).value_or(1));
      return 0;
    case Op::kEof:
    case Op::kBof:
      return records.AtEnd(op == Op::kBof) ? 1 : 0;
    case Op::kPositionFile:
    case Op::kPositionKey:
      if (std::string* reply = args.Reply(op == Op::kPositionKey ? 1 : 0)) {
        *reply = records.Position(op == Op::kPositionKey ? key : -1);
      }
      return 0;
    case Op::kResetFile:
      *error = records.Reset(-1, args.Text(0).value_or(""));
      return 0;
    case Op::kResetKey:
      *error = records.Reset(key, args.Text(1).value_or(""));
      return 0;
    case Op::kRecordsFile:
    case Op::kRecordsKey: {
      std::int32_t count = 0;
      *error = records.Records(op == Op::kRecordsKey ? key : -1, &count);
      return count;
    }
    case Op::kBytes:
      return static_cast<std::int32_t>(state.store->DataEnd());
    case Op::kPointerFile:
    case Op::kPointerKey:
      return static_cast<std::int32_t>(state.current);
    case Op::kDuplicate:
    case Op::kDuplicateKey:
      if (op == Op::kDuplicateKey && state.IsDynamic(key)) return 0;  // duplicates allowed
      return records.Duplicate(op == Op::kDuplicateKey ? key : -1) ? 1 : 0;
    case Op::kHoldFile:
    case Op::kHoldFileSec:
      state.hold_next = true;
      state.hold_seconds = op == Op::kHoldFileSec ? args.Number(0).value_or(0) : -1;
      state.hold_since = NowHundredths();
      return 0;
    case Op::kRelease:
      state.ReleaseHeld();
      state.hold_next = false;
      return 0;
    case Op::kWatch:
      state.watch_next = true;
      return 0;
    case Op::kLockFile:
      *error = LockTable(state, 0, false);
      return 0;
    case Op::kLockFileSec:
      *error = LockTable(state, args.Number(0).value_or(0), true);
      return 0;
    case Op::kUnlock:
      if (state.table_locked) state.UnlockNumber(state.table.number);
      state.table_locked = false;
      return 0;
    case Op::kEmpty:
      *error = records.Empty();
      return 0;
    case Op::kBuildFile:
    case Op::kPack:
      *error = records.BuildKeys(-1, FullBuild());
      return 0;
    case Op::kBuildKey:
      *error = state.IsDynamic(key) ? BuildIndex(fs, op, file, state, records, key, args)
                                    : records.BuildKeys(key, FullBuild());
      return 0;
    case Op::kBuildDyn:
    case Op::kBuildDynFilter:
      *error = BuildIndex(fs, op, file, state, records, key, args);
      return 0;
    case Op::kFlush:
    case Op::kStream:
    case Op::kBuildEvent:
      return 0;
    case Op::kNoMemo:
      state.no_memo = true;
      return 0;
    case Op::kBlobYield: {
      const std::string_view content = args.Text(1).value_or("");
      // More would not fit the 16-bit segment numbers: refuse rather than store part of it.
      if (content.size() > kMaxBlobLength) return *error = 47, 0;
      state.blobs[args.Number(0).value_or(0)] = std::string(content);
      return 0;
    }
    case Op::kBlobTake:
      if (std::string* reply = args.Reply(1)) *reply = state.blobs[args.Number(0).value_or(0)];
      return 0;
    case Op::kBlobSize:
      return static_cast<std::int32_t>(state.blobs[args.Number(0).value_or(0)].size());
    default:
      *error = 80;
      return 0;
  }
}

std::int32_t SendMessage(FileDesc& file, FwfFileState* state, DriverArgs args, int* error) {
  const std::string_view message = args.Text(0).value_or("");
  const std::size_t equals = message.find('=');
  const std::string command = Upper(message.substr(0, equals));
  const bool has_value = equals != std::string_view::npos;
  const std::string_view value = has_value ? message.substr(equals + 1) : std::string_view();
  std::string reply;
  if (command == "TCF") {
    if (has_value) SetControlFileName(std::string(value));
    reply = ControlFileName();
  } else if (command == "FULLBUILD") {
    if (has_value) SetFullBuild(Upper(value).rfind("ON", 0) == 0);
    reply = FullBuild() ? "ON" : "OFF";
  } else if (command == "FLAGS") {
    if (!state) return *error = 37, 0;
    if (has_value) state->flags = static_cast<std::uint32_t>(std::atol(std::string(value).c_str()));
    reply = std::to_string(state->flags);
  } else if (command == "PNM") {
    if (!state) return *error = 37, 0;
    std::vector<std::string> names;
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
      if (parsed != std::errc() || end != value.data() + value.size()) return *error = 78, 0;
      SetRecoverSeconds(seconds);
    }
    reply = std::to_string(RecoverSeconds());
  } else {
    *error = 80;
    return 0;
  }
  (void)file;
  if (std::string* out = args.Reply(1)) *out = reply;
  return 0;
}

}  // namespace ordilan::fwf
