#include "app/main_window.h"

#include <memory>

#include "app/data_dictionary.h"
#include "app/globals.h"
#include "app/list_actions.h"
#include "app/list_find.h"
#include "app/list_sort.h"
#include "app/print_actions.h"
#include "app/procedure_window.h"
#include "app/report_procedure.h"
#include "app/transfer_actions.h"
#include "app/update_form.h"
#include "app/window_definitions.h"
#include "app/window_move.h"
#include "framework/browse/browse_manager.h"
#include "framework/window/toolbar_manager.h"
#include "runtime/decimal.h"
#include "runtime/queue.h"
#include "ui/masked_list_rows.h"
#include "ui/queue_rows.h"

namespace ordilan {
namespace {

constexpr const char* kProcedureName = "Newscreen";
constexpr std::size_t kViewPositionSize = 1024;
constexpr std::size_t kViewPositionField = 8;  // 1-based in the list queue
constexpr std::uint16_t kUpdateProcedure = 1;
// Shift+F10 shows the list's popup menu, as the right button does.
constexpr int kPopupKey = kShiftKey | (kF1Key + 9);
constexpr int kPopupKeySlot = 250;
// Enter in the list changes the highlighted record, as a double click does (without it, Enter
// moved the focus on to the Insert button).
constexpr int kListEnterSlot = 249;

// The list's columns: list queue field (1-based) and the record field it shows.
struct Column {
  std::size_t list_field;
  int record_field;
};
constexpr Column kColumns[] = {
    {1, kDatCompany},  {2, kDatRates},         {3, kDatUserId},
    {4, kDatPassword}, {5, kDatReceivedCheck}, {6, kDatRefUrl},
};
// The columns' headings, for the sort and query menus and forms.
constexpr const char* kColumnTitles[] = {"Company",  "Rates",          "Userid",
                                         "Password", "Check Received", "Ref URL"};

// The VIEW over `data`, projecting the fields in column order.
ViewDesc ListView() {
  ViewDesc view;
  view.label = "Newscreen:View";
  view.primary = &DataDeclaration();
  for (const Column& column : kColumns) {
    view.project.push_back({&DataDeclaration(), column.record_field});
  }
  return view;
}

// The list's columns in order, each sorted by the key on its field.
std::vector<ListSort::Column> SortColumns() {
  std::vector<ListSort::Column> columns;
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    const int field = kColumns[i].record_field;
    KeyDesc* key = nullptr;
    for (int number = kDatKeyCompany; number <= kDatKeyReceivedCheck; ++number) {
      KeyDesc& candidate = DataKeyDesc(number);
      if (candidate.components.size() == 1 && candidate.components.front() == field) {
        key = &candidate;
      }
    }
    columns.push_back({static_cast<int>(kColumns[i].list_field), key, kColumnTitles[i]});
  }
  return columns;
}

// What the find and the query look through: every column, in the list's order.
std::vector<ListFind::Column> FindColumns() {
  std::vector<ListFind::Column> columns;
  for (const Column& column : kColumns) {
    const FieldDesc* field = DataDeclaration().Field(column.record_field);
    if (field == nullptr) continue;
    columns.push_back({field->name, kColumnTitles[column.list_field - 1],
                       field->picture.empty() ? std::string() : field->picture.substr(1)});
  }
  return columns;
}

}  // namespace

RecordLayout ListQueueLayout() {
  RecordLayout layout;
  std::size_t offset = 0;
  auto add = [&](TypeCode type, std::size_t size, const char* name, const char* picture) {
    FieldDesc field;
    field.type = type;
    field.offset = offset;
    field.size = size;
    field.name = name;
    field.picture = picture;
    layout.fields.push_back(field);
    offset += size;
  };
  add(TypeCode::kString, 20, "DAT:COMPANY", "@s20");
  add(TypeCode::kString, 20, "DAT:RATES", "@s20");
  add(TypeCode::kString, 20, "DAT:USERID", "@s20");
  add(TypeCode::kString, 20, "DAT:PASSWORD", "@s20");
  add(TypeCode::kString, 20, "DAT:RECEIVEDCHECK", "@s20");
  add(TypeCode::kString, 50, "DAT:REFURL", "@s50");
  add(TypeCode::kByte, 1, "MARK", "");
  add(TypeCode::kString, kViewPositionSize, "VIEWPOSITION", "");
  layout.size = offset;
  return layout;
}

namespace {

std::int32_t Share(const char* fraction, int size) {
  return static_cast<std::int32_t>(
      Decimal::FromText(fraction).Multiply(Decimal::FromInt64(size)).ToInt64());
}

// The list's browse, whose popup menu a key shows as well as the right button.
class MainBrowse : public BrowseManager {
 public:
  using BrowseManager::ShowPopup;
};

class MainWindow : public ProcedureWindow {
 public:
  explicit MainWindow(WindowRuntime& runtime)
      : ProcedureWindow(runtime),
        list_queue_(ListQueueLayout()),
        view_(ListView()),
        print_(runtime, browse_, kMainPrint),
        actions_(runtime, browse_, shown_rows_, {.user_id = 3, .password = 4, .url = 6}),
        transfer_(runtime, browse_, [this] { PrintReport(); }),
        sort_(runtime, browse_, SortColumns()),
        find_(runtime, browse_, FindColumns()),
        move_(runtime) {}

  Level Init() override {
    if (const Level level = BeginInit(kProcedureName, toolbar_); level != kLevelBenign) {
      return level;
    }
    // The list has the keyboard when the window opens: control 1 is the skin, which hands the
    // focus on to the next control in order, Exit, where Enter would end the program.
    FIRSTFIELD = kMainList;
    AddButton(kMainExit, kResponseCancelled);
    (void)OpenData();
    (void)browse_.Init(kMainList, list_queue_, kViewPositionField, view_, DataRelations, *this);
    actions_.Prepare();
    find_.Prepare();
    // The day's backup, just before the first record written: not when a form opens and is
    // then cancelled. The copy leaves the record buffer alone.
    DataFile.SetBeforeWrite([this] { transfer_.BeforeWrite(); });
    actions_.SetRestorer([](const std::vector<std::uint8_t>& record) {
      DataDeclaration().record = record;
      return DataFile.Insert() == kLevelBenign;
    });
    SetWindow(Runtime().OpenWindow(kMainModule, kMainWindowName,
                                   WindowBindings().BindList(kMainList, &shown_rows_)));
    if (Window() == 0) return kLevelFatal;
    OPENED = 1;
    // Hidden until ShapeWindow has cut it to its outline.
    Runtime().SetWindowHidden(Window(), true);
    // One sort order without a key or step: rows come in the file's record order.
    browse_.AddOrdering(nullptr, nullptr);
    sort_.AddOrderings();
    for (const Column& column : kColumns) {
      browse_.RegisterColumn(column.list_field, DataDeclaration().FieldValue(column.record_field));
    }
    browse_.INSERTCONTROL = kMainInsert;
    browse_.CHANGECONTROL = kMainChange;
    browse_.DELETECONTROL = kMainDelete;
    browse_.ASKPROCEDURE = kUpdateProcedure;
    browse_target_.BROWSE = &browse_;
    toolbar_.RegisterTarget(browse_target_, kMainList);
    RegisterAlerts();
    print_.Install(Window());
    actions_.Install(Window());
    transfer_.Install(Window());
    sort_.Install(Window());
    find_.Install(Window());
    move_.Install(Window(), browse_.POPUP.get());
    Runtime().SetAlertKey(Window(), 0, kPopupKeySlot, kPopupKey);
    Runtime().SetAlertKey(Window(), kMainList, kListEnterSlot, kEnterKey);
    return kLevelBenign;
  }

  Level Kill() override {
    DataFile.SetBeforeWrite(nullptr);
    actions_.Close();
    const Level level = ProcedureWindow::Kill();
    find_.Close();
    return level;
  }

  Level OnEvent() override {
    const Event& event = CurrentEvent();
    // A keyboard move takes its keys before anything else does.
    if (move_.TakeEvent(event) || print_.TakeEvent(event) || actions_.TakeEvent(event) ||
        TakeTransferEvent(event) || sort_.TakeEvent(event) || find_.TakeEvent(event)) {
      return kLevelBenign;
    }
    if (event.code == kEventAlertKey && Runtime().KeyCode() == kPopupKey) {
      browse_.ShowPopup();
      return kLevelBenign;
    }
    // In an empty list the browse takes Enter as any other key there: it starts an insert.
    if (event.code == kEventAlertKey && event.control == kMainList &&
        Runtime().KeyCode() == kEnterKey && browse_.Rows() > 0) {
      (void)browse_.Ask(kRequestChange);
      return kLevelBenign;
    }
    return ProcedureWindow::OnEvent();
  }

  // ShapeWindow.
  void OnOpened() override {
    WindowRuntime& runtime = Runtime();
    runtime.SetPixelUnits(Window(), true);
    runtime.SetSurfaceMouseEvents(Window(), kSurfaceLeftDown);
    // The outline is the frame's, caption included: its top tenth is the caption's tab.
    const Place frame = runtime.FramePlace(Window());
    runtime.SetWindowShape(Window(), MainWindowOutline(frame.width, frame.height));
    runtime.SetTitle(Window(), kMainWindowTitle);
    runtime.SetPixelUnits(Window(), false);
    WindowManager::OnOpened();
    runtime.SetWindowHidden(Window(), false);
  }

  Level OnWindowEvent() override {
    const Level level = WindowManager::OnWindowEvent();
    if (CurrentEvent().code == kSurfaceLeftDown) Runtime().StartWindowDrag(Window());
    return level;
  }

  Level OnAccepted() override {
    const Level level = WindowManager::OnAccepted();
    // "&Insert" (12) is left to the browse list, which asks CallProcedure on this thread.
    if (CurrentEvent().control == kMainPrint) PrintReport();
    return level;
  }

  bool TakeTransferEvent(const Event& event) {
    if (!transfer_.TakeEvent(event)) return false;
    actions_.EnableProtectionItems();  // a restore may have brought another protection back
    return true;
  }

  void PrintReport() {
    SyncBrowses();
    (void)PrintDatKeyCompany();
    RefreshAll(false);
  }

  std::uint8_t CallProcedure(std::uint16_t, std::uint8_t request) override {
    // The browse list has read the record to delete into the buffer: kept for Undo delete.
    std::vector<std::uint8_t> before = DataDeclaration().record;
    CallRequest = request;
    (void)UpdateData();
    if (request == kRequestDelete && CallResponse == kResponseCompleted) {
      actions_.RememberDeleted(std::move(before));
    }
    return CallResponse;
  }

 private:
  Queue list_queue_;
  QueueRows queue_rows_{&list_queue_};
  MaskedListRows shown_rows_{queue_rows_};  // what the list shows: passwords masked
  ViewDesc view_;
  MainBrowse browse_;
  ToolbarManager toolbar_;
  BrowseToolbarTarget browse_target_;
  PrintActions print_;
  ListActions actions_;
  TransferActions transfer_;
  ListSort sort_;
  ListFind find_;
  KeyboardMove move_;
};

}  // namespace

std::vector<Point> MainWindowOutline(int width, int height) {
  return {{0, 0},
          {Share("0.08", width), 0},
          {Share("0.09", width), Share("0.1", height)},
          {width, Share("0.1", height)},
          {width, height},
          {Share("0.02", width), height},
          {Share("0.01", width), Share("0.9", height)},
          {0, Share("0.9", height)}};
}

std::uint8_t Newscreen() { return RunWindowProcedure<MainWindow>(); }

}  // namespace ordilan
