#pragma once
// A small update form run by a window manager: entries for PAR:ID (6) and PAR:NAME (8), OK (17)
// and Cancel (18), over the parent test file on the keyed in-memory driver, with a ditto history
// that outlives each call as the application's does.
#include <gtest/gtest.h>

#include <functional>

#include "framework/data/testing_manager_fixture.h"
#include "framework/window/window_manager.h"
#include "runtime/value_ref.h"
#include "storage/statements.h"

namespace ordilan::testing {

inline constexpr int kIdEntry = 6;
inline constexpr int kNameEntry = 8;
inline constexpr int kOkButton = 17;
inline constexpr int kCancelButton = 18;

inline WindowDefinition FormDefinition() {
  WindowDefinition window;
  window.module = "test$form";
  window.name = "P1$FORM";
  window.title = "Update";
  window.place = {0, 0, 200, 100};
  window.controls = {
      {.number = 5, .type = ControlType::kPrompt, .text = "&Id:", .place = {4, 4}},
      {.number = kIdEntry, .type = ControlType::kEntry, .place = {40, 4, 40, 10}, .picture = "@n5"},
      {.number = 7, .type = ControlType::kPrompt, .text = "&Name:", .place = {4, 20}},
      {.number = kNameEntry,
       .type = ControlType::kEntry,
       .place = {40, 20, 60, 10},
       .picture = "@s10"},
      {.number = kOkButton, .type = ControlType::kButton, .text = "OK", .place = {120, 4, 30, 14}},
      {.number = kCancelButton,
       .type = ControlType::kButton,
       .text = "Cancel",
       .place = {120, 20, 30, 14}},
  };
  return window;
}

// A toolbar that only records that it was there (the form's change path asks whether one is).
class RecordingToolbar : public WindowToolbar {
 public:
  void Attach(WindowManager&) override { ++attached; }
  void HandleButton(int control, std::int32_t&) override { buttons.push_back(control); }
  void ChooseTarget(int id) override { chosen.push_back(id); }
  void RegisterFormTarget(WindowFormTarget&, int id) override { registered.push_back(id); }
  void Kill() override { ++killed; }
  int attached = 0;
  int killed = 0;
  std::vector<int> buttons;
  std::vector<int> chosen;
  std::vector<int> registered;
};

// The update form procedure.
class FormProcedure : public WindowManager {
 public:
  FormProcedure(ScriptedRuntime& runtime, ErrorManager& errors, RelationManager& relations,
                FileDesc& file, std::vector<std::uint8_t>& history, std::int32_t& toolbar_request,
                std::uint8_t request, WindowToolbar* toolbar = nullptr)
      : WindowManager(runtime),
        runtime_(runtime),
        errors_(errors),
        relations_(relations),
        file_(file),
        history_(history),
        toolbar_request_(toolbar_request),
        request_(request),
        toolbar_(toolbar),
        id_(MakeValueRef(TypeCode::kLong, file.record.data(), 4)),
        name_(MakeValueRef(TypeCode::kString, file.record.data() + 4, 10)) {}

  // Set before Run to change the defaults Init gives.
  std::function<void(WindowManager&)> configure;
  // Runs on the user event 1024.
  std::function<void()> on_user_event;
  bool window_opened = false;

  Level Init() override {
    REQUEST = request_;
    if (const Level level = WindowManager::Init(); level != kLevelBenign) return level;
    FIRSTFIELD = kIdEntry;
    VCRREQUEST = &toolbar_request_;
    ERRORS = &errors_;
    if (toolbar_ != nullptr) AddToolbar(*toolbar_);
    HISTORYKEY = kCtrlQuote;
    SetHistoryRecord(file_.record, history_, file_.layout);
    AddDittoField(kIdEntry, 1);
    AddDittoField(kNameEntry, 2);
    AddButton(kCancelButton, kResponseCancelled);
    if (relations_.Open() != kLevelBenign) return kLevelFatal;
    file_opened_ = true;
    PRIMARY = &relations_;
    OKCONTROL = kOkButton;
    if (configure) configure(*this);
    if (PrepareRequest() != kLevelBenign) return kLevelNotify;
    SetWindow(runtime_.OpenWindow(
        "test$form", "P1$FORM",
        WindowBindings().Bind(kIdEntry, id_.get()).Bind(kNameEntry, name_.get())));
    window_opened = Window() != 0;
    OPENED = 1;
    RegisterAlerts();
    return kLevelBenign;
  }

  Level OnWindowEvent() override {
    if (CurrentEvent().code == kEventUser && on_user_event) on_user_event();
    return WindowManager::OnWindowEvent();
  }

  Level Kill() override {
    const Level level = WindowManager::Kill();
    if (level != kLevelBenign) return level;
    if (file_opened_) relations_.Close();
    runtime_.CloseWindow(Window());
    return level;
  }

 private:
  ScriptedRuntime& runtime_;
  ErrorManager& errors_;
  RelationManager& relations_;
  FileDesc& file_;
  std::vector<std::uint8_t>& history_;
  std::int32_t& toolbar_request_;
  std::uint8_t request_;
  WindowToolbar* toolbar_;
  std::unique_ptr<ValueRef> id_;
  std::unique_ptr<ValueRef> name_;
  bool file_opened_ = false;
};

class FormTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    ProgramDefinitions().Add(FormDefinition());
    relations_.Init(parent_, false);
    history_.assign(parent_file_.record.size(), 0);
  }
  void TearDown() override {
    for (; held_open_ > 0; --held_open_) relations_.Close();
    relations_.Kill();
    ManagerTest::TearDown();
  }

  // Stores a parent record outside any form.
  void StoreParent(std::int32_t id, std::string_view name) {
    ASSERT_EQ(relations_.Open(), kLevelBenign);
    AddParent(id, name);
    relations_.Close();
  }

  // Reads parent `id` into the buffer, as the caller's browse list would before a change; the
  // file stays open, as the caller's window holds it, until the test ends.
  void FetchParent(std::int32_t id) {
    ASSERT_EQ(relations_.Open(), kLevelBenign);
    ++held_open_;
    SetLongField(parent_file_, 1, id);
    ASSERT_EQ(parent_.Fetch(parent_file_.keys[0]), kLevelBenign);
  }

  // Every stored parent as "id name", in id order.
  std::vector<std::string> StoredParents() {
    std::vector<std::string> rows;
    EXPECT_EQ(relations_.Open(), kLevelBenign);
    std::vector<std::uint8_t> keep = parent_file_.record;
    SetToStart(parent_file_.keys[0]);
    while (parent_.Next() == kLevelBenign) {
      rows.push_back(std::to_string(GetLongField(parent_file_, 1)) + " " +
                     GetTextField(parent_file_, 2));
    }
    parent_file_.record = keep;
    relations_.Close();
    return rows;
  }

  // Runs the form for `request` with what the runtime has queued; its response.
  std::uint8_t RunForm(std::uint8_t request, WindowToolbar* toolbar = nullptr,
                       std::function<void(WindowManager&)> configure = {}) {
    FormProcedure form(runtime_, errors_, relations_, parent_file_, history_, toolbar_request_,
                       request, toolbar);
    form.configure = std::move(configure);
    form.on_user_event = on_user_event_;
    const std::uint16_t opened_before = parent_.ThreadInfo().OPENED;
    const std::uint8_t response = form.Run();
    form_opened_ = form.window_opened;
    EXPECT_EQ(form.Kill(), kLevelNotify) << "a second Kill does nothing";
    EXPECT_EQ(parent_.ThreadInfo().OPENED, opened_before) << "the form left the file open";
    return response;
  }

  RelationManager relations_;
  std::vector<std::uint8_t> history_;
  bool form_opened_ = false;
  int held_open_ = 0;
  std::function<void()> on_user_event_;
  std::int32_t toolbar_request_ = 0;
};

}  // namespace ordilan::testing
