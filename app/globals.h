#pragma once
// The application's global objects and variables, shared by every procedure and alive from start-up
// to exit:
//   AppErrors      reports every framework error; keeps the stack of current procedure names
//   AppSettings    the settings file "ordilan.INI"
//   DataFile       the file manager of `data`
//   DataRelations  the relation manager of `data`; procedures open, close, change and delete
//                  through it; its Init initialises DataFile and its Kill kills it
//   DataRelationsRef, DataFileRef  point at the two live managers of `data` between their Init
//                  and Kill (null otherwise); procedures reach the file only through them
//   CallRequest, CallResponse  the request a caller hands to the next procedure and the response
//                  of the one that returned last; ToolbarRequest the toolbar's navigation request
//
// The record buffer of `data` is DataDeclaration().record (app/data_dictionary.h).
//
// Start-up order: RunStaticInitialisers (the application's initialiser clears the record buffer
// and the three variables), then ProgramStart (app/program.h) initialises the managers and kills
// them in reverse order. Everything here is used on the UI thread only.
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "framework/data/error_manager.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/window/ini_manager.h"

namespace ordilan {

// `data`'s file manager, configured for the declaration in app/data_dictionary.h.
class DataFileManager : public FileManager {
 public:
  void Init(ErrorManager& errors);
  // Closes the file when a procedure left it open, then releases the manager.
  void KillAndClose();

  // `before_write` runs when a record is about to be added, changed or deleted through the
  // managers of `data` (after the user confirmed, before the write's transaction begins): the
  // main window makes the day's backup there. Empty: nothing runs.
  void SetBeforeWrite(std::function<void()> before_write) { before_write_ = std::move(before_write); }
  void BeforeWrite() const {
    if (before_write_) before_write_();
  }
  Level Insert() override;

 private:
  std::function<void()> before_write_;
};

class DataRelationManager : public RelationManager {
 public:
  // Initialises DataFile first, then this manager over it with USELOGOUT = 1.
  void Init();
  // This manager, then DataFile; both global references are cleared.
  void Kill() override;
  // Both run DataFile's BeforeWrite first; a delete only once it is confirmed.
  Level Update(bool from_form) override;
  Level Delete(bool confirm) override;
};

extern ErrorManager AppErrors;
extern IniManager AppSettings;
extern DataFileManager DataFile;
extern DataRelationManager DataRelations;
extern RelationManager* DataRelationsRef;
extern FileManager* DataFileRef;

extern std::uint8_t CallRequest;
extern std::uint8_t CallResponse;
extern std::int32_t ToolbarRequest;

// One static initialiser of a linked module: run once at start-up, higher priorities first
// (255 down to 1), those of one priority in table order.
struct StaticInitialiser {
  int priority = 0;
  std::function<void()> entry;
};
void RunStaticInitialisers(std::span<const StaticInitialiser> table);

// The application's own initialiser and the program's initialiser table.
void ApplicationInitialiser();
std::span<const StaticInitialiser> ProgramInitialisers();

}  // namespace ordilan
