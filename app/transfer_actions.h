#pragma once
// The main list's actions that move data in and out of `data`, each a popup item (after the
// list's own actions, separated) and, but for the restore, a key anywhere in the window:
//
//   Import CSV...      Ctrl+Shift+I  adds the records of a CSV file, all or none, after a
//                                    preview and a list of problems by line (app/csv_records.h)
//   Export CSV...      Ctrl+Shift+E  every record in the list's order and filter, to a CSV file
//                                    written whole or not at all (app/file_replace.h)
//   Export PDF...      Ctrl+Shift+P  the report, to a PDF file instead of the printer
//   Restore backup...                the daily backup (app/data_backup.h) replaces the file
//
// Files are chosen in the runtime's file dialog, starting in the folder used last
// ([Transfer] Folder). The window's owner supplies how the report is printed.
#include <functional>
#include <string>

#include "app/data_backup.h"
#include "framework/browse/browse_manager.h"

namespace ordilan {

class TransferActions {
 public:
  TransferActions(WindowRuntime& runtime, BrowseManager& browse, std::function<void()> print)
      : runtime_(runtime), browse_(browse), print_(std::move(print)) {}

  // Adds the popup items and the keys; after the window manager registered its alerts.
  void Install(WindowId window);
  // Carries out `event` when it is one of these actions (true).
  bool TakeEvent(const Event& event);
  // To be called before anything writes to `data`: makes the day's backup when it is due, and
  // tells the user (the write goes on) when it cannot be made.
  void BeforeWrite();

 private:
  void Carry(int action);
  void ImportCsv();
  void ExportCsv();
  void ExportPdf();
  void RestoreBackup();
  std::string ChooseFile(bool save, const char* title, const char* filter, const char* suffix,
                         const char* proposed_name);
  // Reads every record the list's view holds, in its order, as CSV text; `records` counts them.
  std::string ListAsCsv(int& records);
  void ReloadList();
  void Tell(const std::string& text, MessageIcon icon = MessageIcon::kExclamation);

  WindowRuntime& runtime_;
  BrowseManager& browse_;
  std::function<void()> print_;
  DataBackup backup_;
  WindowId window_ = 0;
};

}  // namespace ordilan
