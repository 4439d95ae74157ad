/*
 * Binds a record-store file to the error manager and keeps per-thread use counts, so screens can
 * open, read, add and change records while failures become catalogue messages. Init registers the
 * manager under the file's label in a process-wide registry. Open and Close mostly count nested
 * opens, and with LAZYOPEN at its initial 1, PhysicalOpen runs through ClaimFile on the first read
 * or write. A failure goes through SetError, which captures the error state and stores the message
 * id per thread, and then through ThrowLast when the call reports. PushFileState and PopFileState
 * save and restore buffer, key and position around bookkeeping reads while keeping the caller's
 * error state.
 */
#include "framework/data/file_manager.h"

#include <algorithm>
#include <map>

#include "framework/data/message_ids.h"
#include "framework/data/relation_manager.h"
#include "runtime/error_codes.h"
#include "runtime/error_state.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"

namespace ordilan {
namespace {

// Kinds of use stored in FileUse.USTAT. ClaimFile notes kUseClaim unless it is called with mode 4.
constexpr int kUseOpen = 1;
constexpr int kUseClose = 2;
constexpr int kUseClaim = 3;

// The function-local static is created on first use. std::less<> lets string_view labels be looked
// up without building a string.
std::map<std::string, FileManager*, std::less<>>& Registry() {
  static std::map<std::string, FileManager*, std::less<>> registry;
  return registry;
}

// Holds one FileUse per thread, procedure and file, shared by all managers; FileUses exposes it
// read-only.
std::vector<FileUse>& Uses() {
  static std::vector<FileUse> uses;
  return uses;
}

// Keeps the caller's error state across bookkeeping statements (position saves and restores).
class ErrorStateKeeper {
 public:
  // Copies the whole error state on entry and writes it back on scope exit. Position, Reset and
  // Reget calls inside a save or restore therefore leave the caller's ErrorCode as it was.
  ErrorStateKeeper() : saved_(CurrentErrorState()) {}
  ~ErrorStateKeeper() { CurrentErrorState() = saved_; }
  ErrorStateKeeper(const ErrorStateKeeper&) = delete;
  ErrorStateKeeper& operator=(const ErrorStateKeeper&) = delete;

 private:
  ErrorState saved_;
};

// Returns null for a field number the file lacks. Otherwise it returns a value reference built
// over that field's bytes in the record, with its type, size and decimal places.
std::unique_ptr<ValueRef> FieldValue(FileDesc& file, int field_number) {
  const FieldDesc* field = file.Field(field_number);
  if (field == nullptr) return nullptr;
  return MakeValueRef(field->type, file.FieldBytes(field_number).data(), field->size,
                      field->places);
}

// These string-like types, groups included, are the ones a case-insensitive key names in upper
// case.
bool IsStringType(TypeCode type) {
  return type == TypeCode::kString || type == TypeCode::kCString || type == TypeCode::kPString ||
         type == TypeCode::kGroup;
}

}  // namespace

// Null when no manager is registered under the label.
FileManager* FindFileManager(std::string_view file_label) {
  auto it = Registry().find(file_label);
  return it == Registry().end() ? nullptr : it->second;
}

const std::vector<FileUse>& FileUses() { return Uses(); }

FileManager::~FileManager() {
  // Kill sets FILE to null, so after an explicit Kill the destructor does nothing.
  if (FILE != nullptr) Kill();
}

void FileManager::Init(FileDesc& file, ErrorManager& errors) {
  ERRORS = &errors;
  FILE = &file;
  // BUFFER views the FileDesc's own record storage, so the FileDesc must outlive the manager.
  BUFFER = std::span<std::uint8_t>(file.record);
  BUFFERS = std::make_unique<std::vector<SavedBuffer>>();
  INFO = std::make_unique<std::vector<FileThreadInfo>>();
  KEYS = std::make_unique<std::vector<KeyInfo>>();
  SAVED = std::make_unique<std::vector<SavedFileState>>();
  // Defaults: create a missing file, send Recover=10 before opening, use no primary key, and open
  // lazily.
  OPENMODE = kDefaultOpenMode;
  CREATE = 1;
  LOCKRECOVER = 10;
  PRIMARYKEY = 0;
  LAZYOPEN = 1;
  FILENAMEVALUE = file.name;
  // A later Init under the same label replaces the earlier manager in the registry.
  Registry()[file.label] = this;
}

void FileManager::Kill() {
  if (FILE != nullptr) {
    auto it = Registry().find(FILE->label);
    // The entry is erased only if it still names this manager, so killing a replaced manager
    // leaves the newer one registered.
    if (it != Registry().end() && it->second == this) Registry().erase(it);
  }
  BUFFERS.reset();
  INFO.reset();
  KEYS.reset();
  SAVED.reset();
  FILE = nullptr;
  current_key_ = nullptr;
}

void FileManager::RegisterKey(KeyDesc& key, std::string_view description, int auto_inc_component) {
  KeyInfo info;
  info.KEY = &key;
  // The description is cut to 80 characters. It is the text a duplicate-key message puts in
  // %Message.
  info.DESCRIPTION = std::string(description.substr(0, 80));
  info.DUPS = key.AllowsDuplicates();
  info.NOCASE = key.IgnoresCase();
  // AUTOINC is the 1-based position of the numbered component, with 0 for none; negative values
  // become 0.
  info.AUTOINC = static_cast<std::uint8_t>(std::max(0, auto_inc_component));
  for (int component : key.components) {
    KeyComponent part;
    // The sign gives the direction: -3 means field 3 descending, and 3 means field 3 ascending.
    part.FIELD = component < 0 ? -component : component;
    part.ASCEND = component > 0;
    const FieldDesc* field = FILE->Field(part.FIELD);
    const std::string label = field != nullptr ? field->name : std::string();
    // In a case-insensitive key, string-type fields are named as UPPER(name); a field the file
    // lacks gets an empty name.
    part.FIELDNAME = info.NOCASE && field != nullptr && IsStringType(field->type)
                         ? "UPPER(" + label + ")"
                         : label;
    info.FIELDS.push_back(std::move(part));
  }
  // Nothing here clears HASAUTOINC, so one numbered key sends PrepareRecord and DoInsert through
  // the auto-number path.
  if (info.AUTOINC != 0) HASAUTOINC = 1;
  KEYS->push_back(std::move(info));
}

std::string FileManager::FileName() const {
  // A bound FILENAME variable wins over the name copied at Init.
  return FILENAME != nullptr ? *FILENAME : FILENAMEVALUE;
}

FileThreadInfo& FileManager::ThreadInfo() {
  // Files without the thread attribute share one record, with id 1, across all threads. Threaded
  // files get one record per thread number, appended on that thread's first call.
  const std::int32_t id = FILE->HasAttribute(kFileThread) ? CurrentThreadNumber() : 1;
  for (FileThreadInfo& info : *INFO) {
    if (info.ID == id) return info;
  }
  FileThreadInfo info;
  info.ID = id;
  INFO->push_back(info);
  return INFO->back();
}

void FileManager::RecordUse(int use) {
  FileUse record;
  record.THREAD = CurrentThreadNumber();
  // The procedure is the innermost name MarkProcedure set on this thread.
  record.PROC = ERRORS->CurrentProcedureName();
  record.ID = FILE->label;
  record.USTAT = use;
  // NESTEDOPEN is the count before this call changes it: a thread's first Open records 0, and the
  // matching Close records 1.
  record.NESTEDOPEN = ThreadInfo().OPENED;
  std::vector<FileUse>& uses = Uses();
  // One record per thread, procedure and file: the latest use.
  auto it = std::find_if(uses.begin(), uses.end(), [&](const FileUse& u) {
    return u.THREAD == record.THREAD && u.PROC == record.PROC && u.ID == record.ID;
  });
  if (it == uses.end()) {
    uses.push_back(record);
  } else {
    *it = record;
  }
}

void FileManager::SetError(std::uint16_t id) {
  // Captures the error state at the failure, so a later ThrowLast shows the error that caused it.
  ERRORS->SaveErrorState();
  // Kept per thread, so a quiet call can fail and leave its caller free to show the message later
  // with ThrowLast.
  ThreadInfo().LASTERROR = static_cast<std::uint8_t>(id);
}

// The file named is the one the error manager was last given (by the usage check of the failing
// operation), which for a referential error is the related file.
Level FileManager::ThrowLast() { return ERRORS->HandleError(ThreadInfo().LASTERROR); }

Level FileManager::Throw(std::uint16_t id) {
  SetError(id);
  return ThrowLast();
}

Level FileManager::ThrowWithText(std::uint16_t id, std::string_view text) {
  // The text fills %Message, and the file name is set first because substitution reads FILENAME.
  ERRORS->SetFileName(FileName());
  return ERRORS->ThrowWithText(id, text);
}

Level FileManager::Fail(bool report, Level quiet_level) {
  // When not reporting, the message id stays in LASTERROR for a later ThrowLast, and only
  // quiet_level is returned.
  return report ? ThrowLast() : quiet_level;
}

// ---- opening and closing ----------------------------------------------------------------------

Level FileManager::Open() { return OpenFile(true, false); }
Level FileManager::QuietOpen() { return OpenFile(false, false); }

// Counts one logical open for the thread. The physical open happens here only when forced, or when
// LAZYOPEN is off and this is the thread's first open; otherwise ClaimFile does it on first use. A
// failed physical open leaves OPENED unchanged.
Level FileManager::OpenFile(bool report, bool force) {
  FileThreadInfo& info = ThreadInfo();
  ERRORS->SetFileName(FileName());
  RecordUse(kUseOpen);
  if (force || (!LAZYOPEN && info.OPENED == 0)) {
    const Level level = PhysicalOpen(report);
    if (level != kLevelBenign) return level;
  }
  ++ThreadInfo().OPENED;
  return kLevelBenign;
}

Level FileManager::PhysicalOpen(bool report) {
  ERRORS->SetFileName(FileName());
  // The name is applied on each physical open, so a changed FILENAME takes effect at the next one.
  FILE->name = FileName();
  // Every wait for another process's lock is bounded, not only the retry after a refusal: a
  // process stopped while it holds the file would otherwise hold this program without a word.
  Send(*FILE, "Recover=" + std::to_string(LOCKRECOVER));
  // The second pass exists for the recovery step taken in the first: the read-only fallback,
  // creating the file or rebuilding keys. A second pass that needs yet another step falls through
  // to kMessageFileAccessError.
  for (int attempt = 0; attempt < 2; ++attempt) {
    ordilan::Open(*FILE, OPENMODE);
    // A refusal is retried once straight away, after the bounded wait is sent again, before it
    // counts as a refusal.
    if (ErrorCode() == kErrorAccessDenied) {
      Send(*FILE, "Recover=" + std::to_string(LOCKRECOVER));
      ordilan::Open(*FILE, OPENMODE);
    }
    const int error = ErrorCode();
    // A file already open counts as success. The thread is then marked physically in use, not at
    // end of file, with no auto-numbered record pending.
    if (error == 0 || error == kErrorFileAlreadyOpen) {
      FileThreadInfo& info = ThreadInfo();
      info.USED = 1;
      info.ATEOF = 0;
      info.AUTOINCDONE = 0;
      return kLevelBenign;
    }
    // The fallback applies only when the low two bits request write access. The low nibble is
    // cleared, so 0x22 becomes 0x20. The Access Denied message is shown whatever `report` says,
    // and then the second pass runs.
    if (error == kErrorAccessDenied && (OPENMODE & 0x3) != 0) {
      OPENMODE &= 0xF0;  // read only, same sharing
      Throw(kMessageAccessDenied);
      continue;
    }
    // With CREATE on, a missing file is created and opened on the next pass; a failed create ends
    // with kMessageFileCreationError.
    if (error == kErrorFileNotFound && CREATE) {
      Create(*FILE);
      if (ErrorCode() == 0) continue;
      SetError(kMessageFileCreationError);
      return Fail(report);
    }
    // A quiet open only notes the invalid key and returns Notify. A reported open shows it,
    // rebuilds the keys and tries again, and throws kMessageKeyNotBuilt if the rebuild fails.
    if (error == kErrorKeyMustBeRebuilt) {
      SetError(kMessageInvalidKey);
      if (!report) return kLevelNotify;
      ThrowLast();
      Build(*FILE);
      if (ErrorCode() != 0) return Throw(kMessageKeyNotBuilt);
      continue;
    }
    break;
  }
  // Reached for any other error, or when the second pass also needed a recovery step.
  SetError(kMessageFileAccessError);
  return Fail(report);
}

Level FileManager::Close() {
  FileThreadInfo& info = ThreadInfo();
  RecordUse(kUseClose);
  // The physical close happens only when the thread's last logical open ends and the file was
  // physically open. A Close with nothing open just records the use.
  if (info.OPENED > 0 && --info.OPENED == 0) {
    if (info.USED) ordilan::Close(*FILE);
    info.USED = 0;
    current_key_ = nullptr;
  }
  return kLevelBenign;
}

Level FileManager::ClaimFile(int mode) {
  FileThreadInfo& info = ThreadInfo();
  ERRORS->SetFileName(FileName());
  if (mode != 4) RecordUse(kUseClaim);
  // The file is already physically open for this thread, so nothing more is needed.
  if (info.USED) return kLevelBenign;
  // A file nobody opened cannot be used, whether it opens lazily or not.
  if (info.OPENED == 0) return Throw(kMessageFileUsageError);
  // The open runs inside a saved state whose buffer is restored, so the record the caller filled
  // in survives it.
  const std::int32_t state = PushFileState();
  const Level level = PhysicalOpen(true);
  PopFileState(state, true);
  return level;
}

// ---- saved states and positions
// ------------------------------------------------------------------

std::string FileManager::Position() {
  // PRIMARYKEY is a 1-based index into KEYS; 0 or an index past the end uses the file's own
  // position.
  if (PRIMARYKEY != 0 && PRIMARYKEY <= KEYS->size()) {
    return ordilan::Position(*(*KEYS)[PRIMARYKEY - 1].KEY);
  }
  return ordilan::Position(*FILE);
}

Level FileManager::Refetch(std::string_view position) {
  if (PRIMARYKEY != 0 && PRIMARYKEY <= KEYS->size()) {
    Reget(*(*KEYS)[PRIMARYKEY - 1].KEY, position);
  } else {
    Reget(*FILE, position);
  }
  // Any failure to reread is reported as Notify, and nothing is shown.
  return ErrorCode() == 0 ? kLevelBenign : kLevelNotify;
}

std::int32_t FileManager::PushFileState() {
  ErrorStateKeeper keep_errors;
  SavedFileState state;
  // Ids grow with every push, so states can be popped by id in any order.
  state.ID = ++next_state_id_;
  state.BUFFER.assign(BUFFER.begin(), BUFFER.end());
  state.AUTOINCDONE = ThreadInfo().AUTOINCDONE;
  state.KEY = current_key_;
  // A position is taken only while the file is physically open. If taking it fails, POS is left
  // empty and the pop will not reposition.
  if (ThreadInfo().USED) {
    state.POS =
        current_key_ != nullptr ? ordilan::Position(*current_key_) : ordilan::Position(*FILE);
    if (ErrorCode() != 0) state.POS.clear();
  }
  SAVED->push_back(std::move(state));
  return SAVED->back().ID;
}

void FileManager::PopFileState(std::int32_t id, bool restore_buffer) {
  ErrorStateKeeper keep_errors;
  auto it = std::find_if(SAVED->begin(), SAVED->end(),
                         [id](const SavedFileState& s) { return s.ID == id; });
  // An unknown id, such as one already popped, changes nothing.
  if (it == SAVED->end()) return;
  SavedFileState state = std::move(*it);
  SAVED->erase(it);
  current_key_ = state.KEY;
  if (ThreadInfo().USED && !state.POS.empty()) {
    if (state.KEY != nullptr) {
      Reset(*state.KEY, state.POS);
    } else {
      Reset(*FILE, state.POS);
    }
  }
  ThreadInfo().AUTOINCDONE = state.AUTOINCDONE;
  // The buffer is copied back only on request and only when its size still matches.
  if (restore_buffer && state.BUFFER.size() == BUFFER.size()) {
    std::copy(state.BUFFER.begin(), state.BUFFER.end(), BUFFER.begin());
  }
}

// ---- reading
// ---------------------------------------------------------------------------------------

Level FileManager::Next() { return DoStep(true, true); }
Level FileManager::Previous() { return DoStep(false, true); }
Level FileManager::QuietNext() { return DoStep(true, false); }
Level FileManager::QuietPrevious() { return DoStep(false, false); }

// When ClaimFile fails it has already reported, and the step returns Fatal.
Level FileManager::DoStep(bool forward, bool report) {
  if (ClaimFile() != kLevelBenign) return kLevelFatal;
  for (;;) {
    // ATEOF is cleared before each read and set only when no record is left in that direction;
    // that end returns Notify and shows nothing.
    ThreadInfo().ATEOF = 0;
    if (forward) {
      ordilan::Next(*FILE);
    } else {
      ordilan::Previous(*FILE);
    }
    switch (ErrorCode()) {
      case 0:
        return kLevelBenign;
      case kErrorRecordNotAvailable:
        ThreadInfo().ATEOF = 1;
        return kLevelNotify;
      case kErrorRecordAlreadyHeld:
        // With SKIPHELDRECORDS set, a record another station holds is passed over and the next one
        // is read.
        if (SKIPHELDRECORDS) continue;
        SetError(kMessageRecordNotRead);
        return Fail(report);
      default:
        // Any other read error uses kMessageRecordRetrievalError, and a quiet step returns Fatal
        // for it.
        SetError(kMessageRecordRetrievalError);
        return Fail(report, kLevelFatal);
    }
  }
}

Level FileManager::QuietFetch(KeyDesc& key) {
  if (ClaimFile() != kLevelBenign) return kLevelFatal;
  Get(*FILE, key);
  return ErrorCode() == 0 ? kLevelBenign : kLevelNotify;
}

Level FileManager::Fetch(KeyDesc& key) {
  const Level level = QuietFetch(key);
  // A failed fetch clears the record so that no earlier values remain in the buffer.
  if (level != kLevelBenign) ClearRecord(FILE->layout, BUFFER);
  return level;
}

// ---- validation hooks
// ----------------------------------------------------------------------------

Level FileManager::CheckField(int) { return kLevelBenign; }

// The base CheckField accepts every field, and derived managers override it. With an alias, the
// alias checks this manager's record: its buffer gets a copy of ours for the check and its own
// contents back afterwards.
Level FileManager::CheckFields(int low, int high, int& failing_field) {
  if (ALIASEDFILE != nullptr && ALIASEDFILE != this) {
    std::vector<std::uint8_t> copy(BUFFER.begin(), BUFFER.end());
    std::vector<std::uint8_t> theirs(ALIASEDFILE->BUFFER.begin(), ALIASEDFILE->BUFFER.end());
    std::copy(copy.begin(), copy.end(), ALIASEDFILE->BUFFER.begin());
    const Level level = ALIASEDFILE->CheckFields(low, high, failing_field);
    std::copy(theirs.begin(), theirs.end(), ALIASEDFILE->BUFFER.begin());
    return level;
  }
  // Fields are numbered from 1 and both bounds are included. failing_field is the first failure,
  // or 0 when all pass, including when low is greater than high.
  for (int field = low; field <= high; ++field) {
    const Level level = CheckField(field);
    if (level != kLevelBenign) {
      failing_field = field;
      return level;
    }
  }
  failing_field = 0;
  return kLevelBenign;
}

Level FileManager::CheckRecord(int& failing_field) {
  return CheckFields(1, static_cast<int>(FILE->layout.fields.size()), failing_field);
}

// ---- new records
// -----------------------------------------------------------------------------------

Level FileManager::PrepareRecord(bool keep_buffer) {
  // Unless the caller keeps its values, the record is cleared before PrepareFields. With
  // auto-numbering, the done flag is reset so a new number is taken, and AssignAutoNumber adds the
  // record at once.
  if (!keep_buffer) ClearRecord(FILE->layout, BUFFER);
  PrepareFields();
  if (!HASAUTOINC) return kLevelBenign;
  ThreadInfo().AUTOINCDONE = 0;
  return AssignAutoNumber();
}

Level FileManager::AssignAutoNumber() { return DoAutoNumber(true); }
Level FileManager::QuietAssignAutoNumber() { return DoAutoNumber(false); }

// Example with key (CUST, LINE), LINE numbered and ascending, the buffer holding CUST 7, and
// records (7,1), (7,2) and (8,1). SET lands after (7,2), Previous reads it, and the value is 3.
// With CUST 9, Previous reads (8,1), the prefix differs and the value is 1. An empty file also
// gives 1.
Level FileManager::NextAutoNumber(const KeyInfo& key, double& value, bool report) {
  const int k = key.AUTOINC;
  const KeyComponent& numbered = key.FIELDS[k - 1];
  std::vector<std::vector<std::uint8_t>> prefix;
  for (int i = 0; i + 1 < k; ++i) {
    auto bytes = FILE->FieldBytes(key.FIELDS[i].FIELD);
    prefix.emplace_back(bytes.begin(), bytes.end());
  }
  NoMemo(*FILE);
  // SET(key) starts at the key value in the buffer: the numbered component at its far end puts
  // the cursor after every record of the prefix (of the whole key when it is the only one).
  if (const FieldDesc* field = FILE->Field(numbered.FIELD)) {
    ClearField(*field, BUFFER, numbered.ASCEND ? 1 : -1);
  }
  Set(*key.KEY);
  // The key read here becomes current; DoAutoNumber's PopFileState sets current_key_ back
  // afterwards.
  current_key_ = key.KEY;
  // The last record in key order holds the highest number (or the highest of this prefix).
  if (numbered.ASCEND) {
    ordilan::Previous(*FILE);
  } else {
    ordilan::Next(*FILE);
  }
  if (ErrorCode() == kErrorRecordNotAvailable) {
    value = 1;
    return kLevelBenign;
  }
  if (ErrorCode() != 0) {
    SetError(kMessageRecordRetrievalError);
    return Fail(report);
  }
  for (int i = 0; i + 1 < k; ++i) {
    auto bytes = FILE->FieldBytes(key.FIELDS[i].FIELD);
    if (!std::equal(bytes.begin(), bytes.end(), prefix[i].begin(), prefix[i].end())) {
      value = 1;
      return kLevelBenign;
    }
  }
  auto found = FieldValue(*FILE, numbered.FIELD);
  // A numbered field number the file lacks gives 1.
  value = found ? found->GetReal() + 1 : 1;
  return kLevelBenign;
}

// Each key is read inside a saved state whose buffer is restored, so the reads leave the user's
// record intact and only the new number is written into it. The record is then added at once,
// which reserves the number, and a later insert writes the rest with Put.
Level FileManager::DoAutoNumber(bool report) {
  if (ClaimFile() != kLevelBenign) return kLevelFatal;
  if (!HASAUTOINC || ThreadInfo().AUTOINCDONE) return kLevelBenign;
  int failures = 0;
  for (;;) {
    for (const KeyInfo& key : *KEYS) {
      // Skips keys without a numbered component and keys whose AUTOINC points past their
      // components.
      if (key.AUTOINC == 0 || key.AUTOINC > key.FIELDS.size()) continue;
      const std::int32_t state = PushFileState();
      double value = 1;
      const Level level = NextAutoNumber(key, value, report);
      PopFileState(state, true);
      if (level != kLevelBenign) return level;
      if (auto field = FieldValue(*FILE, key.FIELDS[key.AUTOINC - 1].FIELD)) field->SetReal(value);
    }
    Add(*FILE);
    if (ErrorCode() == 0) {
      ThreadInfo().AUTOINCDONE = 1;
      return kLevelBenign;
    }
    // A failed Add recomputes the numbers and adds again, up to kAutoNumberAttempts adds in all.
    if (++failures < kAutoNumberAttempts) continue;
    SetError(kMessageAutoIncrementError);
    // After that the user is asked whether to try again. A Benign answer starts a new round of
    // attempts; a quiet call, or any other answer, returns Notify.
    if (report && ThrowLast() == kLevelBenign) {
      failures = 0;
      continue;
    }
    return kLevelNotify;
  }
}

// Deletes the record that DoAutoNumber added for a pending insert, through the relation manager
// when one is given, and clears the pending flag. When no such record is pending it does nothing.
Level FileManager::UndoAutoNumber(RelationManager* relations) {
  if (ClaimFile() != kLevelBenign) return kLevelFatal;
  if (!HASAUTOINC || !ThreadInfo().AUTOINCDONE) return kLevelBenign;
  if (relations != nullptr) {
    if (relations->Delete(false) != kLevelBenign) return kLevelNotify;
  } else {
    Delete(*FILE);
    if (ErrorCode() != 0) return kLevelNotify;
  }
  ThreadInfo().AUTOINCDONE = 0;
  return kLevelBenign;
}

Level FileManager::Insert() { return DoInsert(true); }
Level FileManager::QuietInsert() { return DoInsert(false); }

Level FileManager::DoInsert(bool report) {
  if (ClaimFile() != kLevelBenign) return kLevelFatal;
  int failing_field = 0;
  // A record that fails its checks returns Notify, and any message comes from the check hooks.
  if (CheckRecord(failing_field) != kLevelBenign) return kLevelNotify;
  if (HASAUTOINC) {
    // If the numbered record is already in the file, it is written over with Put. Otherwise
    // DoAutoNumber adds it now, and a failure there ends the insert with Notify.
    if (ThreadInfo().AUTOINCDONE) {
      Put(*FILE);
    } else if (DoAutoNumber(report) != kLevelBenign) {
      return kLevelNotify;
    }
  } else {
    Add(*FILE);
  }
  const int error = ErrorCode();
  if (error == 0) {
    // Clearing the flag means a later UndoAutoNumber will not delete the inserted record.
    ThreadInfo().AUTOINCDONE = 0;
    return kLevelBenign;
  }
  if (error == kErrorDuplicateKey) {
    SetError(kMessageDuplicateKeyError);
    if (!report) return kLevelNotify;
    // The message names the first key whose Duplicate check finds a clash, with its description in
    // %Message. If no key reports one, nothing is shown.
    for (const KeyInfo& key : *KEYS) {
      if (Duplicate(*key.KEY)) {
        ThrowWithText(kMessageDuplicateKeyError, key.DESCRIPTION);
        return kLevelNotify;
      }
    }
    return kLevelNotify;
  }
  SetError(kMessageRecordInsertError);
  return Fail(report);
}

// ---- changing
// ----------------------------------------------------------------------------------------

Level FileManager::QuietUpdate() { return Update(0); }

// Mode 0 is quiet, mode 2 picks kMessageChangedByOtherShown, and any other mode reports
// kMessageChangedByOther. A failed record check returns User.
Level FileManager::Update(int mode) {
  if (ClaimFile() != kLevelBenign) return kLevelFatal;
  int failing_field = 0;
  if (CheckRecord(failing_field) != kLevelBenign) return kLevelUser;
  // The position is taken before Put, so the same record can be reread if another station changed
  // it.
  const std::string position = Position();
  Put(*FILE);
  const int error = ErrorCode();
  if (error == 0) return kLevelBenign;
  if (error == kErrorRecordChangedByOther) {
    SetError(mode == 2 ? kMessageChangedByOtherShown : kMessageChangedByOther);
    if (mode != 0) ThrowLast();
    // Show the other station's version, and watch it so the next change is checked again.
    Watch(*FILE);
    Refetch(position);
    return kLevelNotify;
  }
  SetError(kMessageRecordNotUpdated);
  // Any other error uses kMessageRecordNotUpdated and is shown unless mode is 0.
  return Fail(mode != 0);
}

}  // namespace ordilan
