#pragma once
// FileManager: the framework's wrapper of the file statements for one file. It opens the file when
// it is first really used, counts nested opens per thread, retries and degrades on open failures
// (lock recovery, read-only, create when missing, key rebuild), numbers auto-increment keys,
// inserts, changes, fetches and steps through records, saves and restores the file's state around
// nested work, and turns every failure into a catalogue id of the error manager.
//
// Results are levels (framework/data/error_manager.h): 0 success, 5 failed and recorded (shown by
// the reporting variants), 3 unusable file or unexpected error in a quiet variant, 1 a change that
// failed validation.
//
// Ownership: Init creates the four owned queues (BUFFERS, INFO, KEYS, SAVED) and Kill releases
// them. The FILE, the error manager and ALIASEDFILE are not owned. Per-thread state lives in INFO,
// keyed by thread number for files declared per-thread, else by 1.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/error_manager.h"
#include "storage/file_desc.h"

namespace ordilan {

class RelationManager;

struct FileThreadInfo {
  std::int32_t ID = 1;
  std::uint8_t USED = 0;
  std::uint16_t OPENED = 0;
  std::uint8_t ATEOF = 0;
  std::uint8_t AUTOINCDONE = 0;
  std::uint8_t LASTERROR = 0;
};

struct KeyComponent {
  int FIELD = 0;          // 1-based field number in the file's record
  std::string FIELDNAME;  // label, "UPPER(label)" for a string of a case-insensitive key
  std::uint8_t ASCEND = 1;
};

struct KeyInfo {
  KeyDesc* KEY = nullptr;
  std::string DESCRIPTION;  // e.g. "DAT:KeyCompany"
  std::vector<KeyComponent> FIELDS;
  std::uint8_t AUTOINC = 0;  // position of the auto-numbered component, 0 for none
  std::uint8_t DUPS = 0;
  std::uint8_t NOCASE = 0;
};

struct SavedFileState {
  std::vector<std::uint8_t> BUFFER;
  std::int32_t ID = 0;
  std::uint8_t WHELD = 0;
  std::uint8_t WWATCH = 0;
  std::uint8_t AUTOINCDONE = 0;
  std::string POS;
  KeyDesc* KEY = nullptr;
};

struct SavedBuffer {
  std::int32_t ID = 0;
  std::vector<std::uint8_t> BUFFER;
};

class FileManager {
 public:
  static constexpr std::uint8_t kDefaultOpenMode = 0x42;
  static constexpr int kAutoNumberAttempts = 3;

  FileManager() = default;
  virtual ~FileManager();
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  void Init(FileDesc& file, ErrorManager& errors);
  void Kill();
  void RegisterKey(KeyDesc& key, std::string_view description, int auto_inc_component = 0);

  // Virtual slots, in slot order (the buffer hooks are not used by this application's flows).
  virtual void SaveBufferHook() {}
  virtual Level UndoAutoNumber(RelationManager* relations);
  virtual Level Close();
  virtual void RestoreBufferHook() {}
  virtual Level Fetch(KeyDesc& key);
  virtual Level Insert();
  virtual Level Next();
  virtual Level Open();
  virtual Level Previous();
  virtual Level AssignAutoNumber();
  virtual void PrepareFields() {}
  virtual Level PrepareRecord(bool keep_buffer = false);
  virtual Level Throw(std::uint16_t id);
  virtual Level ThrowLast();
  virtual Level ThrowWithText(std::uint16_t id, std::string_view text);
  virtual Level QuietFetch(KeyDesc& key);
  virtual Level QuietInsert();
  virtual Level QuietNext();
  virtual Level QuietOpen();
  virtual Level QuietPrevious();
  virtual Level QuietAssignAutoNumber();
  virtual Level QuietUpdate();
  // mode: 0 silent, 1 reporting, 2 reporting from a form.
  virtual Level Update(int mode = 1);
  virtual Level CheckField(int field_number);
  virtual Level CheckFields(int low, int high, int& failing_field);
  virtual Level CheckRecord(int& failing_field);

  // The usage check every record operation runs first. Mode 4 is not recorded in the registry.
  Level ClaimFile(int mode = 0);
  std::string Position();
  Level Refetch(std::string_view position);
  std::int32_t PushFileState();
  void PopFileState(std::int32_t id, bool restore_buffer = true);
  void SetError(std::uint16_t id);

  // The file's name for messages: FILENAME's value when set, else FILENAMEVALUE.
  std::string FileName() const;
  FileThreadInfo& ThreadInfo();
  std::span<std::uint8_t> Buffer() { return BUFFER; }

  // Fields, in declaration order.
  // The manager of the file this one is an alias of: validation is delegated to it on a copy of
  // this buffer. Null when this file is no alias.
  FileManager* ALIASEDFILE = nullptr;
  std::span<std::uint8_t> BUFFER;
  std::unique_ptr<std::vector<SavedBuffer>> BUFFERS;
  std::uint8_t CREATE = 1;
  ErrorManager* ERRORS = nullptr;
  FileDesc* FILE = nullptr;  // the FILE declaration this manager reads and writes through
  const std::string* FILENAME = nullptr;
  std::string FILENAMEVALUE;
  std::uint8_t HASAUTOINC = 0;
  std::unique_ptr<std::vector<FileThreadInfo>> INFO;
  std::unique_ptr<std::vector<KeyInfo>> KEYS;
  std::uint8_t LAZYOPEN = 1;
  std::int16_t LOCKRECOVER = 10;
  std::uint8_t OPENMODE = kDefaultOpenMode;
  std::uint8_t PRIMARYKEY = 0;
  std::unique_ptr<std::vector<SavedFileState>> SAVED;
  std::uint8_t SKIPHELDRECORDS = 0;

 protected:
  Level OpenFile(bool report, bool force);
  Level PhysicalOpen(bool report);
  Level DoInsert(bool report);
  Level DoAutoNumber(bool report);
  Level DoStep(bool forward, bool report);
  // Reports the recorded error when `report`, else answers `quiet_level`.
  Level Fail(bool report, Level quiet_level = kLevelNotify);
  // The new value of the auto-numbered component of `key`, or a level on a read failure.
  Level NextAutoNumber(const KeyInfo& key, double& value, bool report);

 private:
  void RecordUse(int use);
  KeyDesc* current_key_ = nullptr;  // the key this manager last positioned, for saved states
  std::int32_t next_state_id_ = 0;
};

// The registry of file managers by file label, and the record of which thread and procedure used
// which file.
struct FileUse {
  std::int32_t THREAD = 0;
  std::string PROC;
  std::string ID;          // the file's label
  std::int32_t USTAT = 0;  // 1 open, 2 close, 3 use
  std::uint8_t HOLD = 0;
  std::int32_t SCOPELEVEL = 0;
  std::int32_t NESTEDOPEN = 0;
};
FileManager* FindFileManager(std::string_view file_label);
const std::vector<FileUse>& FileUses();

}  // namespace ordilan
