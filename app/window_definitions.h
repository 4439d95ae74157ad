#pragma once
// The application's window and report definitions, by module and structure name, as the windowing
// runtime and the report engine build them: the main window, the update form, the report's
// progress window and the report. Places are in dialog units (windows) and thousandths of an inch
// (the report); controls on the form's tab are placed from the sheet's corner, as the runtime
// expects, from the window coordinates the form was laid out in.
#include "ui/definitions.h"

namespace ordilan {

inline constexpr const char* kMainModule = "ordilan$ordil010";
inline constexpr const char* kMainWindowName = "P1$WINDOW";
inline constexpr const char* kFormModule = "ordilan$ordil009";
inline constexpr const char* kFormWindowName = "P1$QUICKWINDOW";
inline constexpr const char* kReportModule = "ordilan$ordil003";
inline constexpr const char* kProgressWindowName = "P1$PROGRESSWINDOW";
inline constexpr const char* kReportName = "P1$REPORT";
inline constexpr const char* kReportPasswordHeading = "Password";

// The title the main window's frame carries (its surface draws its own).
inline constexpr const char* kMainWindowTitle = "Quessel organizer";

// Main window controls.
enum MainControl : int {
  kMainSkin = 1,
  kMainTitle = 2,
  kMainVersion = 3,
  kMainWebSite = 4,
  kMainSignature = 5,
  kMainListPanel = 6,
  kMainExit = 7,
  kMainList = 8,
  kMainLogoLower = 9,
  kMainLogoUpper = 10,
  kMainButtonPanel = 11,
  kMainInsert = 12,
  kMainChange = 13,
  kMainDelete = 14,
  kMainPrint = 15,
};

inline constexpr const char* kMainListFormat =
    "52L|~Company~C@s20@31L|~Rates~C@s20@37L|~Userid~C@s20@45L|~Password~C@s20@"
    "58L|~Check Received~C@s20@200L|~Ref URL~C@s50@";

// Update form controls.
enum FormControl : int {
  kFormSkin = 1,
  kFormCaption = 2,
  kFormSheet = 3,
  kFormGeneralTab = 4,
  kFormCompanyEntry = 6,
  kFormRatesEntry = 8,
  kFormUserIdEntry = 10,
  kFormPasswordEntry = 12,
  kFormReceivedCheckEntry = 14,
  kFormRefUrlEntry = 16,
  kFormOk = 17,
  kFormCancel = 18,
  // Beside the password entry: shows or hides the password as Ctrl+H does, the focus staying in
  // the entry.
  kFormRevealPassword = 19,
};

// Progress window controls.
enum ProgressControl : int {
  kProgressBar = 1,
  kProgressUserText = 2,
  kProgressPercentText = 3,
  kProgressCancel = 4,
};

// The report's detail band.
inline constexpr int kReportDetailBand = 1;

WindowDefinition MainWindowDefinition();
WindowDefinition UpdateFormDefinition();
WindowDefinition ProgressWindowDefinition();
// The detail band's strings are bound to the fields of `data`'s record buffer.
ReportDefinition DataReportDefinition();

// Adds all four and the list's find window (app/list_find.h) to `registry` (replacing earlier
// copies).
void RegisterApplicationDefinitions(DefinitionRegistry& registry);

}  // namespace ordilan
