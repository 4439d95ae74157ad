/*
 * Tests QtRuntime on one sample window, opened in SetUp, whose list is bound to text rows and
 * whose three entries are bound to value refs. Each test drives the widgets with QTest input or
 * runtime calls. It then learns what reached the program by posting a marker and accepting events
 * until it comes back. Because the message box and popup menu observers are process-wide hooks,
 * TearDown clears them. PopupMenuPlace and CaptionColoursOf are also tested on their own, with no
 * window.
 */
#include "ui/qt/qt_runtime.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include "runtime/dates.h"
#include "runtime/decimal.h"
#include "runtime/value_ref.h"
#include "ui/qt/ansi_text.h"
#include "ui/qt/caption_strip.h"
#include "ui/qt/font_resolver.h"
#include "ui/qt/list_control.h"
#include "ui/qt/message_box.h"
#include "ui/qt/popup_menu.h"
#include "ui/text_table_rows.h"

namespace ordilan::qt {
namespace {

// Marker that bounds Drain.
constexpr int kMarker = kEventUser + 500;

// Builds a control that sits directly on the window.
ControlDefinition Control(int number, ControlType type, std::string text, Place place) {
  ControlDefinition control;
  control.number = number;
  control.type = type;
  control.text = std::move(text);
  control.place = place;
  return control;
}

// A window with a list bound to a table of text rows (the runtime contract binds a queue), an
// amount entry (@n-9.2), a date entry (@d6), a name entry (@s20), a text in Courier New and two
// buttons.
WindowDefinition SampleWindow() {
  WindowDefinition window;
  window.module = "test";
  window.name = "SAMPLE";
  window.title = "Sample";
  window.place = {0, 0, 240, 180};
  window.flags = kWindowSystemMenu | kWindowResizable;
  // Controls keeps this definition order (see the first test), and Tab moves along it from 6 to
  // 10.
  window.controls = {
      Control(2, ControlType::kText, "Caf\xe9 list", {4, 4, 80, 10}),
      Control(8, ControlType::kList, "", {4, 16, 200, 80}),
      Control(5, ControlType::kPrompt, "&Amount:", {4, 100, kAutoSize, kAutoSize}),
      Control(6, ControlType::kEntry, "", {60, 100, 60, 10}),
      Control(9, ControlType::kPrompt, "&Date:", {4, 114, kAutoSize, kAutoSize}),
      Control(10, ControlType::kEntry, "", {60, 114, 60, 10}),
      Control(16, ControlType::kEntry, "", {60, 128, 90, 10}),
      Control(17, ControlType::kButton, "OK", {130, 150, 40, 14}),
      Control(18, ControlType::kButton, "Cancel", {180, 150, 40, 14}),
  };
  window.controls[0].font = {"Courier New", 9};
  // Column layout and headings come from this format; the list test reads the second heading as
  // "Rates".
  window.Control(8)->list_format = "52L|~Company~C@s20@31R~Rates~C@s10@";
  // An immediate list reports scroll keys as events instead of moving its own selection (see the
  // list test).
  window.Control(8)->flags = kControlImmediate | kControlVScroll;
  window.Control(6)->picture = "@n-9.2";
  window.Control(10)->picture = "@d6";
  window.Control(16)->picture = "@s20";
  // OK is the default button, so Enter in an entry also presses it.
  window.Control(17)->flags = kControlDefault;
  return window;
}

class QtRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows_.AddRow({"Acme", "1.5"});
    rows_.AddRow({"Bright", "2"});
    rows_.AddRow({"Caf\xe9", "3.25"});
    amount_ = MakeValueRef(TypeCode::kDecimal, amount_bytes_, sizeof amount_bytes_, 2);
    date_ = MakeValueRef(TypeCode::kLong, &date_number_, sizeof date_number_);
    name_ = MakeValueRef(TypeCode::kString, name_bytes_, sizeof name_bytes_);
    // Seeded so that entry 16 shows "Acme" when the window opens.
    name_->SetText("Acme");
    date_->SetLong(DateFromCalendar(2024, 1, 2));
    // The list gets rows_; each entry gets its value ref. They are passed as raw pointers into
    // members of this fixture.
    window_ = runtime_.OpenDefinition(SampleWindow(), WindowBindings()
                                                          .BindList(8, &rows_)
                                                          .Bind(6, amount_.get())
                                                          .Bind(10, date_.get())
                                                          .Bind(16, name_.get()));
    ASSERT_NE(window_, 0);
    // The opening events are captured before activation; the Drain after activation discards what
    // activation added.
    opening_ = Drain();
    top_ = runtime_.WindowWidget(window_);
    ASSERT_NE(top_, nullptr);
    top_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top_));
    Drain();
  }
  void TearDown() override {
    SetMessageBoxObserver(nullptr);
    SetPopupMenuObserver(nullptr);
  }

  template <typename W = QWidget>
  W* Widget(int control) {
    // findChild searches all descendants, so controls on sheets and in frames are found too.
    return top_->findChild<W*>(QStringLiteral("control%1").arg(control));
  }

  // Every event that reaches Accept until the marker posted now comes through.
  std::vector<Event> Drain() {
    QApplication::processEvents();
    runtime_.Post(window_, kMarker);
    std::vector<Event> events;
    // Bounded by the marker posted just before; kEventNone ends the loop if the window closed.
    for (Event e = runtime_.Accept(window_); e.code != kMarker && e.code != kEventNone;
         e = runtime_.Accept(window_)) {
      events.push_back(e);
    }
    return events;
  }
  static bool Contains(const std::vector<Event>& events, Event wanted) {
    return std::find(events.begin(), events.end(), wanted) != events.end();
  }

  QtRuntime runtime_;
  // Two text columns sized 20 and 10, matching their @s pictures.
  TextTableRows rows_{{20, 10}, {"@s20", "@s10"}};
  // Backing storage that the ValueRefs read and write.
  unsigned char amount_bytes_[6] = {};
  std::int32_t date_number_ = 0;
  char name_bytes_[20] = {};
  std::unique_ptr<ValueRef> amount_;
  std::unique_ptr<ValueRef> date_;
  std::unique_ptr<ValueRef> name_;
  WindowId window_ = 0;
  QWidget* top_ = nullptr;
  std::vector<Event> opening_;
};

TEST_F(QtRuntimeTest, OpeningDeliversOpenGainFocusAndSizedFirst) {
  ASSERT_GE(opening_.size(), 3u);
  // Open, gain-focus and sized always come first and in this order; later opening events are not
  // checked.
  EXPECT_EQ(opening_[0], (Event{kEventOpenWindow, 0}));
  EXPECT_EQ(opening_[1], (Event{kEventGainFocus, 0}));
  EXPECT_EQ(opening_[2], (Event{kEventSized, 0}));
  EXPECT_TRUE(top_->isVisible());
  EXPECT_EQ(runtime_.Title(window_), "Sample");
  // The order is the definition's, not sorted by control number.
  EXPECT_EQ(runtime_.Controls(window_), (std::vector<int>{2, 8, 5, 6, 9, 10, 16, 17, 18}));
  EXPECT_EQ(runtime_.TypeOf(window_, 8), ControlType::kList);
  EXPECT_EQ(runtime_.ShownText(window_, 16), "Acme");
}

TEST_F(QtRuntimeTest, PlacesAreDialogUnitsOfTheWindowFont) {
  // DialogUnits built from the default resolved font converts definition units to pixels, which
  // the expectations below use.
  DialogUnits units(ResolveFont({}));
  EXPECT_EQ(top_->size(), units.ToPixels(240, 180));
  EXPECT_EQ(Widget(17)->geometry(), units.ToPixels(130, 150, 40, 14));
  EXPECT_EQ(runtime_.PlaceOf(window_, 17), (Place{130, 150, 40, 14}));
  runtime_.SetPlace(window_, 17, {100, 140, 50, 16});
  EXPECT_EQ(Widget(17)->geometry(), units.ToPixels(100, 140, 50, 16));
  runtime_.SetPixelUnits(window_, true);
  // After switching to pixel units, PlaceOf answers pixels, so the width of 50 dialog units reads
  // back as ToPixelsX(50).
  EXPECT_EQ(runtime_.PlaceOf(window_, 17).width, units.ToPixelsX(50));
  EXPECT_EQ(runtime_.WindowPlace(window_).width, top_->width());
  // Fonts named by the definition resolve to installed families.
  EXPECT_EQ(QFontInfo(Widget(2)->font()).family(), QStringLiteral("Liberation Mono"));
  // The Windows-1252 text of the definition shows as its Unicode form.
  EXPECT_EQ(Widget<QLabel>(2)->text(), QString::fromUtf16(u"Caf\u00e9 list"));
}

TEST_F(QtRuntimeTest, PressingAButtonIsAccepted) {
  QTest::mouseClick(Widget(18), Qt::LeftButton);
  std::vector<Event> events = Drain();
  EXPECT_TRUE(Contains(events, {kEventAccepted, 18}));
  // Only the pressed button is accepted; the default button is not pressed along with it.
  EXPECT_FALSE(Contains(events, {kEventAccepted, 17}));
}

TEST_F(QtRuntimeTest, TypingIntoAnEntryGoesThroughItsPicture) {
  runtime_.SelectControl(window_, 6);
  EXPECT_EQ(runtime_.FocusedControl(window_), 6);
  // The @n-9.2 picture refuses the letter and the third decimal, so "-1234.5x67" leaves
  // "-1234.56".
  QTest::keyClicks(Widget(6), QStringLiteral("-1234.5x67"));  // 'x' and the third decimal refused
  EXPECT_EQ(Widget<QLineEdit>(6)->text(), QStringLiteral("-1234.56"));
  // Leaving by Tab reports selected and accepted for the entry and writes the value into its
  // binding.
  QTest::keyClick(Widget(6), Qt::Key_Tab);
  std::vector<Event> events = Drain();
  EXPECT_TRUE(Contains(events, {kEventSelected, 6}));
  EXPECT_TRUE(Contains(events, {kEventAccepted, 6}));
  EXPECT_EQ(amount_->GetText(), "-1234.56");
  EXPECT_EQ(runtime_.FocusedControl(window_), 10);  // Tab went on to the next entry

  runtime_.SelectControl(window_, 10);
  // The @d6 picture reads the text as day/month/year: "15/03/2024" becomes 15 March 2024.
  QTest::keyClicks(Widget(10), QStringLiteral("15/03/2024"));
  QTest::keyClick(Widget(10), Qt::Key_Return);  // Enter also presses the default button
  events = Drain();
  EXPECT_TRUE(Contains(events, {kEventAccepted, 10}));
  EXPECT_TRUE(Contains(events, {kEventAccepted, 17}));
  EXPECT_EQ(date_->GetLong(), DateFromCalendar(2024, 3, 15));
}

TEST_F(QtRuntimeTest, CharactersWithoutAnAnsiFormAreRefusedAtEntry) {
  runtime_.SelectControl(window_, 16);
  QLineEdit* entry = Widget<QLineEdit>(16);
  entry->clear();
  // Each character is sent as text with no key, as an input method delivers it. Of these, only Δ
  // has no Windows-1252 form; ë and € do.
  for (QChar c : QString::fromUtf16(u"Zo\u00eb\u0394\u20ac")) {
    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  EXPECT_EQ(entry->text(), QString::fromUtf16(u"Zo\u00eb\u20ac"));
  // The beep comes with the reason, naming the character.
  EXPECT_TRUE(QToolTip::isVisible());
  // The tooltip names the refused character in curly quotes.
  EXPECT_TRUE(QToolTip::text().contains(QString::fromUtf16(u"\u201c\u0394\u201d")))
      << QToolTip::text().toStdString();
  QTest::keyClick(entry, Qt::Key_Tab);
  Drain();
  // The binding holds the Windows-1252 bytes of the four characters kept.
  EXPECT_EQ(name_->GetText().substr(0, 4), "Zo\xeb\x80");
}

TEST_F(QtRuntimeTest, ListShowsTheBoundRowsAndReportsSelectionAndScrolling) {
  auto* list = Widget<ListControl>(8);
  ASSERT_NE(list, nullptr);
  // RowCount and CellText follow the bound rows, and CellText takes a 1-based row and column.
  EXPECT_EQ(list->RowCount(), 3);
  EXPECT_EQ(list->CellText(3, 1), QString::fromUtf16(u"Caf\u00e9"));
  EXPECT_EQ(list->CellText(1, 2), QStringLiteral("1.5"));
  EXPECT_EQ(list->view()->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("Rates"));

  QWidget* viewport = list->view()->viewport();
  // Model index row 1 is the list's row 2.
  QRect row2 = list->view()->visualRect(list->view()->model()->index(1, 0));
  QTest::mouseClick(viewport, Qt::LeftButton, {}, row2.center());
  std::vector<Event> events = Drain();
  EXPECT_TRUE(Contains(events, {kEventNewSelection, 8}));
  EXPECT_EQ(runtime_.ListSelection(window_, 8), 2);
  EXPECT_EQ(runtime_.ListMouseRow(window_, 8), 2);
  // ShownText joins a row's cells with " | ".
  EXPECT_EQ(runtime_.ShownText(window_, 8), "Bright | 2");

  // Down, PageUp and dragging the thumb to the bottom each post their own event.
  QTest::keyClick(list->view(), Qt::Key_Down);
  QTest::keyClick(list->view(), Qt::Key_PageUp);
  list->scroll_bar()->triggerAction(QAbstractSlider::SliderToMaximum);
  events = Drain();
  EXPECT_TRUE(Contains(events, {kEventScrollDown, 8}));
  EXPECT_TRUE(Contains(events, {kEventPageUp, 8}));
  EXPECT_TRUE(Contains(events, {kEventScrollBottom, 8}));
  EXPECT_EQ(runtime_.ListSelection(window_, 8), 2);  // an immediate list does not move itself

  runtime_.SetListThumb(window_, 8, 50);
  EXPECT_EQ(list->scroll_bar()->value(), 50);
  // A drag is pressing the slider, moving it and releasing it. It posts a drag event, and
  // ListThumb then reads the new position.
  list->scroll_bar()->setSliderDown(true);
  list->scroll_bar()->setSliderPosition(40);
  list->scroll_bar()->setSliderDown(false);
  events = Drain();
  EXPECT_TRUE(Contains(events, {kEventScrollDrag, 8}));
  EXPECT_EQ(runtime_.ListThumb(window_, 8), 40);

  // Display re-reads the bound rows.
  rows_.Clear();
  rows_.AddRow({"Only", "1"});
  runtime_.Display(window_, 8);
  EXPECT_EQ(list->RowCount(), 1);
  // ListVisibleRows counts the rows that fit in the list, not the rows present: at least 3, though
  // only 1 is present.
  EXPECT_GE(runtime_.ListVisibleRows(window_, 8), 3);
}

TEST_F(QtRuntimeTest, AlertKeysReachAcceptWithTheirKeyCode) {
  // Alert keys are kept per control and slot, and AlertKey reads them back by slot.
  runtime_.SetAlertKey(window_, 16, 255, kCtrlQuote);
  runtime_.SetAlertKey(window_, 8, 1, kInsertKey);
  EXPECT_EQ(runtime_.AlertKey(window_, 16, 255), kCtrlQuote);
  runtime_.SelectControl(window_, 16);
  QTest::keyClick(Widget(16), Qt::Key_Apostrophe, Qt::ControlModifier);
  std::vector<Event> events = Drain();
  EXPECT_TRUE(Contains(events, {kEventAlertKey, 16}));
  // KeyCode holds the code of the key that raised the alert.
  EXPECT_EQ(runtime_.KeyCode(), 734);

  runtime_.SelectControl(window_, 8);
  QTest::keyClick(Widget<ListControl>(8)->view(), Qt::Key_Insert);
  // Delete raises no alert event, yet KeyCode still follows the last key pressed.
  QTest::keyClick(Widget<ListControl>(8)->view(), Qt::Key_Delete);  // not registered
  events = Drain();
  EXPECT_TRUE(Contains(events, {kEventAlertKey, 8}));
  EXPECT_EQ(std::count(events.begin(), events.end(), Event{kEventAlertKey, 8}), 1);
  EXPECT_EQ(runtime_.KeyCode(), kDeleteKey);
}

TEST_F(QtRuntimeTest, CloseButtonAsksAndTheDefaultClosesUnlessSkipped) {
  // Closing from the frame does not close the window at once; it queues a close-window event.
  top_->close();
  Event e = runtime_.Accept(window_);
  EXPECT_EQ(e, (Event{kEventCloseWindow, 0}));
  // SkipDefault after accepting that event keeps the window open. The marker shows the queue moved
  // past the close.
  runtime_.SkipDefault(window_);  // the handler keeps the window open
  runtime_.Post(window_, kMarker);
  EXPECT_EQ(runtime_.Accept(window_).code, kMarker);
  EXPECT_TRUE(runtime_.IsOpen(window_));

  // Without SkipDefault, the next Accept runs the default for the close, which closes the window
  // and answers kEventNone.
  QTest::keyClick(Widget(16), Qt::Key_Escape);  // no cancel button: Esc asks to close
  EXPECT_EQ(runtime_.Accept(window_), (Event{kEventCloseWindow, 0}));
  EXPECT_EQ(runtime_.Accept(window_).code, kEventNone);
  EXPECT_FALSE(runtime_.IsOpen(window_));
}

TEST_F(QtRuntimeTest, TimerAndResizeReachAccept) {
  // The interval is in hundredths of a second, so 1 is 10 ms; Accept waits for the first tick.
  runtime_.SetTimer(window_, 1);
  EXPECT_EQ(runtime_.Timer(window_), 1);
  EXPECT_EQ(runtime_.Accept(window_), (Event{kEventTimer, 0}));
  // 0 stops the timer; Drain takes any tick already queued.
  runtime_.SetTimer(window_, 0);
  Drain();

  // One resize gives exactly one sized event, not one per intermediate step.
  top_->resize(top_->width() + 40, top_->height());
  std::vector<Event> events = Drain();
  EXPECT_EQ(std::count(events.begin(), events.end(), Event{kEventSized, 0}), 1);
}

TEST_F(QtRuntimeTest, AcceptAllPassEndsInCompleted) {
  // Runs the pass until it ends; notes whether the flag was still up at its completed event.
  auto run_pass = [this](bool* in_progress_at_completed) {
    std::vector<Event> events;
    for (Event e = runtime_.Accept(window_); e.code != kEventNone; e = runtime_.Accept(window_)) {
      events.push_back(e);
      if (e.code == kEventCompleted) {
        *in_progress_at_completed = runtime_.AcceptAllInProgress(window_);
        break;
      }
      if (e.code == kEventRejected) break;
    }
    return events;
  };
  runtime_.StartAcceptAll(window_);
  // A posted event is delivered before the pass's own events.
  runtime_.Post(window_, kEventUser + 7);  // posted events come before the pass
  bool in_progress_at_completed = false;
  std::vector<Event> events = run_pass(&in_progress_at_completed);
  // The pass accepts the entries 6, 10 and 16 in definition order; the text, list and buttons are
  // not part of it.
  std::vector<Event> expected = {{kEventUser + 7, 0},
                                 {kEventAccepted, 6},
                                 {kEventAccepted, 10},
                                 {kEventAccepted, 16},
                                 {kEventCompleted, 0}};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(in_progress_at_completed);
  // The flag is still set while completed is handled. The default for completed, run by the next
  // Accept inside Drain, clears it.
  Drain();  // the completed event's default processing ends the pass
  EXPECT_FALSE(runtime_.AcceptAllInProgress(window_));

  // A value the picture refuses stops the pass on its control, with the focus there.
  runtime_.SelectControl(window_, 10);
  // 31/02/2024 is no date, so the picture refuses it when the pass reaches entry 10.
  QTest::keyClicks(Widget(10), QStringLiteral("31/02/2024"));
  Drain();
  runtime_.StartAcceptAll(window_);
  events = run_pass(&in_progress_at_completed);
  // The pass stops at entry 10 with rejected, clears the flag and leaves the focus there.
  expected = {{kEventAccepted, 6}, {kEventRejected, 10}};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(runtime_.AcceptAllInProgress(window_));
  EXPECT_EQ(runtime_.FocusedControl(window_), 10);
}

TEST_F(QtRuntimeTest, MessageBoxShowsTheCatalogueCaptionsAndReturnsTheAnswer) {
  QStringList captions;
  // Records the button captions, then clicks the button named "button4" once the box's loop runs;
  // that click answers kButtonNo.
  SetMessageBoxObserver([&](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons()) captions << b->text();
    QTimer::singleShot(0, &box, [&box] {
      QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("button4")), Qt::LeftButton);
    });
  });
  int answer = runtime_.ShowMessageBox({.caption = "Save Record",
                                        .text = "Do you want to save the changes?",
                                        .icon = MessageIcon::kExclamation,
                                        .buttons = kButtonYes | kButtonNo | kButtonCancel,
                                        .default_button = kButtonCancel});
  EXPECT_EQ(answer, kButtonNo);
  // Sorted, because the box lays its buttons out in its own order.
  captions.sort();
  EXPECT_EQ(captions,
            QStringList({QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
}

TEST_F(QtRuntimeTest, AMessageBoxLeavesTheHighlightedRowInSight) {
  ListControl* list = top_->findChild<ListControl*>();
  ASSERT_NE(list, nullptr);
  const QRect screen = top_->screen()->availableGeometry();
  int above = 0;
  // With the window at the top of the screen the box goes below the row; with the list's bottom
  // on the screen's there is no room below, and it goes above.
  for (const bool at_bottom : {false, true}) {
    // The distance from the frame's top to the list's bottom edge. Moving the frame to the
    // screen's bottom minus this puts the list's bottom on the screen's bottom.
    const int list_bottom =
        list->mapToGlobal(QPoint(0, list->height())).y() - top_->frameGeometry().y();
    top_->move(screen.x() + 10,
               at_bottom ? screen.y() + screen.height() - list_bottom : screen.y());
    Drain();
    for (int row = 1; row <= 3; ++row) {
      SCOPED_TRACE(std::to_string(row) + (at_bottom ? " at the bottom" : " at the top"));
      runtime_.SetListSelection(window_, 8, row);
      const QRect row_rect = list->SelectedRowRect();
      ASSERT_FALSE(row_rect.isEmpty());
      QRect box_rect;
      // Records where the box was shown, then answers No.
      SetMessageBoxObserver([&box_rect](QMessageBox& box) {
        QTimer::singleShot(0, &box, [&box, &box_rect] {
          box_rect = box.frameGeometry();
          QTest::mouseClick(box.findChild<QPushButton*>(QStringLiteral("button4")),
                            Qt::LeftButton);
        });
      });
      EXPECT_EQ(runtime_.ShowMessageBox(
                    {.caption = "Confirm Delete",
                     .text = "Are you sure you want to delete the highlighted record?",
                     .icon = MessageIcon::kQuestion,
                     .buttons = kButtonYes | kButtonNo}),
                kButtonNo);
      ASSERT_FALSE(box_rect.isEmpty());
      EXPECT_FALSE(box_rect.intersects(row_rect));
      EXPECT_TRUE(screen.contains(box_rect));
      // Below the row where the box fits there, else above it.
      const bool fits_below = row_rect.bottom() + box_rect.height() < screen.bottom();
      EXPECT_EQ(box_rect.top() > row_rect.bottom(), fits_below)
          << row_rect.bottom() << " " << box_rect.height() << " " << screen.bottom();
      if (!fits_below) ++above;
    }
  }
  EXPECT_GT(above, 0);  // both sides were tried
}

TEST_F(QtRuntimeTest, AMessageBoxLeavesTheTypingInAnEntryAlone) {
  // Typing without leaving the entry. Neither the message box nor the return of activation may
  // count as leaving: no accepted or selected event, and the binding stays as it was until Tab.
  runtime_.SelectControl(window_, 16);
  QTest::keyClicks(Widget(16), QStringLiteral("Zed"));
  Drain();
  SetMessageBoxObserver([](QMessageBox& box) {
    QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
  });
  EXPECT_EQ(runtime_.ShowMessageBox({.caption = "Note", .text = "Hello"}), kButtonOk);
  top_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top_));
  std::vector<Event> events = Drain();
  EXPECT_FALSE(Contains(events, {kEventAccepted, 16}));
  EXPECT_FALSE(Contains(events, {kEventSelected, 16}));
  EXPECT_EQ(Widget<QLineEdit>(16)->text(), QStringLiteral("Zed"));
  EXPECT_EQ(name_->GetText().substr(0, 4), "Acme");
  QTest::keyClick(Widget(16), Qt::Key_Tab);
  EXPECT_TRUE(Contains(Drain(), {kEventAccepted, 16}));
  // The bound string keeps its fixed length, so "Zed" is padded with spaces.
  EXPECT_EQ(name_->GetText().substr(0, 4), "Zed ");
}

TEST_F(QtRuntimeTest, PopupMenuAnswersTheChosenItemNumber) {
  SetPopupMenuObserver([](QMenu& menu) {
    QTimer::singleShot(0, &menu, [&menu] {
      // First enabled item is "&Insert"; Down skips the greyed one and the separator.
      QTest::keyClick(&menu, Qt::Key_Down);
      QTest::keyClick(&menu, Qt::Key_Down);
      QTest::keyClick(&menu, Qt::Key_Return);
    });
  });
  // Separators are not counted, so "+&Query" after "&Insert", the greyed "~&Change" and "-" is
  // item 3.
  EXPECT_EQ(runtime_.PopupMenu(window_, "&Insert|~&Change|-|+&Query"), 3);
  SetPopupMenuObserver([](QMenu& menu) {
    QTimer::singleShot(0, &menu, [&menu] { QTest::keyClick(&menu, Qt::Key_Escape); });
  });
  // Escape answers 0.
  EXPECT_EQ(runtime_.PopupMenu(window_, "&Insert|&Change"), 0);
  // Text with an unclosed brace also answers 0.
  EXPECT_EQ(runtime_.PopupMenu(window_, "{unclosed"), 0);
}

TEST(PopupMenuPlace, AtTheMouseOverTheWindowElseAtWhatItIsAbout) {
  // The menu point is the cursor when the cursor is inside the frame. Otherwise it is a point in
  // the highlighted row, then the focused control's centre, then the frame's centre.
  const QRect frame(100, 100, 400, 300);
  const QRect row(150, 200, 300, 16);
  const QRect focused(150, 180, 300, 100);
  const struct {
    QPoint cursor;
    QRect row;
    QRect focused;
    QPoint place;
  } cases[] = {
      {{300, 250}, row, focused, {300, 250}},     // a right click
      {{700, 550}, row, focused, {166, 208}},     // Shift+F10 with the mouse elsewhere
      {{700, 550}, QRect(), focused, focused.center()},
      {{700, 550}, QRect(), QRect(), frame.center()},
      {{99, 250}, row, QRect(), {166, 208}},      // just outside the frame
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PopupMenuPlace(frame, c.cursor, c.row, c.focused), c.place)
        << c.cursor.x() << "," << c.cursor.y();
  }
}

TEST_F(QtRuntimeTest, APopupMenuCalledUpByKeyShowsAtTheHighlightedRow) {
  runtime_.SetListSelection(window_, 8, 2);
  const QRect row = top_->findChild<ListControl*>()->SelectedRowRect();
  ASSERT_FALSE(row.isEmpty());
  // The mouse is put outside the frame so the keyboard rule applies; the test is skipped where the
  // cursor cannot be moved.
  QCursor::setPos(top_->frameGeometry().bottomRight() + QPoint(50, 50));
  if (top_->frameGeometry().contains(QCursor::pos())) GTEST_SKIP() << "the mouse cannot be moved";
  QPoint shown_at;
  SetPopupMenuObserver([&shown_at](QMenu& menu) {
    QTimer::singleShot(0, &menu, [&menu, &shown_at] {
      shown_at = menu.pos();
      QTest::keyClick(&menu, Qt::Key_Escape);
    });
  });
  EXPECT_EQ(runtime_.PopupMenu(window_, "&Insert|&Change"), 0);
  // No focused rect is passed, matching what the runtime uses when a row is highlighted.
  EXPECT_EQ(shown_at, PopupMenuPlace(top_->frameGeometry(), QCursor::pos(), row, QRect()));
  EXPECT_TRUE(row.contains(shown_at)) << shown_at.x() << "," << shown_at.y();
}

TEST_F(QtRuntimeTest, BusyCursorIsSetAndRestored) {
  // SetCursor answers the previous kind. Wait installs an override cursor, and Arrow removes it
  // again.
  EXPECT_EQ(runtime_.SetCursor(CursorKind::kWait), CursorKind::kArrow);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_EQ(runtime_.SetCursor(CursorKind::kArrow), CursorKind::kWait);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtRuntimeTest, AFormOpenedFromAWindowIsModalOverIt) {
  WindowDefinition form;
  form.module = "test";
  form.name = "FORM";
  form.place = {0, 0, 100, 60};
  form.controls = {Control(1, ControlType::kButton, "OK", {10, 10, 40, 14})};
  // Opened while window_ is open, the form becomes a child of that window and is window-modal over
  // it.
  WindowId form_id = runtime_.OpenDefinition(form);
  QWidget* form_top = runtime_.WindowWidget(form_id);
  ASSERT_NE(form_top, nullptr);
  EXPECT_EQ(form_top->parentWidget(), top_);
  EXPECT_EQ(form_top->windowModality(), Qt::WindowModal);
  EXPECT_EQ(runtime_.Accept(form_id), (Event{kEventOpenWindow, 0}));
  runtime_.CloseWindow(form_id);
  EXPECT_FALSE(runtime_.IsOpen(form_id));
  // Once the form is closed, Accept on it answers kEventNone.
  EXPECT_EQ(runtime_.Accept(form_id).code, kEventNone);
}

TEST_F(QtRuntimeTest, ShapedWindowPostsSurfaceButtonsAndDragsBySurface) {
  // In pixel units, FramePlace and the polygon are both in pixels.
  runtime_.SetPixelUnits(window_, true);
  Place size = runtime_.FramePlace(window_);
  // The polygon cuts a triangle off the lower left, so a point near that corner falls outside the
  // mask.
  runtime_.SetWindowShape(
      window_,
      {{0, 0}, {size.width, 0}, {size.width, size.height}, {size.width / 10, size.height}});
  EXPECT_EQ(top_->size(), QSize(size.width, size.height));
  EXPECT_FALSE(top_->mask().contains(QPoint(1, size.height - 2)));
  EXPECT_TRUE(top_->mask().contains(QPoint(size.width / 2, size.height / 2)));
  // A press on the bare surface posts first_event, here kEventUser. The later release and right
  // click post the next codes, kEventUser + 1 to + 3.
  runtime_.SetSurfaceMouseEvents(window_, kEventUser);
  Drain();

  QPoint surface(size.width - 5, size.height - 5);  // not on any control
  QPoint start = top_->pos();
  QTest::mousePress(top_, Qt::LeftButton, {}, surface);
  EXPECT_EQ(runtime_.Accept(window_), (Event{kEventUser, 0}));
  // Called while the button is down, StartWindowDrag makes the following mouse moves move the
  // window by the same offset.
  runtime_.StartWindowDrag(window_);
  QTest::mouseMove(top_, surface + QPoint(-20, -10));
  EXPECT_EQ(top_->pos(), start + QPoint(-20, -10));
  QTest::mouseRelease(top_, Qt::LeftButton, {}, surface + QPoint(-20, -10));
  QTest::mouseClick(top_, Qt::RightButton, {}, QPoint(size.width - 30, size.height - 5));
  std::vector<Event> events = Drain();
  std::vector<Event> expected = {{kEventUser + 1, 0}, {kEventUser + 2, 0}, {kEventUser + 3, 0}};
  EXPECT_EQ(events, expected);

  // A click on a control is the control's, not the surface's.
  QTest::mouseClick(Widget(17), Qt::LeftButton);
  events = Drain();
  EXPECT_FALSE(Contains(events, {kEventUser, 0}));
}

TEST_F(QtRuntimeTest, AShapedFrameWindowDrawsItsCaptionAboveTheClientAndDragsByIt) {
  DialogUnits units(ResolveFont({}));
  const QRect ok_before = Widget(17)->geometry();
  const QPoint ok_on_screen = Widget(17)->mapToGlobal(QPoint(0, 0));
  runtime_.SetPixelUnits(window_, true);
  const Place frame = runtime_.FramePlace(window_);
  const int caption = units.ToPixelsY(kCaptionHeight);
  // A shaped frame window adds a caption of kCaptionHeight dialog units above the client.
  EXPECT_EQ(frame.height, units.ToPixelsY(180) + caption);
  // A tab at the top left, as the main window's outline cuts it.
  const int tab = frame.width / 2;
  // The outline leaves a tab at the top left, twice the caption's height, across half the width.
  runtime_.SetWindowShape(window_, {{0, 0},
                                    {tab, 0},
                                    {tab, caption * 2},
                                    {frame.width, caption * 2},
                                    {frame.width, frame.height},
                                    {0, frame.height}});
  runtime_.SetTitle(window_, "Quessel organizer");
  auto* strip = top_->findChild<CaptionStrip*>();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->geometry(), QRect(0, 0, frame.width, caption));
  // The controls keep their client geometry while the client moves down on screen by the caption's
  // height.
  EXPECT_EQ(Widget(17)->geometry(), ok_before) << "controls keep their place in the client";
  EXPECT_EQ(Widget(17)->mapToGlobal(QPoint(0, 0)), ok_on_screen + QPoint(0, caption));
  // WindowPlace is still the client alone.
  EXPECT_EQ(runtime_.WindowPlace(window_).height, units.ToPixelsY(180));
  // The title goes where the tab leaves room: cut short with an ellipsis when it does not fit.
  EXPECT_LE(strip->TitleRoom().right(), tab);
  const QString shown = strip->ShownTitle();
  EXPECT_FALSE(shown.isEmpty());
  // The shown title is either a prefix of the title or ends with an ellipsis.
  EXPECT_TRUE(QStringLiteral("Quessel organizer").startsWith(shown) ||
              shown.endsWith(QChar(0x2026)))
      << shown.toStdString();

  // Dragging the caption moves the window and posts nothing.
  runtime_.SetSurfaceMouseEvents(window_, kEventUser);
  Drain();
  const QPoint start = top_->pos();
  // Dragging the strip by (30, 20) moves the window by the same offset and posts no surface mouse
  // event.
  QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(4, 4));
  QTest::mouseMove(strip, QPoint(34, 24));
  EXPECT_EQ(top_->pos(), start + QPoint(30, 20));
  QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(34, 24));
  EXPECT_TRUE(Drain().empty());

  // Without a shape the caption goes and the window is its client again.
  runtime_.SetWindowShape(window_, {});
  EXPECT_EQ(top_->findChild<CaptionStrip*>(), nullptr);
  EXPECT_EQ(top_->size(), units.ToPixels(240, 180));
}

TEST(CaptionColours, TakeTheSkinsTopBandAndAReadableText) {
  QImage skin(100, 100, QImage::Format_ARGB32);
  skin.fill(QColor(20, 40, 60));
  // The fill is the uniform skin's colour; the text is white on a dark fill and black on a light
  // one.
  const CaptionColours dark = CaptionColoursOf(skin, QPalette());
  EXPECT_EQ(dark.fill, QColor(20, 40, 60));
  EXPECT_EQ(dark.text, QColor(Qt::white));
  skin.fill(QColor(240, 230, 200));
  EXPECT_EQ(CaptionColoursOf(skin, QPalette()).text, QColor(Qt::black));
  // A skin with no opaque pixel leaves the fill at the palette's Highlight colour.
  skin.fill(Qt::transparent);
  EXPECT_EQ(CaptionColoursOf(skin, QPalette()).fill, QPalette().color(QPalette::Highlight))
      << "a skin with nothing opaque leaves the palette's colour";
}

}  // namespace
}  // namespace ordilan::qt
