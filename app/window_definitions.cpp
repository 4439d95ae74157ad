/*
 * Builds the application's window and report definitions as plain data and registers them. Small
 * private helpers stamp out common control kinds: asset pictures, transparent labels,
 * picture-bound entries, report texts and record-bound report fields. Each public function fills a
 * WindowDefinition or ReportDefinition, then patches single controls by number through Control()
 * once the control list exists. SetTips runs last in each window, so every number it names is
 * already present. RegisterApplicationDefinitions hands the finished definitions, plus the find
 * window, to the registry in one pass.
 */
#include "app/window_definitions.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "app/assets.h"
#include "app/data_dictionary.h"
#include "app/data_fields.h"
#include "app/list_find.h"

namespace ordilan {
namespace {

// Our own pictures and labels.
constexpr const char* kSkinPicture = "skin.png";
constexpr const char* kFormSkinPicture = "form-skin.png";
constexpr const char* kLowerLogoPicture = "logo-badge.png";
constexpr const char* kUpperLogoPicture = "logo-q.png";
constexpr const char* kReportLogoPicture = "report-logo.png";
constexpr const char* kPrintIcon = "printer.png";
constexpr const char* kRevealIcon = "eye.png";
constexpr const char* kWebSiteLabel = "www.quessel.example";
constexpr const char* kSignatureLabel = "by Quessel";

// Image control whose text is the picture's full path from AssetPath, not a caption; the test
// checks that this path is absolute and names an existing file.
ControlDefinition Picture(int number, const char* picture_file, Place place) {
  return MakeControl(number, ControlType::kImage, AssetPath(picture_file), place);
}

// The transparent flag is ORed in, so any flags MakeControl already set are kept; the form's
// prompts get the same flag the same way.
ControlDefinition Label(int number, std::string text, Place place, FontSpec font) {
  ControlDefinition label = MakeControl(number, ControlType::kText, std::move(text), place, font);
  label.flags |= kControlTransparent;
  return label;
}

// Control with empty text whose format comes from its picture string, used for the form's entries
// and the report's strings; any data binding is added by the caller, as ReportField does.
ControlDefinition Bound(int number, ControlType type, const char* picture, Place place) {
  ControlDefinition control = MakeControl(number, type, "", place);
  control.picture = picture;
  return control;
}

// The form's entries and prompts lie on its tab; the form was laid out in window coordinates.
constexpr Place kFormSheetPlace{8, 18, 168, 98};

// Reparents a control onto the General tab and converts its place from window to sheet coordinates
// by subtracting the sheet's corner: the Company prompt at {12, 34} becomes {4, 16}, and its entry
// at {80, 34, 84, 10} becomes {72, 16, 84, 10}. Width and height are untouched, and each control
// must pass through here exactly once.
ControlDefinition OnGeneralTab(ControlDefinition control) {
  control.parent = kFormGeneralTab;
  control.place.x -= kFormSheetPlace.x;
  control.place.y -= kFormSheetPlace.y;
  return control;
}

// A report control at its place within its band, in the report's font unless given.
ControlDefinition ReportText(std::string text, Place place, FontSpec font = {}) {
  // Every report control gets number 0; nothing in this file looks report controls up by number.
  return MakeControl(0, ControlType::kText, std::move(text), place, std::move(font));
}

// Unnumbered string control that prints the record field chosen by `field`, formatted through
// `picture`; it is bound through DataFieldRef to the data file's record buffer, so it shows
// whatever values that buffer holds when the band prints.
ControlDefinition ReportField(int field, const char* picture, Place place) {
  ControlDefinition control = Bound(0, ControlType::kString, picture, place);
  control.use = DataFieldRef(field);
  return control;
}

// Pairs a control number with the tip text SetTips gives it.
struct Tip {
  int control;
  const char* text;
};

// Gives each control its tip, which also names it for screen readers when it has no text.
void SetTips(WindowDefinition& window, std::initializer_list<Tip> tips) {
  // A number with no control in the window is skipped rather than treated as an error.
  for (const Tip& tip : tips) {
    if (ControlDefinition* control = window.Control(tip.control)) control->tip = tip.text;
  }
}

}  // namespace

// Control numbers come from MainControl and must stay unique, because the steps after the control
// list find controls by number.
WindowDefinition MainWindowDefinition() {
  WindowDefinition window;
  window.module = kMainModule;
  window.name = kMainWindowName;
  window.title = kMainWindowTitle;
  window.place = {0, 0, 234, 164};
  // Drawn as the skin and cut to its outline, caption included, when it opens.
  window.flags = kWindowSystemMenu | kWindowMinimizeBox | kWindowCentered;
  // Controls are listed in MainControl order, 1 to 15; the test checks each one by number and that
  // there are exactly 15.
  window.controls = {
      Picture(kMainSkin, kSkinPicture, {-2, 0, 235, 164}),
      Label(kMainTitle, "::Quessel organizer::", {18, 6, 169, 14}, {"Courier New", 12, kFontBold}),
      Label(kMainVersion, "ver.2.0", {176, 12, 22, 9}, {"Arial", 7}),
      Label(kMainWebSite, kWebSiteLabel, {69, 17, 74, 9}, {"Arial", 7}),
      Label(kMainSignature, kSignatureLabel, {7, 40, 49, 10}, {"Arial Black", 7}),
      MakeControl(kMainListPanel, ControlType::kPanel, "", {56, 25, 175, 112}),
      MakeControl(kMainExit, ControlType::kButton, "Exit", {214, 138, 20, 26}),
      MakeControl(kMainList, ControlType::kList, "Browsing Records", {59, 32, 169, 100},
                  {"Courier New", 8}),
      Picture(kMainLogoLower, kLowerLogoPicture, {0, 117, 55, 26}),
      Picture(kMainLogoUpper, kUpperLogoPicture, {6, 74, 45, 36}),
      MakeControl(kMainButtonPanel, ControlType::kPanel, "", {80, 138, 134, 21}),
      MakeControl(kMainInsert, ControlType::kButton, "&Insert", {84, 143, 42, 12}),
      MakeControl(kMainChange, ControlType::kButton, "&Change", {126, 143, 42, 12}),
      MakeControl(kMainDelete, ControlType::kButton, "&Delete", {168, 143, 42, 12}),
      MakeControl(kMainPrint, ControlType::kButton, "", {63, 143, 11, 13}),
  };
  // The print button has no text: its picture says what it does.
  window.Control(kMainPrint)->icon = AssetPath(kPrintIcon);
  // Control() is only called once window.controls is filled; these dereferences do not check for
  // null and rely on the numbers being in that list.
  ControlDefinition* list = window.Control(kMainList);
  // kMainListFormat gives six columns, Company through Ref URL, with widths 52, 31, 37, 45, 58 and
  // 200, as the test reads back through ParseListFormat.
  list->list_format = kMainListFormat;
  // The browse list scrolls its own page of rows; the scroll bar's thumb is its to set.
  list->flags |= kControlImmediate | kControlVScroll | kControlHScroll;
  // Tips are set last so that every numbered control already exists, including the textless print
  // button and the pictures, for which the tip is their only name.
  SetTips(window,
          {{kMainSkin, "Quessel organizer: drag here to move the window, or press Alt+F7"},
           {kMainTitle, "Quessel organizer"},
           {kMainVersion, "Version 2.0"},
           {kMainWebSite, "The program's web site"},
           {kMainSignature, "The program's signature"},
           {kMainListPanel, "Your reward programs"},
           {kMainExit, "Close the program"},
           {kMainList,
            "Your reward programs: click a heading (or Ctrl+1..6) to sort, Ctrl+F to find, "
            "Shift+F10 or the right button for more"},
           {kMainLogoLower, "Quessel organizer logo"},
           {kMainLogoUpper, "Quessel organizer logo"},
           {kMainButtonPanel, "Record actions"},
           {kMainInsert, "Add a record (Insert)"},
           {kMainChange, "Change the highlighted record (Ctrl+Enter)"},
           {kMainDelete, "Delete the highlighted record (Delete)"},
           {kMainPrint, "Print the report (Ctrl+P)"}});
  return window;
}

// Prompts and entries are laid out from kRows in window coordinates and shifted onto the General
// tab; OK and Cancel stay in window coordinates with no parent.
WindowDefinition UpdateFormDefinition() {
  WindowDefinition window;
  window.module = kFormModule;
  window.name = kFormWindowName;
  window.title = "Updatedata";
  window.font = {"MS Sans Serif", 8};
  window.place = {0, 0, 209, 131};
  window.flags = kWindowSystemMenu | kWindowResizable | kWindowModal | kWindowCentered;
  window.controls = {
      Picture(kFormSkin, kFormSkinPicture, {-2, 0, 211, 132}),
      Label(kFormCaption, "Update!", {55, 4, kAutoSize, kAutoSize}, {"Courier New", 10, kFontBold}),
      MakeControl(kFormSheet, ControlType::kSheet, "", kFormSheetPlace),
      MakeControl(kFormGeneralTab, ControlType::kTab, "General", {}),
  };
  // The tab's own place is left empty; it is positioned only by being made a child of the sheet.
  window.Control(kFormGeneralTab)->parent = kFormSheet;
  // One prompt/entry pair per field: the prompt takes number `prompt` and its entry `prompt + 1`,
  // so 5/6 is Company through 15/16 Ref URL, matching the even kForm*Entry values.
  struct Row {
    int prompt;
    const char* text;
    Place prompt_place;
    const char* picture;
    Place entry_place;
  };
  // Prompt places give only x and y; their width and height stay at Place's defaults.
  static const Row kRows[] = {
      {5, "&Company:", {12, 34}, "@s20", {80, 34, 84, 10}},
      {7, "&Rates:", {12, 46}, "@s20", {80, 46, 84, 10}},
      {9, "&Userid:", {12, 62}, "@s20", {80, 62, 84, 10}},
      {11, "&Password:", {12, 74}, "@s20", {80, 74, 84, 10}},
      {13, "&Check Received:", {12, 88}, "@s20", {80, 89, 84, 10}},
      {15, "&Ref URL:", {12, 102}, "@s50", {79, 102, 85, 10}},
  };
  // Each prompt is pushed before its entry, and the reveal button right after the password entry,
  // so the control list runs 11, 12, 19, 13 rather than in number order.
  for (const Row& row : kRows) {
    ControlDefinition prompt =
        MakeControl(row.prompt, ControlType::kPrompt, row.text, row.prompt_place);
    prompt.flags |= kControlTransparent;
    window.controls.push_back(OnGeneralTab(std::move(prompt)));
    ControlDefinition entry =
        Bound(row.prompt + 1, ControlType::kEntry, row.picture, row.entry_place);
    // The password is masked as it is typed; the form's reveal key shows it.
    if (row.prompt + 1 == kFormPasswordEntry) entry.flags |= kControlPassword;
    window.controls.push_back(OnGeneralTab(std::move(entry)));
    if (row.prompt + 1 == kFormPasswordEntry) {
      // In the gap between the entries and OK; a click leaves the focus and the typing in the
      // entry.
      ControlDefinition reveal = MakeControl(kFormRevealPassword, ControlType::kButton, "",
                                             {165, row.entry_place.y, 10, row.entry_place.height});
      reveal.icon = AssetPath(kRevealIcon);
      reveal.flags |= kControlNoFocus;
      window.controls.push_back(OnGeneralTab(std::move(reveal)));
    }
  }
  // OK and Cancel lie right of the sheet, which ends at x 8 + 168 = 176, so they are not passed
  // through OnGeneralTab.
  ControlDefinition ok = MakeControl(kFormOk, ControlType::kButton, "OK", {177, 26, 32, 31});
  // kControlDefault and, below, kControlStandardCancel give OK and Cancel the Enter and Esc roles
  // their tips name.
  ok.flags |= kControlDefault;
  ControlDefinition cancel =
      MakeControl(kFormCancel, ControlType::kButton, "Cancel", {175, 56, 33, 30});
  cancel.flags |= kControlStandardCancel;
  window.controls.push_back(std::move(ok));
  window.controls.push_back(std::move(cancel));
  // Each prompt is addressed as its entry's number minus one, following the numbering the kRows
  // loop set up.
  SetTips(window,
          {{kFormSkin, "The record's form"},
           {kFormCaption, "Update!"},
           {kFormSheet, "The record's fields"},
           {kFormGeneralTab, "The record's fields"},
           {kFormCompanyEntry - 1, "The company or program"},
           {kFormCompanyEntry, "The company or program (20 characters)"},
           {kFormRatesEntry - 1, "What it pays"},
           {kFormRatesEntry, "What it pays (20 characters)"},
           {kFormUserIdEntry - 1, "Your login there"},
           {kFormUserIdEntry, "Your login there (20 characters)"},
           {kFormPasswordEntry - 1, "Your password there"},
           {kFormPasswordEntry, "Your password there (20 characters; Ctrl+H shows or hides it)"},
           {kFormRevealPassword, "Show or hide the password (Ctrl+H)"},
           {kFormReceivedCheckEntry - 1, "Whether a payment has come"},
           {kFormReceivedCheckEntry, "Whether a payment has come (20 characters)"},
           {kFormRefUrlEntry - 1, "Your referral address"},
           {kFormRefUrlEntry, "Your referral address (50 characters)"},
           {kFormOk, "Save the record (Enter)"},
           {kFormCancel, "Close without saving (Esc)"}});
  return window;
}

// Modal progress window for the report: a bar, two text lines that start empty, and a Cancel
// button; its timer starts as it opens, with timer set to 1.
WindowDefinition ProgressWindowDefinition() {
  WindowDefinition window;
  window.module = kReportModule;
  window.name = kProgressWindowName;
  window.title = "Progress...";
  window.font = {"MS Sans Serif", 8};
  window.place = {0, 0, 142, 59};
  window.flags = kWindowSystemMenu | kWindowModal | kWindowCentered | kWindowTimerAtOpen;
  window.timer = 1;
  window.controls = {
      MakeControl(kProgressBar, ControlType::kProgress, "", {15, 15, 111, 12}),
      MakeControl(kProgressUserText, ControlType::kText, "", {0, 3, 141, 10}),
      MakeControl(kProgressPercentText, ControlType::kText, "", {0, 30, 141, 10}),
      MakeControl(kProgressCancel, ControlType::kButton, "Cancel", {45, 42, 50, 15}),
  };
  window.Control(kProgressCancel)->flags |= kControlStandardCancel;
  SetTips(window, {{kProgressBar, "How much of the report is done"},
                   {kProgressUserText, "What the report is doing"},
                   {kProgressPercentText, "How much of the report is done"},
                   {kProgressCancel, "Stop the report"}});
  return window;
}

// Places are in thousandths of an inch; controls print in the report's Arial 8 unless they name
// their own font.
ReportDefinition DataReportDefinition() {
  ReportDefinition report;
  report.module = kReportModule;
  report.name = kReportName;
  report.font = {"Arial", 8};
  // The detail area begins at y 1720, just below the header, which spans 1000 to 1719 (1000 +
  // 719).
  report.detail_area = {1000, 1720, 6000, 7281};

  BandDefinition header;
  header.kind = BandKind::kHeader;
  header.place = {1000, 1000, 6000, 719};
  // Headings sit over the detail fields in two rows: Userid at x 3050 over its field at 3052, and
  // Password at 3031, y 510, over the password field at 3042, y 271.
  header.controls = {
      ReportText("::Quessel Programs::", {21, 21, 6000, 219}, {"Arial", 12, kFontBold}),
      ReportText("Company", {63, 333, 1400, 170}),
      ReportText("Rates", {1550, 310, 1400, 170}),
      ReportText("Userid", {3050, 310, 1400, 170}),
      ReportText(kReportPasswordHeading, {3031, 510, 1400, 170}),
      ReportText("Check Received", {73, 521, 1400, 170}),
      ReportText("Ref URL", {4521, 427, 1400, 170}),
  };

  BandDefinition detail;
  detail.kind = BandKind::kDetail;
  detail.number = kReportDetailBand;
  detail.place = {0, 0, 5990, 448};
  // Ref URL alone uses the wider @s70 picture; the test checks that a 50-character URL prints
  // whole.
  detail.controls = {
      ReportField(kDatCompany, "@s20", {52, 63, 1400, 170}),
      ReportField(kDatRates, "@s20", {1552, 63, 1400, 170}),
      ReportField(kDatUserId, "@s20", {3052, 63, 1400, 170}),
      ReportField(kDatPassword, "@s20", {3042, 271, 1400, 170}),
      ReportField(kDatReceivedCheck, "@s20", {52, 271, 1400, 170}),
      ReportField(kDatRefUrl, "@s70", {4521, 52, 1400, 170}),
  };

  BandDefinition footer;
  footer.kind = BandKind::kFooter;
  footer.place = {1000, 9000, 6000, 510};
  // No field is bound here: the page number comes from the picture itself, which prints "Page
  // 1" on the first page in the test.
  ControlDefinition page_number =
      Bound(0, ControlType::kString, "@pPage <<<#p", {5250, 30, 700, 135});
  footer.controls = {
      std::move(page_number),
      ReportText("::Quessel organizer:: ver.2.0", {2063, 83, kAutoSize, kAutoSize}),
      MakeControl(0, ControlType::kImage, AssetPath(kReportLogoPicture),
                  {94, 94, kAutoSize, kAutoSize}),
      ReportText(kWebSiteLabel, {2385, 250, kAutoSize, kAutoSize}),
  };

  // The bands are moved in, so header, detail and footer must not be used after this line.
  report.bands = {std::move(header), std::move(detail), std::move(footer)};
  return report;
}

// Each definition is built fresh and added in turn; the find window is built by list_find.h.
void RegisterApplicationDefinitions(DefinitionRegistry& registry) {
  registry.Add(MainWindowDefinition());
  registry.Add(UpdateFormDefinition());
  registry.Add(ProgressWindowDefinition());
  registry.Add(DataReportDefinition());
  registry.Add(FindWindowDefinition());
}

}  // namespace ordilan
