/*
 * Answers the driver's property operations on a FILE, one of its KEYs or one of its BLOB memos.
 * ServeProperty reads the property number from the arguments, along with the KEY or memo number
 * where there is one. It wraps the value argument and the reply slot in an Access, then hands them
 * to FileProperty, KeyProperty or BlobProperty, and the result code goes to *error. Each handler
 * first serves the properties that need only the descriptors. A null `state` then means a closed
 * FILE, which yields not-open or unsupported. Otherwise the handler reads or changes the
 * FwfFileState and counts records through TableRecords.
 */
#include "storage/fwf/properties.h"

#include <charconv>

#include "runtime/error_codes.h"
#include "storage/file_properties.h"
#include "storage/fwf/driver_ops.h"
#include "storage/fwf/dynamic_index.h"
#include "storage/names.h"

namespace ordilan::fwf {
namespace {

// The text is "1" or "0", which PropertySwitch reads back as on and off.
std::string Switch(bool on) { return on ? "1" : "0"; }

// What a property operation sees: the value assigned, or where the value read goes.
struct Access {
  bool assign = false;
  std::string_view value;
  std::string* reply = nullptr;

  // Answers a read-only property.
  int Read(std::string text) const {
    if (assign) return kErrorAccessDenied;
    if (reply != nullptr) *reply = std::move(text);
    return 0;
  }
};

// `at` is the argument position of the value: 1 for FILE operations, and 2 for KEY and BLOB
// operations, whose first two arguments are the KEY or memo and the number. A missing text becomes
// empty, and PropertySwitch reads empty as off.
Access AccessAt(OpCode op, DriverArgs args, std::size_t at) {
  Access access;
  access.assign =
      op == OpCode::kSetProperty || op == OpCode::kSetPropertyKey || op == OpCode::kBlobSetProp;
  access.value = args.Text(at).value_or("");
  access.reply = args.Reply(at);
  return access;
}

// The first switch serves properties that answer whether or not the FILE is open; a null `state`
// means it is not open.
int FileProperty(FileDesc& file, FwfFileState* state, TableRecords* records, std::int32_t number,
                 const Access& access) {
  switch (number) {
    case kPropFileName:
      if (!access.assign) return access.Read(file.name);
      // Renaming an open FILE is refused (52 in the tests).
      if (state != nullptr) return kErrorFileAlreadyOpen;
      file.name = std::string(access.value);
      return 0;
    case kPropFileDriver:
      return access.Read("FERNWOOD");
    case kPropFileLabel:
      return access.Read(file.label);
    case kPropFullBuild:
      if (access.assign) SetFullBuild(PropertySwitch(access.value));
      return access.Read(Switch(FullBuild()));
    case kPropRecover:
      if (access.assign) {
        std::int32_t seconds = 0;
        const auto [end, parsed] = std::from_chars(
            access.value.data(), access.value.data() + access.value.size(), seconds);
        (void)end;
        // Unparsable text such as "soon", or a number outside the int32 range, is refused (78 in
        // the tests).
        if (parsed != std::errc()) return kErrorInvalidParameterCount;
        SetRecoverSeconds(seconds);
        return 0;
      }
      return access.Read(std::to_string(RecoverSeconds()));
    default:
      break;
  }
  // For a closed FILE, the table's own properties answer not-open (37), and any other number
  // answers unsupported (80).
  if (state == nullptr) {
    switch (number) {
      case kPropFileRecords:
      case kPropBuildByEvents:
      case kPropBuildPending:
      case kPropBuilding:
      case kPropTableName:
        return kErrorFileNotOpen;
      default:
        return kErrorUnsupportedFunction;
    }
  }
  switch (number) {
    case kPropFileRecords: {
      std::int32_t count = 0;
      // Index -1 asks for the whole table's count; KeyProperty passes a key's index instead.
      if (int error = records->Records(-1, &count)) return error;
      return access.Read(std::to_string(count));
    }
    case kPropBuildByEvents:
      if (access.assign) {
        state->build_by_events = PropertySwitch(access.value);
        return 0;
      }
      return access.Read(Switch(state->build_by_events));
    case kPropBuildPending:
      return access.Read(Switch(state->pending_build.has_value()));
    case kPropBuilding:
      return access.Read(Switch(state->building));
    case kPropTableName:
      return access.Read(state->name.table);
    default:
      return kErrorUnsupportedFunction;
  }
}

// Label, duplicates, no-case and dynamic come from the KeyDesc alone, so they can still be read
// after Close. Components, built, filter and records need the open table's state.
int KeyProperty(FileDesc& file, FwfFileState* state, TableRecords* records, KeyDesc& key,
                std::int32_t number, const Access& access) {
  switch (number) {
    case kPropKeyLabel:
      return access.Read(key.label);
    case kPropKeyDuplicates:
      // A dynamic key reports duplicates even without its duplicates flag.
      return access.Read(Switch(key.AllowsDuplicates() || key.IsDynamic()));
    case kPropKeyNoCase:
      return access.Read(Switch(key.IgnoresCase()));
    case kPropKeyDynamic:
      return access.Read(Switch(key.IsDynamic()));
    case kPropKeyComponents:
    case kPropKeyBuilt:
    case kPropKeyFilter:
    case kPropKeyRecords:
      break;
    default:
      return kErrorUnsupportedFunction;
  }
  if (state == nullptr) return kErrorFileNotOpen;
  // key.number counts from 1, and ServeProperty has already refused numbers below 1. With three
  // keys, number 3 passes and reads key_index[2].
  if (static_cast<std::size_t>(key.number) > state->key_index.size())
    return kErrorInvalidParameterCount;
  // key_index turns the FileDesc's key number into the table definition's index, which also keys
  // the `dynamic` map.
  const int index = state->key_index[static_cast<std::size_t>(key.number - 1)];
  const auto dynamic = state->dynamic.find(index);
  switch (number) {
    case kPropKeyComponents:
      return access.Read(
          IndexComponentsText(file, state->table.definition.keys[static_cast<std::size_t>(index)]));
    case kPropKeyBuilt:
      // Built only when the key has a dynamic entry and that entry holds a store.
      return access.Read(Switch(dynamic != state->dynamic.end() && dynamic->second.store));
    case kPropKeyFilter:
      return access.Read(dynamic != state->dynamic.end() ? dynamic->second.filter : "");
    // Only the KEY records property reaches here; it counts the entries under that one index.
    default: {
      std::int32_t count = 0;
      if (int error = records->Records(index, &count)) return error;
      return access.Read(std::to_string(count));
    }
  }
}

// `memo` is the 0-based position in file.memos. A negative position, one past the end, or a memo
// that is not a BLOB is refused (78 in the tests).
int BlobProperty(FileDesc& file, FwfFileState* state, std::int32_t memo, std::int32_t number,
                 const Access& access) {
  if (memo < 0 || static_cast<std::size_t>(memo) >= file.memos.size() ||
      !file.memos[static_cast<std::size_t>(memo)].IsBlob()) {
    return kErrorInvalidParameterCount;
  }
  const MemoDesc& desc = file.memos[static_cast<std::size_t>(memo)];
  switch (number) {
    case kPropBlobName:
      return access.Read(desc.name);
    case kPropBlobBinary:
      return access.Read(Switch((desc.attributes & kMemoBinary) != 0));
    case kPropBlobSize:
      break;
    default:
      return kErrorUnsupportedFunction;
  }
  if (state == nullptr) return kErrorFileNotOpen;
  // operator[] creates an empty entry for a memo that has no content yet, so its size reads as 0.
  std::string& content = state->blobs[memo];
  if (!access.assign) return access.Read(std::to_string(content.size()));
  std::int32_t size = 0;
  const auto [end, parsed] =
      std::from_chars(access.value.data(), access.value.data() + access.value.size(), size);
  (void)end;
  // "-3" fails the sign check, and "99999999999" overflows int32 in from_chars; both are refused.
  if (parsed != std::errc() || size < 0 || static_cast<std::uint32_t>(size) > kMaxBlobLength) {
    return kErrorInvalidParameterCount;
  }
  // Shrinking cuts the bytes off and growing pads with zero bytes. In the tests, "0123456789"
  // resized to 4 becomes "0123", and then resizing to 6 gives "0123" plus two zero bytes.
  content.resize(static_cast<std::size_t>(size), '\0');  // written by the next PUT or ADD
  return 0;
}

}  // namespace

// The opcode's own flag decides this, not a list of opcodes.
bool IsPropertyOperation(OpCode op) { return OpHas(op, kOpProperty); }

// Examples: "  1", "yes", "y" and "On" are on; "0", "ok", "" and "N" are off.
bool PropertySwitch(std::string_view value) {
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (value.empty()) return false;
  const char first = AsciiUpper(value.front());
  if (first == '1' || first == 'Y') return true;
  return value.size() >= 2 && first == 'O' && AsciiUpper(value[1]) == 'N';
}

// The opcode picks the handler. Every opcode other than the four FILE and KEY ones takes the BLOB
// branch, with the memo and the property number as its first two arguments.
std::int32_t ServeProperty(OpCode op, FileDesc& file, FwfFileState* state, TableRecords* records,
                           DriverArgs args, int* error) {
  switch (op) {
    case OpCode::kSetProperty:
    case OpCode::kGetProperty: {
      const auto number = args.Number(0);
      if (!number) return FailWith(error, kErrorInvalidParameterCount);
      *error = FileProperty(file, state, records, *number, AccessAt(op, args, 1));
      return 0;
    }
    case OpCode::kSetPropertyKey:
    case OpCode::kGetPropertyKey: {
      KeyDesc* key = args.Key(0);
      const auto number = args.Number(1);
      // The KEY must belong to this very FILE. Otherwise a KEY of another FILE would index this
      // FILE's key_index.
      if (key == nullptr || key->file != &file || key->number < 1 || !number) {
        return FailWith(error, kErrorInvalidParameterCount);
      }
      *error = KeyProperty(file, state, records, *key, *number, AccessAt(op, args, 2));
      return 0;
    }
    default: {
      const auto memo = args.Number(0);
      const auto number = args.Number(1);
      if (!memo || !number) return FailWith(error, kErrorInvalidParameterCount);
      *error = BlobProperty(file, state, *memo, *number, AccessAt(op, args, 2));
      return 0;
    }
  }
}

}  // namespace ordilan::fwf
