// The WindowRuntime contract: one definition with one set of bindings, opened in the runtime
// under test, must show the same rows, texts, titles and states and deliver the same events for
// the same actions, whichever runtime it is.
#include "ui/testing_runtime_contract.h"

#include "runtime/queue.h"
#include "runtime/testing_temp_dir.h"
#include "runtime/value_ref.h"
#include "ui/menu_text.h"
#include "ui/text_table_rows.h"

namespace ordilan {
namespace {

constexpr int kHeading = 1;
constexpr int kCompanies = 2;  // bound to a queue
constexpr int kNotes = 3;      // bound to other rows
constexpr int kName = 4;       // bound by the caller over the definition's own variable
constexpr int kCount = 5;      // bound by the definition only
constexpr int kSecret = 6;
constexpr int kOk = 7;
constexpr int kCancel = 8;
constexpr int kLater = 9;
constexpr int kFilter = 10;  // an immediate entry
constexpr int kPrint = 11;   // a button with an icon and no text
constexpr const char* kPrintIcon = "contract-print.png";
constexpr int kPeek = 12;  // pressed without taking the focus

using Rows = std::vector<std::vector<std::string>>;

// Opens one fixed window in whichever runtime the factory builds. The companies list is bound to a
// Queue, the notes list to text rows, and the name entry to a caller variable that replaces the
// definition's own. The count entry is bound only through the definition's `use`, and the filter
// entry is immediate. Each test drives the window through the driver and reads back through the
// WindowRuntime interface. When the fixture is destroyed, it requires that the driver reported no
// problems.
class ContractWindow {
 public:
  // The queue has a 20-byte string at offset 0 and a 4-byte long at offset 20, in a 24-byte
  // record. driver_ is initialized last, matching its declaration. Rows and values are filled
  // before Open, so the window's first display already reads them, and the opening events are
  // collected into opening_.
  explicit ContractWindow(RuntimeFactory factory)
      : companies_(RecordLayout{{{TypeCode::kString, 0, 20, "COMPANY", "@s20"},
                                 {TypeCode::kLong, 20, 4, "PAID", "@n5"}},
                                24}),
        name_(MakeValueRef(TypeCode::kString, name_bytes_, sizeof name_bytes_)),
        defined_name_(
            MakeValueRef(TypeCode::kString, defined_name_bytes_, sizeof defined_name_bytes_)),
        count_(MakeValueRef(TypeCode::kLong, &count_number_, sizeof count_number_)),
        filter_(MakeValueRef(TypeCode::kString, filter_bytes_, sizeof filter_bytes_)),
        driver_(factory()) {
    AddCompany("Acme", 15);
    AddCompany("Bright", 7);
    // The name has a byte above 127, so each runtime must show it exactly as stored.
    AddCompany("Caf\xe9", 120);
    notes_.AddRow({"first"});
    notes_.AddRow({"second"});
    name_->SetText("Acme");
    // The caller's binding for kName takes the place of this variable. Tests expect its text never
    // to be shown or changed.
    defined_name_->SetText("never shown");
    count_->SetLong(42);
    // The string variable holds 20 spaces after this, which the immediate-entry test compares
    // against.
    filter_->SetText("");
    window_ = driver_->Open(Definition(),
                            WindowBindings()
                                .BindList(kCompanies, &companies_)
                                .BindList(kNotes, &notes_)
                                .Bind(kName, name_.get())
                                .Bind(kFilter, filter_.get()),
                            &opening_);
  }
  // Runs in every test, so any problem the runtime under test logs fails that test.
  ~ContractWindow() { EXPECT_EQ(driver_->Problems(), std::vector<std::string>()); }

  WindowDefinition Definition() {
    WindowDefinition window;
    window.module = "contract";
    window.name = "WINDOW";
    window.title = "Contract";
    window.place = {0, 0, 220, 170};
    // The list order sets the focus order and the order Controls returns. The hidden text and the
    // no-focus Peek sit between the count and OK, so Tab from the count lands on OK.
    window.controls = {
        {.number = kHeading,
         .type = ControlType::kText,
         .text = "Companies",
         .place = {4, 2, 80, 10}},
        {.number = kCompanies,
         .type = ControlType::kList,
         .place = {4, 14, 160, 60},
         .list_format = "80L~Company~@s20@40R~Paid~"},
        {.number = kNotes,
         .type = ControlType::kList,
         .place = {4, 78, 160, 30},
         .list_format = "100L~Note~"},
        {.number = kName,
         .type = ControlType::kEntry,
         .place = {4, 112, 80, 10},
         .picture = "@s20",
         .use = defined_name_.get()},
        {.number = kCount,
         .type = ControlType::kEntry,
         .place = {90, 112, 30, 10},
         .picture = "@n3",
         .use = count_.get()},
        {.number = kSecret,
         .type = ControlType::kText,
         .text = "Secret",
         .place = {130, 112, 40, 10},
         .flags = kControlHidden},
        {.number = kPeek,
         .type = ControlType::kButton,
         .text = "Peek",
         .place = {176, 112, 30, 10},
         .flags = kControlNoFocus},
        {.number = kOk,
         .type = ControlType::kButton,
         .text = "OK",
         .place = {4, 140, 40, 14},
         .flags = kControlDefault},
        {.number = kCancel,
         .type = ControlType::kButton,
         .text = "Cancel",
         .place = {50, 140, 40, 14},
         .flags = kControlStandardCancel},
        {.number = kLater,
         .type = ControlType::kButton,
         .text = "Later",
         .place = {96, 140, 40, 14},
         .flags = kControlDisabled},
        {.number = kFilter,
         .type = ControlType::kEntry,
         .place = {4, 125, 80, 10},
         .picture = "@s20",
         .flags = kControlImmediate},
        {.number = kPrint,
         .type = ControlType::kButton,
         .place = {140, 140, 11, 13},
         .tip = "Print (Ctrl+P)",
         .icon = kPrintIcon},
    };
    return window;
  }

  // Appends one record from the buffer. Because the list is bound to this queue, a later Display
  // shows the new row.
  void AddCompany(const char* name, int paid) {
    companies_.ClearBuffer();
    companies_.BufferField(0)->SetText(name);
    companies_.BufferField(1)->SetLong(paid);
    companies_.Append();
  }

  RuntimeUnderTest& driver() { return *driver_; }
  WindowRuntime& rt() { return driver_->Runtime(); }
  WindowId id() const { return window_; }
  std::vector<Event> Drain() { return driver_->Drain(window_); }

  Queue companies_;
  TextTableRows notes_{{20}, {"@s20"}};
  char name_bytes_[20] = {};
  char defined_name_bytes_[20] = {};
  std::int32_t count_number_ = 0;
  char filter_bytes_[20] = {};
  std::unique_ptr<ValueRef> name_;
  std::unique_ptr<ValueRef> defined_name_;
  std::unique_ptr<ValueRef> count_;
  std::unique_ptr<ValueRef> filter_;
  // Last: the runtime goes first, before the rows and variables its windows read.
  std::unique_ptr<RuntimeUnderTest> driver_;
  // Filled by Open and read only by the opening test.
  std::vector<Event> opening_;
  WindowId window_ = 0;
};

// Only the first three events are checked, so a runtime may send more after them.
TEST_P(WindowRuntimeContract, OpeningDeliversOpenGainFocusAndSizedFirst) {
  ContractWindow w(GetParam());
  ASSERT_NE(w.id(), 0);
  ASSERT_GE(w.opening_.size(), 3u);
  EXPECT_EQ(std::vector<Event>(w.opening_.begin(), w.opening_.begin() + 3),
            (std::vector<Event>{{kEventOpenWindow, 0}, {kEventGainFocus, 0}, {kEventSized, 0}}));
}

// Both binding forms show the same rows. The long is shown through "@n5" without padding. A
// selected row reads back as its columns joined with " | ".
TEST_P(WindowRuntimeContract, ListsShowTheirRowsWhateverFormTheirBindingTook) {
  ContractWindow w(GetParam());
  EXPECT_EQ(w.driver().ShownRows(w.id(), kCompanies),
            (Rows{{"Acme", "15"}, {"Bright", "7"}, {"Caf\xe9", "120"}}));
  EXPECT_EQ(w.driver().ShownRows(w.id(), kNotes), (Rows{{"first"}, {"second"}}));
  w.rt().SetListSelection(w.id(), kCompanies, 2);
  EXPECT_EQ(w.rt().ListSelection(w.id(), kCompanies), 2);
  EXPECT_EQ(w.rt().ShownText(w.id(), kCompanies), "Bright | 7");
}

// Display reads the queue again: the added row appears, and after Free the list is empty. A
// Display naming control 0 reaches the list as well.
TEST_P(WindowRuntimeContract, ListsReadTheirQueueAgainOnDisplay) {
  ContractWindow w(GetParam());
  w.AddCompany("Dune", 3);
  w.rt().Display(w.id(), kCompanies);
  EXPECT_EQ(w.driver().ShownRows(w.id(), kCompanies),
            (Rows{{"Acme", "15"}, {"Bright", "7"}, {"Caf\xe9", "120"}, {"Dune", "3"}}));
  w.companies_.Free();
  w.rt().Display(w.id(), 0);
  EXPECT_EQ(w.driver().ShownRows(w.id(), kCompanies), Rows{});
}

// The name entry shows the caller's "Acme", not the definition's text. The count entry shows the
// definition's variable, and after a change and a Display it shows the new value.
TEST_P(WindowRuntimeContract, EntriesShowTheVariableTheCallerBoundElseTheDefinitions) {
  ContractWindow w(GetParam());
  EXPECT_EQ(w.rt().ShownText(w.id(), kName), "Acme");
  EXPECT_EQ(w.rt().ShownText(w.id(), kCount), "42");
  w.count_->SetLong(7);
  w.rt().Display(w.id(), kCount);
  EXPECT_EQ(w.rt().ShownText(w.id(), kCount), "7");
}

TEST_P(WindowRuntimeContract, TextsTitlesAndStatesReadBackAsSet) {
  ContractWindow w(GetParam());
  WindowRuntime& rt = w.rt();
  const WindowId id = w.id();
  EXPECT_EQ(rt.Controls(id), (std::vector<int>{kHeading, kCompanies, kNotes, kName, kCount, kSecret,
                                               kPeek, kOk, kCancel, kLater, kFilter, kPrint}));
  EXPECT_EQ(rt.Title(id), "Contract");
  EXPECT_EQ(rt.Text(id, kHeading), "Companies");
  EXPECT_TRUE(rt.IsHidden(id, kSecret));
  EXPECT_FALSE(rt.IsVisible(id, kSecret));
  EXPECT_TRUE(rt.IsVisible(id, kHeading));
  EXPECT_FALSE(rt.IsEnabled(id, kLater));
  EXPECT_TRUE(rt.IsEnabled(id, kOk));

  rt.SetTitle(id, "Caf\xe9s");
  rt.SetText(id, kHeading, "Paid \xe9l\xe8ves");
  rt.SetHidden(id, kSecret, false);
  rt.SetHidden(id, kHeading, true);
  rt.SetEnabled(id, kLater, true);
  rt.SetEnabled(id, kOk, false);
  EXPECT_EQ(rt.Title(id), "Caf\xe9s");
  EXPECT_EQ(rt.Text(id, kHeading), "Paid \xe9l\xe8ves");
  EXPECT_FALSE(rt.IsHidden(id, kSecret));
  EXPECT_TRUE(rt.IsVisible(id, kSecret));
  EXPECT_TRUE(rt.IsHidden(id, kHeading));
  EXPECT_FALSE(rt.IsVisible(id, kHeading));
  EXPECT_TRUE(rt.IsEnabled(id, kLater));
  EXPECT_FALSE(rt.IsEnabled(id, kOk));
  // Calls naming a control the window does not have answer the empty value.
  EXPECT_EQ(rt.Text(id, 99), "");
  EXPECT_FALSE(rt.IsEnabled(id, 99));
}

// The icon file does not exist, so the button keeps its icon name and empty text, and a press
// still selects and accepts it.
TEST_P(WindowRuntimeContract, AButtonsIconIsTheDefinitionsAndTheButtonWorksAsAnyOther) {
  ContractWindow w(GetParam());
  WindowRuntime& rt = w.rt();
  struct Case {
    int control;
    std::string icon;
    std::string text;
  };
  const Case cases[] = {
      {kPrint, kPrintIcon, ""},  // the picture cannot be read: the button shows without it
      {kOk, "", "OK"},
      {kName, "", ""},  // only buttons and images have pictures
  };
  for (const Case& each : cases) {
    EXPECT_EQ(rt.Icon(w.id(), each.control), each.icon) << each.control;
    EXPECT_EQ(rt.Text(w.id(), each.control), each.text) << each.control;
  }
  EXPECT_TRUE(rt.IsVisible(w.id(), kPrint));
  EXPECT_EQ(rt.Tip(w.id(), kPrint), "Print (Ctrl+P)");
  w.driver().Press(w.id(), kPrint);
  EXPECT_EQ(w.Drain(), (std::vector<Event>{{kEventSelected, kPrint}, {kEventAccepted, kPrint}}));
}

// WindowPlace is the 220x170 client area. A shape covering the whole frame, set in pixels, leaves
// the frame height unchanged. Back in units, the frame is the client width and the client height
// plus the caption, while the client and control places stay as defined.
TEST_P(WindowRuntimeContract, AShapedWindowKeepsItsClientAndCutsItsFrameWithTheCaption) {
  ContractWindow w(GetParam());
  WindowRuntime& rt = w.rt();
  const WindowId id = w.id();
  const Place client = rt.WindowPlace(id);
  EXPECT_EQ(client.width, 220);
  EXPECT_EQ(client.height, 170);
  rt.SetPixelUnits(id, true);
  const Place frame = rt.FramePlace(id);
  rt.SetWindowShape(id, {{0, 0}, {frame.width, 0}, {frame.width, frame.height}, {0, frame.height}});
  EXPECT_EQ(rt.FramePlace(id).height, frame.height);
  rt.SetPixelUnits(id, false);
  const Place shaped = rt.FramePlace(id);
  EXPECT_EQ(shaped.width, 220);
  EXPECT_EQ(shaped.height, 170 + kCaptionHeight);
  EXPECT_EQ(rt.WindowPlace(id).height, 170) << "the caption is the frame's, not the client's";
  EXPECT_EQ(rt.PlaceOf(id, kOk), (Place{4, 140, 40, 14}));
}

TEST_P(WindowRuntimeContract, SelectingAControlThatTakesNoFocusSelectsTheNextThatDoes) {
  ContractWindow w(GetParam());
  WindowRuntime& rt = w.rt();
  const struct {
    int selected;
    int focused;
  } kCases[] = {{kHeading, kCompanies}, {kSecret, kOk}, {kPeek, kOk}, {kName, kName}};
  for (const auto& each : kCases) {
    rt.SelectControl(w.id(), each.selected);
    w.Drain();
    EXPECT_EQ(rt.FocusedControl(w.id()), each.focused) << "selected " << each.selected;
  }
}

// A press gives the button the focus as well as accepting it.
TEST_P(WindowRuntimeContract, PressingAButtonSelectsAndAcceptsIt) {
  ContractWindow w(GetParam());
  w.driver().Press(w.id(), kCancel);
  EXPECT_EQ(w.Drain(), (std::vector<Event>{{kEventSelected, kCancel}, {kEventAccepted, kCancel}}));
  EXPECT_EQ(w.rt().FocusedControl(w.id()), kCancel);
}

TEST_P(WindowRuntimeContract, ANoFocusButtonLeavesTheFocusAndTheTypedTextWhereTheyWere) {
  ContractWindow w(GetParam());
  w.driver().TypeInto(w.id(), kName, "Bri");
  w.driver().Press(w.id(), kPeek);
  // The Selected event comes from typing into the name, not from the button. Peek is accepted
  // without taking the focus, so the typed "Bri" stays unstored.
  EXPECT_EQ(w.Drain(), (std::vector<Event>{{kEventSelected, kName}, {kEventAccepted, kPeek}}));
  EXPECT_EQ(w.rt().FocusedControl(w.id()), kName);
  EXPECT_EQ(w.rt().ShownText(w.id(), kName), "Bri");
  EXPECT_EQ(w.name_->GetText().substr(0, 4), "Acme") << "nothing stored yet";
  // The typing goes on where it was; Tab stores it and passes the button by.
  w.driver().TypeInto(w.id(), kCount, "5");
  w.driver().Key(w.id(), kTabKey);
  // Typing into the count leaves the name, which stores "Bri" and selects the count. Tab then
  // accepts the count and skips the hidden text and Peek to reach OK.
  EXPECT_EQ(w.Drain(), (std::vector<Event>{{kEventAccepted, kName},
                                           {kEventSelected, kCount},
                                           {kEventAccepted, kCount},
                                           {kEventSelected, kOk}}));
  EXPECT_EQ(w.name_->GetText().substr(0, 3), "Bri");
}

TEST_P(WindowRuntimeContract, TabStoresTheTypedTextAndMovesOn) {
  ContractWindow w(GetParam());
  w.driver().TypeInto(w.id(), kName, "Bright");
  w.driver().Key(w.id(), kTabKey);
  EXPECT_EQ(w.Drain(),
            (std::vector<Event>{
                {kEventSelected, kName}, {kEventAccepted, kName}, {kEventSelected, kCount}}));
  // The text goes to the caller's variable, and the definition's variable keeps its own text.
  EXPECT_EQ(w.name_->GetText().substr(0, 6), "Bright");
  EXPECT_EQ(w.defined_name_->GetText().substr(0, 11), "never shown");
  EXPECT_EQ(w.rt().FocusedControl(w.id()), kCount);
}

TEST_P(WindowRuntimeContract, CtrlAInAnEntrySelectsItsTextSoTypingReplacesIt) {
  ContractWindow w(GetParam());
  w.driver().TypeInto(w.id(), kName, "Bri");
  w.driver().Key(w.id(), kCtrlKey | kAKey);
  w.driver().TypeInto(w.id(), kName, "Zed");
  w.driver().Key(w.id(), kTabKey);
  (void)w.Drain();
  // "Zed" replaces "Bri" instead of being added to it, and the stored text is space-padded.
  EXPECT_EQ(w.name_->GetText().substr(0, 4), "Zed ");
}

TEST_P(WindowRuntimeContract, EnterAcceptsTheEntryThenPressesTheDefaultButton) {
  ContractWindow w(GetParam());
  w.driver().TypeInto(w.id(), kCount, "9");
  w.driver().Key(w.id(), kEnterKey);
  EXPECT_EQ(w.Drain(),
            (std::vector<Event>{
                {kEventSelected, kCount}, {kEventAccepted, kCount}, {kEventAccepted, kOk}}));
  EXPECT_EQ(w.count_->GetLong(), 9);  // the focus selects the whole text: typing replaces it
  EXPECT_EQ(w.rt().FocusedControl(w.id()), kCount);
}

TEST_P(WindowRuntimeContract, EnterOnAFocusedButtonPressesThatButton) {
  ContractWindow w(GetParam());
  w.driver().Press(w.id(), kCancel);
  w.driver().Key(w.id(), kEnterKey);
  // With a button focused, Enter presses that button a second time rather than the default OK.
  EXPECT_EQ(w.Drain(),
            (std::vector<Event>{
                {kEventSelected, kCancel}, {kEventAccepted, kCancel}, {kEventAccepted, kCancel}}));
}

TEST_P(WindowRuntimeContract, EscStoresTheTypedTextThenPressesTheCancelButton) {
  ContractWindow w(GetParam());
  w.driver().TypeInto(w.id(), kName, "x");
  w.driver().Key(w.id(), kEscKey);
  // Esc first accepts the typed name, then presses Cancel without moving the focus to it.
  EXPECT_EQ(w.Drain(), (std::vector<Event>{
                           {kEventSelected, kName}, {kEventAccepted, kName}, {kEventAccepted, kCancel}}));
  // Stored as a click on Cancel would store it: the window can tell it was edited.
  EXPECT_EQ(w.name_->GetText().substr(0, 2), "x ");
}

TEST_P(WindowRuntimeContract, ClickingARowOfAQueueListSelectsIt) {
  ContractWindow w(GetParam());
  w.driver().ClickRow(w.id(), kCompanies, 3);
  const std::vector<Event> events = w.Drain();
  // Only the last event is pinned down, so a runtime may send others before the new selection.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (Event{kEventNewSelection, kCompanies}));
  EXPECT_EQ(w.rt().ListSelection(w.id(), kCompanies), 3);
  EXPECT_EQ(w.rt().ShownText(w.id(), kCompanies), "Caf\xe9 | 120");
}

// A heading click reports the column and changes neither the rows nor the sort mark. A mark set by
// the caller shows only for columns 1 and 2 of this two-column list. Column 3 or 0 clears it
// rather than keeping the previous mark, and a later heading click leaves the caller's mark in
// place.
TEST_P(WindowRuntimeContract, AHeadingClickIsReportedAndOnlyTheCallerMovesTheSortMark) {
  ContractWindow w(GetParam());
  const Rows before = w.driver().ShownRows(w.id(), kCompanies);
  w.driver().ClickHeading(w.id(), kCompanies, 2);
  const std::vector<Event> events = w.Drain();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (Event{kEventHeadingPressed, kCompanies}));
  EXPECT_EQ(w.rt().ListHeadingColumn(w.id(), kCompanies), 2);
  EXPECT_EQ(w.rt().ListSortMarkOf(w.id(), kCompanies), ListSortMark{});
  EXPECT_EQ(w.driver().ShownRows(w.id(), kCompanies), before);

  struct Case {
    ListSortMark set;
    ListSortMark shown;
  };
  const Case cases[] = {
      {{2, true}, {2, true}},
      {{1, false}, {1, false}},
      {{3, false}, {}},  // the list has two columns
      {{0, true}, {}},
  };
  for (const Case& c : cases) {
    w.rt().SetListSortMark(w.id(), kCompanies, c.set);
    EXPECT_EQ(w.rt().ListSortMarkOf(w.id(), kCompanies), c.shown) << c.set.column;
  }
  w.rt().SetListSortMark(w.id(), kCompanies, {1, true});
  w.driver().ClickHeading(w.id(), kCompanies, 1);
  EXPECT_EQ(w.Drain().back(), (Event{kEventHeadingPressed, kCompanies}));
  EXPECT_EQ(w.rt().ListSortMarkOf(w.id(), kCompanies), (ListSortMark{1, true}));
}

// Each keystroke in an immediate entry is a new-selection event, so "ab" gives two. The variable
// keeps its 20 spaces because typing alone stores nothing.
TEST_P(WindowRuntimeContract, AnImmediateEntryReportsEachKeystrokeAndKeepsItsVariable) {
  ContractWindow w(GetParam());
  w.driver().TypeInto(w.id(), kFilter, "ab");
  std::vector<Event> changes;
  for (const Event& event : w.Drain()) {
    if (event.code != kEventSelected) changes.push_back(event);
  }
  EXPECT_EQ(changes,
            (std::vector<Event>{{kEventNewSelection, kFilter}, {kEventNewSelection, kFilter}}));
  EXPECT_EQ(w.rt().ShownText(w.id(), kFilter), "ab");
  EXPECT_EQ(w.filter_->GetText(), std::string(20, ' ')) << "typing alone stores nothing";
}

TEST_P(WindowRuntimeContract, TheFramesCloseButtonClosesTheWindowByDefault) {
  ContractWindow w(GetParam());
  w.driver().CloseFromFrame(w.id());
  // The close from the frame is the only event. Its default handling closes the window, and Accept
  // on it then answers kEventNone.
  EXPECT_EQ(w.Drain(), (std::vector<Event>{{kEventCloseWindow, 0}}));
  EXPECT_EQ(w.rt().Accept(w.id()).code, kEventNone);
  EXPECT_FALSE(w.rt().IsOpen(w.id()));
}

// The driver answers each dialog in turn. A save with a suffix adds ".csv" to "out" but keeps the
// given ".txt". An empty answer is a cancel and returns "". An open returns the chosen path as
// given. in.csv is written so the open cases choose a file that exists.
TEST_P(WindowRuntimeContract, FileDialogsReturnTheChosenPathOrNothing) {
  ContractWindow w(GetParam());
  testing::TempDir dir;
  testing::WriteWholeFile(dir.File("in.csv"), "x\n");
  using Purpose = FileDialogRequest::Purpose;
  struct Case {
    Purpose purpose;
    const char* suffix;
    std::string answer;
    std::string expected;
  };
  const Case cases[] = {
      {Purpose::kOpen, "", dir.File("in.csv"), dir.File("in.csv")},
      {Purpose::kSave, "csv", dir.File("out"), dir.File("out.csv")},
      {Purpose::kSave, "csv", dir.File("out.txt"), dir.File("out.txt")},
      {Purpose::kSave, "pdf", "", ""},  // cancelled
      {Purpose::kOpen, "", "", ""},
  };
  for (const Case& each : cases) {
    w.driver().AnswerNextFileDialog(each.answer);
    FileDialogRequest request;
    request.purpose = each.purpose;
    request.title = "Choose";
    request.start_path = dir.path();
    request.default_suffix = each.suffix;
    EXPECT_EQ(w.rt().ChooseFile(request), each.expected) << each.answer;
  }
  // The window goes on as before.
  w.driver().Press(w.id(), kOk);
  EXPECT_EQ(w.Drain().back(), (Event{kEventAccepted, kOk}));
}

TEST_P(WindowRuntimeContract, APopupMenuShowsGreyedItemsGreyedAndAnswersTheChosenItem) {
  ContractWindow w(GetParam());
  const std::string text = "&Open|~&Greyed|-|{&More|&Inner|~&Off}|&Last";
  MenuText menu;
  ASSERT_TRUE(ParseMenuText(text, menu).ok());
  // Each choice's number comes from the parsed menu, so runtimes must number items the same way.
  // An empty answer means a dismissed menu and returns 0. The items shown keep their greyed marks
  // and the submenu's heading, without the separator.
  for (const std::string choice : {"&Open", "&Inner", "&Last", ""}) {
    w.driver().AnswerNextPopupMenu(choice);
    EXPECT_EQ(w.rt().PopupMenu(w.id(), text), choice.empty() ? 0 : menu.FindNumber(choice))
        << choice;
    EXPECT_EQ(w.driver().LastPopupItems(),
              (std::vector<std::string>{"&Open", "~&Greyed", "&More", "&Inner", "~&Off", "&Last"}));
  }
  // The window goes on as before.
  w.driver().Press(w.id(), kOk);
  EXPECT_EQ(w.Drain().back(), (Event{kEventAccepted, kOk}));
}

}  // namespace
}  // namespace ordilan
