#include "app/update_form.h"

#include <memory>
#include <string>

#include "app/data_dictionary.h"
#include "app/data_fields.h"
#include "app/globals.h"
#include "app/preferences.h"
#include "app/procedure_window.h"
#include "app/window_definitions.h"
#include "framework/window/toolbar_manager.h"
#include "framework/window/window_resizer.h"
#include "ui/key_codes.h"

namespace ordilan {
namespace {

constexpr const char* kProcedureName = "Updatedata";
constexpr std::size_t kTitleLength = 40;  // the procedure's title variable holds 40 characters
constexpr std::uint8_t kResizeStrategy = 2;
// Shows or masks the password where the focus is, without moving it (a window-wide alert key).
constexpr int kRevealPasswordKey = kCtrlKey | 'H';
constexpr int kRevealPasswordSlot = 1;

// The history record is cleared once per process, on the form's first call.
bool history_cleared = false;

// Entry control -> record field, as the ditto history pairs them.
struct EntryField {
  int control;
  int field;
};
constexpr EntryField kEntryFields[] = {
    {kFormCompanyEntry, kDatCompany},
    {kFormRatesEntry, kDatRates},
    {kFormUserIdEntry, kDatUserId},
    {kFormPasswordEntry, kDatPassword},
    {kFormReceivedCheckEntry, kDatReceivedCheck},
    {kFormRefUrlEntry, kDatRefUrl},
};

class UpdateFormWindow : public ProcedureWindow {
 public:
  using ProcedureWindow::ProcedureWindow;

  Level Init() override {
    if (const Level level = BeginInit(kProcedureName, toolbar_); level != kLevelBenign) {
      return level;
    }
    AddSavedFile(DataFile);
    HISTORYKEY = kFormHistoryKey;
    SetHistoryRecord(DataDeclaration().record, DataHistoryRecord(), DataRecordLayout());
    for (const EntryField& pair : kEntryFields) AddDittoField(pair.control, pair.field);
    AddButton(kFormCancel, kResponseCancelled);
    // The relation manager has shown why the file cannot be opened; without it there is nothing
    // to edit.
    if (!OpenData()) return kLevelNotify;
    PRIMARY = &DataRelations;
    OKCONTROL = kFormOk;
    if (PrepareRequest() != kLevelBenign) return kLevelNotify;
    WindowBindings bindings;
    for (const EntryField& pair : kEntryFields)
      bindings.Bind(pair.control, DataFieldRef(pair.field));
    SetWindow(Runtime().OpenWindow(kFormModule, kFormWindowName, bindings));
    if (Window() == 0) return kLevelNotify;
    OPENED = 1;
    resizer_ = std::make_unique<WindowResizer>(Runtime(), Window());
    resizer_->Init(kResizeStrategy, /*set_min_size=*/true, /*set_max_size=*/false);
    resizer_->AUTOTRANSPARENT = 1;
    resizer_->DefaultParents();
    AddResizer(*resizer_);
    AddToolbarTarget(form_target_);
    RegisterAlerts();
    Runtime().SetAlertKey(Window(), 0, kRevealPasswordSlot, kRevealPasswordKey);
    password_shown_ = ShowPasswordsSetting();
    Runtime().SetPasswordShown(Window(), kFormPasswordEntry, password_shown_);
    return kLevelBenign;
  }

  Level OnEvent() override {
    const Event& event = CurrentEvent();
    // The key and the button beside the entry; neither moves the focus nor stores the typing.
    if ((event.code == kEventAlertKey && Runtime().KeyCode() == kRevealPasswordKey) ||
        (event.code == kEventAccepted && event.control == kFormRevealPassword)) {
      password_shown_ = !password_shown_;
      Runtime().SetPasswordShown(Window(), kFormPasswordEntry, password_shown_);
      return kLevelBenign;
    }
    return ProcedureWindow::OnEvent();
  }

  void EventLoop() override {
    if (REQUEST == kRequestInsert) {
      title_ = kInsertTitle;
    } else if (REQUEST == kRequestChange) {
      title_ = kChangeTitle;
    }
    if (!title_.empty()) Runtime().SetTitle(Window(), title_.substr(0, kTitleLength));
    WindowManager::EventLoop();
  }

 private:
  ToolbarManager toolbar_;
  FormToolbarTarget form_target_;
  std::unique_ptr<WindowResizer> resizer_;
  std::string title_;
  bool password_shown_ = false;
};

}  // namespace

std::uint8_t UpdateData() {
  if (!history_cleared) {
    ClearRecord(DataRecordLayout(), DataHistoryRecord());
    history_cleared = true;
  }
  return RunWindowProcedure<UpdateFormWindow>();
}

}  // namespace ordilan
