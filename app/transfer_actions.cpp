/*
 * Carries out the main list's data-transfer actions: popup items post window events, and TakeEvent
 * maps them to CSV import, CSV export, PDF export and backup restore. Each action picks its file
 * through ChooseFile, which remembers the folder, works on the data declaration through browse_,
 * and reports to the user in message boxes through Tell. The import calls BeforeWrite only after
 * the user agrees, so the day's backup is taken just before a real write. After a write or a
 * restore, ReloadList re-reads the list from the file. ListAsCsv and ExportCsv save the shared
 * data.record buffer and put it back around their walk of the view.
 */
#include "app/transfer_actions.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/csv_records.h"
#include "app/data_dictionary.h"
#include "app/file_protection.h"
#include "app/file_replace.h"
#include "app/globals.h"
#include "app/popup_actions.h"
#include "app/preferences.h"
#include "app/report_output.h"
#include "runtime/error_state.h"
#include "runtime/utf8_text.h"
#include "storage/dispatcher.h"
#include "storage/fwf/text_csv.h"
#include "storage/statements.h"
#include "ui/key_codes.h"
#include "ui/masked_list_rows.h"

namespace ordilan {
namespace {

// The events the popup items post to the window.
enum Action : int {
  // The values follow on from this one, so kExportCsv is kEventUser + 49 and kRestoreBackup is
  // kEventUser + 51.
  kImportCsv = kEventUser + 48,
  kExportCsv,
  kExportPdf,
  kRestoreBackup,
};

// Each entry pairs an event with its popup label and key; kRestoreBackup has key 0, so it is
// reached from the popup only.
constexpr PopupAction kActions[] = {
    {kImportCsv, "Import CS&V\x85", kCtrlKey | kShiftKey | 'I'},
    {kExportCsv, "E&xport CSV\x85", kCtrlKey | kShiftKey | 'E'},
    {kExportPdf, "Expor&t PDF\x85", kCtrlKey | kShiftKey | 'P'},
    {kRestoreBackup, "&Restore backup\x85", 0},
};

// Window-wide alert-key slots of these actions, clear of the list's other actions.
constexpr int kFirstKeySlot = 40;
constexpr const char* kCaption = "Quessel organizer";
constexpr const char* kCsvFilter = "CSV files (*.csv);;All files (*)";
// What the preview and the problem list show at most.
constexpr std::size_t kPreviewRows = 5;
constexpr std::size_t kShownProblems = 10;

// A file's name as the user's messages show it (Windows-1252).
std::string ShownName(const std::string& path) {
  // Only the last path component is shown; when the conversion fails, the name is shown in its
  // UTF-8 form.
  const std::string name = std::filesystem::path(path).filename().string();
  const AnsiFromUtf8 in = Utf8ToAnsi(name);
  return in.Ok() ? in.text : name;
}

// Compares device and inode, so another spelling of the same path or a hard link still counts as
// the same file; it is false when either stat fails, for example when the chosen file does not
// exist yet.
bool SameFile(const std::string& a, const char* b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b, &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Lists up to kShownProblems problems and counts the rest: with 13 matching problems, 10 lines
// come out followed by "... and 3 more". With only_cut set, problems that are not kTooLong are
// neither shown nor counted, and when nothing matches the result is empty.
std::string ProblemLines(const std::vector<CsvProblem>& problems, bool only_cut) {
  std::string text;
  std::size_t shown = 0, left = 0;
  for (const CsvProblem& problem : problems) {
    if (only_cut && problem.kind != CsvProblem::Kind::kTooLong) continue;
    if (shown == kShownProblems) {
      ++left;
      continue;
    }
    text += "\nline " + std::to_string(problem.line) + ": " + problem.text;
    ++shown;
  }
  if (left > 0) text += "\n... and " + std::to_string(left) + " more";
  return text;
}

// The preview of a planned import: the columns, the first rows (passwords masked) and the
// values that will be cut.
std::string Preview(const CsvImportPlan& plan, const std::string& name) {
  const RecordLayout& layout = DataRecordLayout();
  std::string text = "Import " + std::to_string(plan.records.size()) + " record" +
                     (plan.records.size() == 1 ? "" : "s") + " from " + name + "?\n\nColumns:";
  for (std::size_t i = 0; i < plan.columns.size(); ++i) {
    text += (i == 0 ? " " : ", ") + plan.columns[i];
  }
  if (!plan.skipped.empty()) {
    text += "\nSkipped (no such field):";
    for (std::size_t i = 0; i < plan.skipped.size(); ++i) {
      text += (i == 0 ? " " : ", ") + plan.skipped[i];
    }
  }
  text += "\n\nFirst rows:";
  for (std::size_t row = 0; row < plan.records.size() && row < kPreviewRows; ++row) {
    text += "\n";
    for (std::size_t f = 0; f < layout.fields.size(); ++f) {
      const FieldDesc& field = layout.fields[f];
      // Fields are fixed-size and space-padded, so each value is taken from its offset and then
      // trimmed. An all-space field gives npos, and npos + 1 wraps to 0, so erase empties it.
      std::string value(reinterpret_cast<const char*>(plan.records[row].data() + field.offset),
                        field.size);
      value.erase(value.find_last_not_of(' ') + 1);
      // f counts from 0 while kDatPassword counts from 1, hence the + 1. An empty password stays
      // empty, so the mask never suggests a password that is not there.
      if (static_cast<int>(f) + 1 == kDatPassword && !value.empty()) {
        value = MaskedListRows::kMask;
      }
      text += (f == 0 ? "" : " | ") + value;
    }
  }
  // Only the cut values are listed here; a plan with other problems never reaches the preview,
  // because CanImport refuses it first.
  if (plan.HasCutValues()) {
    text += "\n\nThese values are longer than their field:" + ProblemLines(plan.problems, true) +
            "\n\nYes cuts them to fit; No stops without writing anything.";
  }
  return text;
}

}  // namespace

void TransferActions::Install(WindowId window) {
  // Kept so that ReloadList can return focus to the list control in this window.
  window_ = window;
  InstallPopupActions(runtime_, window, browse_.POPUP.get(), kActions, kFirstKeySlot);
}

bool TransferActions::TakeEvent(const Event& event) {
  const int action = ChosenPopupAction(runtime_, event, kActions);
  // 0 means the event is none of these actions; returning false leaves it for the window's other
  // handlers.
  if (action == 0) return false;
  Carry(action);
  return true;
}

void TransferActions::Carry(int action) {
  switch (action) {
    case kImportCsv:
      ImportCsv();
      break;
    case kExportCsv:
      ExportCsv();
      break;
    case kExportPdf:
      ExportPdf();
      break;
    case kRestoreBackup:
      RestoreBackup();
      break;
    default:
      break;
  }
}

void TransferActions::BeforeWrite() {
  // An empty answer means the backup was made or was not due. Any other answer is shown to the
  // user, but the caller still writes.
  const std::string why = backup_.BeforeWrite(DataDeclaration());
  if (!why.empty()) {
    Tell(std::string("The day's backup copy ") + kDataBackupName + " could not be made (" + why +
         "). The change goes ahead without it.");
  }
}

std::string TransferActions::ChooseFile(bool save, const char* title, const char* filter,
                                        const char* suffix, const char* proposed_name) {
  FileDialogRequest request;
  request.purpose = save ? FileDialogRequest::Purpose::kSave : FileDialogRequest::Purpose::kOpen;
  request.title = title;
  request.filter = filter;
  request.default_suffix = suffix;
  std::string folder = TransferFolder();
  // The remembered folder is used only while it still exists as a directory; otherwise the dialog
  // starts in the current directory.
  if (folder.empty() || !std::filesystem::is_directory(folder)) {
    folder = std::filesystem::current_path().string();
  }
  // A save starts on a proposed file inside the folder, so a folder "docs" with "ordilan.csv"
  // gives "docs/ordilan.csv"; an open starts on the folder alone.
  request.start_path = save ? (std::filesystem::path(folder) / proposed_name).string() : folder;
  const std::string path = runtime_.ChooseFile(request);
  // A cancelled dialog returns an empty path and leaves the remembered folder as it was.
  if (!path.empty()) SaveTransferFolder(path);
  return path;
}

void TransferActions::ImportCsv() {
  const std::string path = ChooseFile(false, "Import CSV", kCsvFilter, "", "");
  if (path.empty()) return;
  const std::string name = ShownName(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Tell(name + " cannot be read; nothing was imported.");
    return;
  }
  const CsvImportPlan plan = ReadCsvImport(in, DataRecordLayout());
  // The checks run from cheapest to most involved: unreadable file, refused plan, no records, then
  // the preview; nothing is written before the user answers Yes.
  if (!plan.CanImport()) {
    Tell(name + " cannot be imported; nothing was written." + ProblemLines(plan.problems, false));
    return;
  }
  if (plan.records.empty()) {
    Tell(name + " holds no records; nothing was imported.", MessageIcon::kInformation);
    return;
  }
  MessageBoxRequest box;
  box.caption = "Import CSV";
  box.text = Preview(plan, name);
  box.icon = MessageIcon::kQuestion;
  box.buttons = kButtonYes | kButtonNo;
  // When values would be cut, No is the default, so a hasty Enter stops the import instead of
  // cutting the values.
  box.default_button = plan.HasCutValues() ? kButtonNo : kButtonYes;
  if (runtime_.ShowMessageBox(box) != kButtonYes) return;
  // The backup comes only after Yes, so a declined preview leaves no backup file behind.
  BeforeWrite();
  const AddOutcome outcome = AddAllOrNothing(DataDeclaration(), plan.records);
  const std::string count =
      std::to_string(plan.records.size()) + " record" + (plan.records.size() == 1 ? "" : "s");
  // There are three outcomes. When nothing landed, the list is not reloaded. When the records
  // landed but saving reported an error, the list is reloaded and the user is warned. Only a full
  // success reaches the final message.
  if (!outcome.ok && !outcome.landed) {
    Tell("Nothing was imported: the file refused the records (" + outcome.why + ").");
    return;
  }
  ReloadList();
  if (!outcome.ok) {
    Tell("The " + count + " from " + name + " are in the file, but the disk reported an error " +
         "as they were saved (" + outcome.why + "). Check that the disk is sound.");
    return;
  }
  Tell(count + " imported from " + name + ".", MessageIcon::kInformation);
}

std::string TransferActions::ListAsCsv(int& records) {
  const RecordLayout& layout = DataRecordLayout();
  FileDesc& data = DataDeclaration();
  // The walk overwrites the shared record buffer with every row, so the record the rest of the
  // window relies on is copied first and put back at the end.
  const std::vector<std::uint8_t> kept = data.record;
  std::string text = CsvHeaderRow(layout);
  records = 0;
  // One run of reads for the whole walk (a message about a failed read pauses it).
  const ReadBatch batch = browse_.ReadingRun();
  // Reset rewinds the view, so Next fills data.record from the first row in the list's order and
  // filter. The walk stops at the first level that is not benign, whether at the end or on a
  // failure. When the view is not open, only the header row is returned and records is 0.
  browse_.ViewManager::Reset();
  if (browse_.OPENED) {
    while (browse_.ViewManager::Next() == kLevelBenign) {
      text += CsvRecordRow(layout, data.record);
      ++records;
    }
  }
  data.record = kept;
  return text;
}

void TransferActions::ExportCsv() {
  const std::string path = ChooseFile(true, "Export CSV", kCsvFilter, "csv", "ordilan.csv");
  if (path.empty()) return;
  const std::string name = ShownName(path);
  // Compares by identity, not by name, so the data file, its backup and the copy kept before a
  // restore cannot be overwritten through another path.
  for (const char* own : {"data.FWF", kDataBackupName, kBeforeRestoreName}) {
    if (SameFile(path, own)) {
      Tell(name + " is one of the program's own files; the export never writes onto it.");
      return;
    }
  }
  int records = 0;
  const std::string text = ListAsCsv(records);
  // The walk moved the view; it goes back to the highlighted row, the list stays as it was.
  if (browse_.CURRENTCHOICE >= 1) {
    const std::vector<std::uint8_t> kept = DataDeclaration().record;
    (void)browse_.FetchSelectedRow();
    DataDeclaration().record = kept;
  }
  // An empty answer means the file was replaced whole; on failure the user hears why, and no count
  // is given.
  const std::string why = ReplaceFileContents(*os::DefaultFileSystem(), path, text);
  if (!why.empty()) {
    Tell(name + " could not be written (" + why + ").");
    return;
  }
  // The export writes what the list holds: say so when a find or a query narrows it, so that
  // nobody takes the file for all their records.
  std::string filter;
  // The note is added only when a filter text can be built and is not empty; a plain unfiltered
  // list gets the bare count.
  const bool narrowed = browse_.BuildFilterText(filter) && !filter.empty();
  Tell(std::to_string(records) + " record" + (records == 1 ? "" : "s") + " exported to " + name +
           "." +
           (narrowed ? " A find or a query narrows the list: only the records it shows were "
                       "exported."
                     : ""),
       MessageIcon::kInformation);
}

void TransferActions::ExportPdf() {
  const std::string path =
      ChooseFile(true, "Export PDF", "PDF files (*.pdf);;All files (*)", "pdf", "ordilan.pdf");
  if (path.empty()) return;
  // to_file stays alive for the whole of print_() and ends when the function returns.
  ReportToPdf to_file(path);
  print_();
}

void TransferActions::RestoreBackup() {
  std::string problem;
  const std::optional<BackupFacts> facts = InspectBackup(problem);
  // No facts means no backup file at all; facts together with a problem means the backup exists
  // but cannot be read, and both cases stop before asking.
  if (!facts) {
    Tell(std::string("There is no backup yet: the program makes one (") + kDataBackupName +
             ") before the first change of each day.",
         MessageIcon::kInformation);
    return;
  }
  if (!problem.empty()) {
    Tell(std::string("The backup ") + kDataBackupName + " cannot be read (" + problem +
         "); nothing was restored.");
    return;
  }
  // A backup made before the password was set is not protected, and neither is the file it
  // becomes: the user hears of it before and after, rather than find out later.
  const bool unprotects = IsProtectedFile(kDataFileName) && !IsProtectedFile(kDataBackupName);
  const char* kUnprotected = "The backup is not protected with a password, so after the restore "
                             "the data file is not either: protect it again from the list's "
                             "popup menu (Protect with a password\x85).";
  MessageBoxRequest box;
  box.caption = "Restore backup";
  box.text = "Restore the backup of " + DescribeTime(facts->made) + " (" +
             std::to_string(facts->records) + " record" + (facts->records == 1 ? "" : "s") +
             ")?\n\nThe records now in the list are replaced by the backup's. The file as it is "
             "now is kept as " + kBeforeRestoreName + ".";
  if (unprotects) box.text += std::string("\n\n") + kUnprotected;
  box.icon = MessageIcon::kQuestion;
  box.buttons = kButtonYes | kButtonNo;
  // No is the default, because Yes replaces every record in the list.
  box.default_button = kButtonNo;
  if (runtime_.ShowMessageBox(box) != kButtonYes) return;
  // The first callback closes the list's view and DataRelations, and the second opens
  // DataRelations again. An empty answer means the restore succeeded.
  const std::string why = ordilan::RestoreBackup(
      DataDeclaration(),
      [this] {
        browse_.Close();
        (void)DataRelations.Close();
      },
      [] { (void)DataRelations.Open(); });
  // The list is reloaded whether or not the restore succeeded, since the closing callback may
  // already have closed the view.
  ReloadList();
  if (!why.empty()) {
    Tell("The backup could not be restored (" + why + "); the file is as it was.");
    return;
  }
  Tell("The backup of " + DescribeTime(facts->made) + " was restored." +
           (unprotects ? " The data file is not protected with a password now." : ""),
       MessageIcon::kInformation);
}

void TransferActions::ReloadList() {
  FileDesc& data = DataDeclaration();
  // Clears the shared record buffer first, so no stale record carries over, then re-reads the
  // list, refreshes its controls and puts focus back on it.
  ClearRecord(data.layout, data.record);
  browse_.ReloadFromFile();
  browse_.RefreshControls();
  runtime_.SelectControl(window_, browse_.LISTCONTROL);
}

void TransferActions::Tell(const std::string& text, MessageIcon icon) {
  MessageBoxRequest box;
  // Every message uses the same caption; the default icon is the exclamation mark.
  box.caption = kCaption;
  box.text = text;
  box.icon = icon;
  (void)runtime_.ShowMessageBox(box);
}

}  // namespace ordilan
