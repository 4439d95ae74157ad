#include "app/report_procedure.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/data_dictionary.h"
#include "app/data_fields.h"
#include "app/globals.h"
#include "app/preferences.h"
#include "app/procedure_window.h"
#include "app/report_output.h"
#include "app/window_definitions.h"
#include "framework/browse/step_string.h"
#include "report/process_manager.h"
#include "report/report_manager.h"
#include "report/report_object.h"
#include "runtime/value_ref.h"

namespace ordilan {
namespace {

constexpr const char* kProcedureName = "PrintDAT:KeyCompany";
constexpr const char* kJobTitle = "Quessel organizer: Quessel Programs";
// The step manager measures the company names with letters and digits, on a table it works out
// from the first and last company (run-time mode).
constexpr std::uint8_t kStepControls = kStepLetters | kStepDigits;
constexpr std::uint8_t kStepMode = kStepRunTimeTable;

// The per-record step: the base step, then the detail band with the current record.
class DataReportProcess : public ProcessManager {
 public:
  explicit DataReportProcess(ReportObject& report) : report_(report) {}

  Level OnRecord() override {
    const Level level = ProcessManager::OnRecord();
    // A failing printer aborts the report object; the report manager ends the run on that.
    (void)report_.Print(kReportDetailBand);
    return level;
  }

 private:
  ReportObject& report_;
};

// The report as defined, or without the Password column (heading and values) when the user
// chose to leave passwords out of printouts.
ReportDefinition ReportToPrint() {
  ReportDefinition report = *ProgramDefinitions().FindReport(kReportModule, kReportName);
  if (!LeaveOutPasswordsWhenPrinting()) return report;
  const ValueRef* password = DataFieldRef(kDatPassword);
  for (BandDefinition& band : report.bands) {
    std::erase_if(band.controls, [&](const ControlDefinition& control) {
      return (band.kind == BandKind::kHeader && control.text == kReportPasswordHeading) ||
             (password != nullptr && control.use == password);
    });
  }
  return report;
}

ViewDesc ReportView() {
  ViewDesc view;
  view.label = "PrintDAT:KeyCompany:View";
  view.primary = &DataDeclaration();
  return view;
}

class ReportWindow : public ReportManager {
 public:
  explicit ReportWindow(WindowRuntime& runtime)
      : ReportManager(runtime),
        definition_(ReportToPrint()),
        report_(definition_),
        process_(report_),
        view_(ReportView()),
        percent_ref_(MakeValueRef(TypeCode::kByte, &percent_, 1)) {}

  Level Init() override {
    AppErrors.MarkProcedure(kProcedureName);
    REQUEST = CallRequest;
    if (const Level level = WindowManager::Init(); level != kLevelBenign) return level;
    FIRSTFIELD = 1;
    VCRREQUEST = &ToolbarRequest;
    ERRORS = &AppErrors;
    CallRequest = kRequestNone;
    CallResponse = kResponseNone;
    // Where the pages go is settled before anything is read: without a device nothing runs.
    output_ = OpenReportDevice();
    if (output_.device == nullptr) {
      Tell(output_.problem);
      return kLevelNotify;
    }
    PageSetup setup = PageSetupFor(definition_, output_.paper);
    setup.title = kJobTitle;
    report_.SetPageSetup(setup);
    report_.SetDevice(output_.device.get());
    data_opened_ = DataRelations.Open() == kLevelBenign;
    if (!data_opened_) return kLevelNotify;
    SetWindow(Runtime().OpenWindow(kReportModule, kProgressWindowName,
                                   WindowBindings().Bind(kProgressBar, percent_ref_.get())));
    if (Window() == 0) return kLevelNotify;
    OPENED = 1;
    step_.Init(kStepControls, kStepMode);
    if (process_.Init(view_, DataRelations, kProgressPercentText, DataFieldRef(kDatCompany), &step_,
                      &percent_) != kLevelBenign) {
      return kLevelNotify;
    }
    process_.ShowProgressIn(Runtime(), Window());
    process_.AddOrdering(&DataKeyDesc(kDatKeyCompany));
    AddButton(kProgressCancel, kResponseCancelled);
    ReportManager::Init(process_, /*preview=*/nullptr, report_);
    Runtime().SetText(Window(), kProgressUserText, "");
    DataRelations.SetQuickScan(true, 1);
    RegisterAlerts();
    return kLevelBenign;
  }

  Level Kill() override {
    if (const Level level = ReportManager::Kill(); level != kLevelBenign) return level;
    // The run ends quietly when the device refuses the pages; the user must hear of it.
    if (report_.aborted()) {
      Tell("The report could not be printed: " +
           (output_.target.empty() ? std::string("the printer") : output_.target) +
           " did not take the pages.");
    }
    if (data_opened_) {
      DataRelations.SetQuickScan(false, 1);
      (void)DataRelations.Close();
    }
    data_opened_ = false;
    AppErrors.MarkProcedure();
    return kLevelBenign;
  }

 private:
  void Tell(const std::string& text) {
    MessageBoxRequest box;
    box.caption = "Print";
    box.text = text;
    box.icon = MessageIcon::kExclamation;
    (void)Runtime().ShowMessageBox(box);
  }

  const ReportDefinition definition_;
  ReportObject report_;
  DataReportProcess process_;
  ViewDesc view_;
  StepString step_;
  std::uint8_t percent_ = 0;
  std::unique_ptr<ValueRef> percent_ref_;
  ReportDevice output_;
  bool data_opened_ = false;
};

}  // namespace

std::uint8_t PrintDatKeyCompany() { return RunWindowProcedure<ReportWindow>(); }

}  // namespace ordilan
