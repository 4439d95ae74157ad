// A sample procedure written against the WindowRuntime contract alone, run under the scripted
// runtime: a list of payments bound to a queue, an amount entry (@n-9.2), a due-date entry (@d6)
// and an "&Add" button that asks before adding.
#include <gtest/gtest.h>

#include "runtime/dates.h"
#include "runtime/queue.h"
#include "runtime/value_ref.h"
#include "ui/scripted_runtime.h"

namespace ordilan {
namespace {

// Control numbers used by the definition, the bindings and the events the test expects.
constexpr int kList = 1;
constexpr int kAmount = 2;
constexpr int kDue = 3;
constexpr int kAdd = 4;

WindowDefinition PaymentsWindow() {
  WindowDefinition window;
  window.module = "sample$payments";
  window.name = "P1$WINDOW";
  window.title = "Payments";
  window.place = {0, 0, 200, 130};
  window.controls = {
      {.number = kList,
       .type = ControlType::kList,
       .place = {4, 4, 190, 60},
       .list_format = "60L|~Payee~C@s20@50R~Amount~C@n-9.2@50R~Due~C@d6@",
       .flags = kControlImmediate | kControlVScroll},
      {.number = kAmount,
       .type = ControlType::kEntry,
       .place = {4, 70, 60, 10},
       .picture = "@n-9.2"},
      {.number = kDue, .type = ControlType::kEntry, .place = {70, 70, 60, 10}, .picture = "@d6"},
      {.number = kAdd, .type = ControlType::kButton, .text = "&Add", .place = {140, 70, 40, 14}},
  };
  return window;
}

// A 29-byte record: a 20-byte payee at offset 0, a 5-byte decimal amount at 20 and a 4-byte long
// due date at 25; field order gives the BufferField indices 0, 1 and 2 used in AskAndAdd.
RecordLayout PaymentLayout() {
  RecordLayout layout;
  layout.fields = {{TypeCode::kString, 0, 20, "PAY:PAYEE", "@s20"},
                   {TypeCode::kDecimal, 20, 5, "PAY:AMOUNT", "@n-9.2", 9, 2},
                   {TypeCode::kLong, 25, 4, "PAY:DUE", "@d6"}};
  layout.size = 29;
  return layout;
}

// The procedure: what any window procedure does with the contract.
class PaymentsProcedure {
 public:
  // The storage members are declared before amount_ and due_, so they are zeroed before
  // MakeValueRef wraps them; the value refs point into this object, which must stay in place while
  // the window runs.
  PaymentsProcedure(WindowRuntime& runtime, Queue& rows)
      : runtime_(runtime),
        rows_(rows),
        amount_(MakeValueRef(TypeCode::kDecimal, amount_storage_, sizeof amount_storage_, 2)),
        due_(MakeValueRef(TypeCode::kLong, &due_storage_, sizeof due_storage_)) {}

  // Accept is called until it returns kEventNone, which here follows the second close, answered
  // Yes. A failed open makes ASSERT_NE return from Run.
  void Run() {
    window_ = runtime_.OpenWindow("sample$payments", "P1$WINDOW",
                                  WindowBindings()
                                      .Bind(kAmount, amount_.get())
                                      .Bind(kDue, due_.get())
                                      .BindList(kList, &rows_));
    ASSERT_NE(window_, 0);
    // Scripted timer ticks fail in a window with no timer running, so one is started before the
    // first Accept.
    runtime_.SetTimer(window_, 50);
    for (Event event = runtime_.Accept(window_); event.code != kEventNone;
         event = runtime_.Accept(window_)) {
      Handle(event);
    }
  }

  std::vector<int> scroll_events;
  std::vector<int> thumbs_seen;
  int timer_events = 0;
  const ValueRef& amount() const { return *amount_; }
  const ValueRef& due() const { return *due_; }
  WindowId window() const { return window_; }

 private:
  void Handle(const Event& event) {
    switch (event.code) {
      case kEventOpenWindow:
        runtime_.Display(window_);
        break;
      case kEventAccepted:
        if (event.control == kAdd) AskAndAdd();
        break;
      case kEventScrollUp:
      case kEventScrollDown:
      case kEventPageUp:
      case kEventPageDown:
      case kEventScrollTop:
      case kEventScrollBottom:
      case kEventScrollDrag:
        Scroll(event.code);
        break;
      case kEventTimer:
        // Stopping the timer on the third tick matches the three ticks the test queues.
        if (++timer_events == 3) runtime_.SetTimer(window_, 0);
        break;
      case kEventCloseWindow:
        if (runtime_.ShowMessageBox({"Payments", "Close the payments window?",
                                     MessageIcon::kQuestion, kButtonYes | kButtonNo, kButtonNo}) !=
            kButtonYes) {
          // Answering No keeps the window: the next Accept skips the close's default processing,
          // so the second scripted close is delivered too.
          runtime_.SkipDefault(window_);
        }
        break;
      default:
        break;
    }
  }

  // Answers are taken in the order the test queued them. Only Yes appends a row, named after the
  // next record number, so the No answer adds nothing and the second row is "Payment 2".
  void AskAndAdd() {
    const int answer = runtime_.ShowMessageBox(
        {"Add Payment", "Add a payment of " + amount_->GetText() + "?", MessageIcon::kQuestion,
         kButtonYes | kButtonNo | kButtonCancel, kButtonYes});
    if (answer != kButtonYes) return;
    rows_.ClearBuffer();
    rows_.BufferField(0)->SetText("Payment " + std::to_string(rows_.Records() + 1));
    rows_.BufferField(1)->Assign(*amount_);
    rows_.BufferField(2)->Assign(*due_);
    rows_.Append();
    runtime_.SetListSelection(window_, kList, static_cast<int>(rows_.Records()));
    runtime_.Display(window_, kList);
  }

  // With this test's two rows: PageUp goes to row 1, ScrollDown to row 2, and a drag to 40 gives
  // 40 * 2 / 100 = 0, raised to row 1. The thumb is then set back from the row, 50 for row 1 and
  // 100 for row 2.
  void Scroll(int code) {
    scroll_events.push_back(code);
    const int rows = static_cast<int>(rows_.Records());
    int row = runtime_.ListSelection(window_, kList);
    if (code == kEventScrollDrag) {
      thumbs_seen.push_back(runtime_.ListThumb(window_, kList));
      row = std::max(1, runtime_.ListThumb(window_, kList) * rows / 100);
    } else if (code == kEventScrollUp || code == kEventPageUp || code == kEventScrollTop) {
      row = code == kEventScrollUp ? row - 1 : 1;
    } else {
      row = code == kEventScrollDown ? row + 1 : rows;
    }
    row = std::clamp(row, 1, std::max(rows, 1));
    runtime_.SetListSelection(window_, kList, row);
    runtime_.SetListThumb(window_, kList, rows > 0 ? row * 100 / rows : 0);
    runtime_.Display(window_, kList);
  }

  WindowRuntime& runtime_;
  Queue& rows_;
  std::uint8_t amount_storage_[5] = {};
  std::int32_t due_storage_ = 0;
  std::unique_ptr<ValueRef> amount_;
  std::unique_ptr<ValueRef> due_;
  WindowId window_ = 0;
};

TEST(ScriptedRuntimeSample, EverythingArrivesAsTheContractSays) {
  DefinitionRegistry definitions;
  definitions.Add(PaymentsWindow());
  ScriptedRuntime runtime(&definitions);
  runtime.SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
  Queue rows(PaymentLayout());
  PaymentsProcedure procedure(runtime, rows);

  runtime.QueueType(kAmount, "1234.5");
  runtime.QueueType(kDue, "31/02/2024");  // no such day: rejected
  runtime.QueueType(kDue, "29/02/2024");
  runtime.QueuePress(kAdd);
  runtime.QueueAnswer(kButtonYes);
  runtime.QueueType(kAmount, "-7.5x");  // x does not fit the picture
  runtime.QueuePress(kAdd);
  runtime.QueueAnswer(kButtonNo);
  // Focus is already on Add after the previous press, so this one brings only Accepted, with no
  // Selected before it.
  runtime.QueuePress(kAdd);
  runtime.QueueAnswer(kButtonYes);
  // The list is immediate, so the scroll goes to the procedure without moving focus; the key that
  // follows moves focus to the list first, giving Selected before ScrollDown.
  runtime.QueueScroll(kList, kEventPageUp);
  runtime.QueueKey(kList, kDownKey);
  runtime.QueueThumbDrag(kList, 40);
  runtime.QueueTimerTicks(3);
  runtime.QueueCloseWindow();
  // The first close, answered No, keeps the window open; the second, answered Yes, closes it and
  // ends Run.
  runtime.QueueAnswer(kButtonNo);
  runtime.QueueCloseWindow();
  runtime.QueueAnswer(kButtonYes);
  procedure.Run();

  EXPECT_TRUE(runtime.Failures().empty());
  EXPECT_EQ(runtime.PendingActions(), 0u);
  EXPECT_EQ(runtime.PendingAnswers(), 0u);
  EXPECT_FALSE(runtime.IsOpen(procedure.window()));

  const std::vector<Event> expected = {
      {kEventOpenWindow, 0},     {kEventGainFocus, 0},      {kEventSized, 0},
      {kEventSelected, kAmount}, {kEventAccepted, kAmount}, {kEventSelected, kDue},
      {kEventRejected, kDue},    {kEventAccepted, kDue},    {kEventSelected, kAdd},
      {kEventAccepted, kAdd},    {kEventSelected, kAmount}, {kEventAccepted, kAmount},
      {kEventSelected, kAdd},    {kEventAccepted, kAdd},    {kEventAccepted, kAdd},
      {kEventPageUp, kList},     {kEventSelected, kList},   {kEventScrollDown, kList},
      {kEventScrollDrag, kList}, {kEventTimer, 0},          {kEventTimer, 0},
      {kEventTimer, 0},          {kEventCloseWindow, 0},    {kEventCloseWindow, 0}};
  std::vector<Event> delivered;
  for (const DeliveredEvent& each : runtime.EventsDelivered()) {
    EXPECT_EQ(each.window, procedure.window());
    delivered.push_back(each.event);
  }
  EXPECT_EQ(delivered, expected);

  // Typing went through the pictures into the variables.
  EXPECT_EQ(procedure.amount().GetText(), "-7.50");
  EXPECT_EQ(procedure.due().GetLong(), DateFromCalendar(2024, 2, 29));
  EXPECT_EQ(runtime.Beeps(), 2);  // the refused date and the refused "x"

  // Message boxes with their answers.
  ASSERT_EQ(runtime.MessageBoxesShown().size(), 5u);
  EXPECT_EQ(runtime.MessageBoxesShown()[0].request.text, "Add a payment of 1234.50?");
  EXPECT_EQ(runtime.MessageBoxesShown()[0].request.buttons, kButtonYes | kButtonNo | kButtonCancel);
  const int answers[] = {kButtonYes, kButtonNo, kButtonYes, kButtonNo, kButtonYes};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(runtime.MessageBoxesShown()[i].answer, answers[i]);

  // The rows the list showed, through the column pictures.
  ASSERT_FALSE(runtime.ListRowsShown().empty());
  const ShownListRows& last = runtime.ListRowsShown().back();
  EXPECT_EQ(last.window_title, "Payments");
  const std::vector<std::vector<std::string>> rows_shown = {{"Payment 1", "1,234.50", "29/02/2024"},
                                                            {"Payment 2", "-7.50", "29/02/2024"}};
  EXPECT_EQ(last.rows, rows_shown);
  EXPECT_EQ(runtime.TitlesShown(), std::vector<std::string>{"Payments"});

  // Scrolling: page up went to row 1, down to row 2, the thumb was dropped at 40.
  EXPECT_EQ(procedure.scroll_events,
            (std::vector<int>{kEventPageUp, kEventScrollDown, kEventScrollDrag}));
  EXPECT_EQ(procedure.thumbs_seen, std::vector<int>{40});
  EXPECT_EQ(procedure.timer_events, 3);
}

}  // namespace
}  // namespace ordilan
