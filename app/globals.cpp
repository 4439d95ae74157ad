#include "app/globals.h"

#include "app/data_dictionary.h"
#include "framework/data/message_ids.h"
#include "storage/file_desc.h"

namespace ordilan {

ErrorManager AppErrors;
IniManager AppSettings;
DataFileManager DataFile;
DataRelationManager DataRelations;
RelationManager* DataRelationsRef = nullptr;
FileManager* DataFileRef = nullptr;

std::uint8_t CallRequest = 0;
std::uint8_t CallResponse = 0;
std::int32_t ToolbarRequest = 0;

void DataFileManager::Init(ErrorManager& errors) {
  FileDesc& data = DataDeclaration();
  FileManager::Init(data, errors);
  FILENAMEVALUE = kDataFileName;
  BUFFER = std::span<std::uint8_t>(data.record);
  CREATE = kDataCreate ? 1 : 0;
  LOCKRECOVER = kDataLockRecover;
  static constexpr const char* kKeyNames[] = {"DAT:KeyCompany", "DAT:KeyRates",
                                              "DAT:KeyUserId",  "DAT:KeyPassword",
                                              "DAT:KeyRefUrl",  "DAT:KeyReceivedCheck"};
  for (int key = kDatKeyCompany; key <= kDatKeyReceivedCheck; ++key) {
    RegisterKey(DataKeyDesc(key), kKeyNames[key - 1], 0);
  }
}

void DataFileManager::KillAndClose() {
  if (FILE == nullptr) return;
  while (INFO && ThreadInfo().OPENED > 0) (void)Close();
  FileManager::Kill();
}

void DataRelationManager::Init() {
  DataFile.Init(AppErrors);
  DataFileRef = &DataFile;
  RelationManager::Init(DataFile, /*use_transactions=*/true);
}

void DataRelationManager::Kill() {
  RelationManager::Kill();
  DataFile.KillAndClose();
  DataFileRef = nullptr;
  DataRelationsRef = nullptr;
}

Level DataFileManager::Insert() {
  BeforeWrite();
  return FileManager::Insert();
}

Level DataRelationManager::Update(bool from_form) {
  DataFile.BeforeWrite();
  return RelationManager::Update(from_form);
}

Level DataRelationManager::Delete(bool confirm) {
  // Asked here, as the base would, so that a delete the user declines copies nothing.
  if (confirm && ME->Throw(kMessageConfirmDelete) != kLevelBenign) return kLevelNotify;
  DataFile.BeforeWrite();
  return RelationManager::Delete(false);
}

void RunStaticInitialisers(std::span<const StaticInitialiser> table) {
  // Find the highest priority below the last one run, run every entry of it in table order,
  // repeat; entries outside 1..255 never run.
  int last = 256;
  for (;;) {
    int next = 0;
    for (const StaticInitialiser& each : table) {
      if (each.priority < last && each.priority > next) next = each.priority;
    }
    if (next < 1) return;
    for (const StaticInitialiser& each : table) {
      if (each.priority == next && each.entry) each.entry();
    }
    last = next;
  }
}

void ApplicationInitialiser() {
  FileDesc& data = DataDeclaration();
  ClearRecord(data.layout, data.record);
  CallRequest = 0;
  CallResponse = 0;
  ToolbarRequest = 0;
}

std::span<const StaticInitialiser> ProgramInitialisers() {
  // The other layers initialise on first use; the application's entry is the one that must run
  // before ProgramStart.
  static const StaticInitialiser kTable[] = {{1, ApplicationInitialiser}};
  return kTable;
}

}  // namespace ordilan
