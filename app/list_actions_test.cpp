// The main list's own actions on the scripted runtime: the password mask and its reveal (popup
// and Ctrl+H, remembered across runs), copying to a fake clipboard that is cleared as time passes
// (each timer tick moves the clock), and opening referral URLs.
#include "app/list_actions.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/testing_app_fixture.h"
#include "runtime/clock.h"
#include "ui/key_codes.h"
#include "ui/masked_list_rows.h"

namespace ordilan {
namespace {

// Seconds the fake clock moves on each timer tick. The copy test needs two ticks (10 s) to reach
// the clearing delay and one tick (5 s) to fall short of it.
constexpr int kSecondsPerTick = 5;

// Time passes only when the window's timer fires: kSecondsPerTick for each tick.
class TickingRuntime : public ScriptedRuntime {
 public:
  explicit TickingRuntime(FixedClock& clock) : clock_(clock) {}
  // The scripted runtime produces the event first. Only a timer event then moves the clock, so
  // time stands still for every other event.
  Event Accept(WindowId window) override {
    const Event event = ScriptedRuntime::Accept(window);
    if (event.code == kEventTimer) {
      LocalDateTime now = clock_.Now();
      // Seconds carry into minutes: from minutes 0, seconds 58, a tick gives total 63, so minutes
      // 1 and seconds 3. Minutes are never carried into hours.
      const int total = now.minutes * 60 + now.seconds + kSecondsPerTick;
      now.minutes = total / 60;
      now.seconds = total % 60;
      clock_.Set(now);
    }
    return event;
  }

 private:
  // Bound to the fixture's clock_, which is declared before ui_, so the clock exists when the
  // runtime is built.
  FixedClock& clock_;
};

class ListActionsTest : public testing::AppTest {
 protected:
  // The fourth field of each record is the password column. Beta has no password and a bare host,
  // and Gamma has a file: URL; later tests rely on both.
  void SetUp() override {
    AppTest::SetUp();
    UseRuntime(ui_);
    Store({"Alpha", "1", "alice", "pw-alpha", "http://alpha.example/r?id=1", "yes"});
    Store({"Beta", "2", "bob", "", "beta.example", "no"});
    Store({"Gamma", "3", "gus", "pw-gamma", "file:///etc/passwd", "no"});
  }
  // The exit press goes behind whatever the test queued, so Newscreen works through that input and
  // then returns cancelled.
  void Run() {
    ui_.QueuePress(kMainExit);
    EXPECT_EQ(Newscreen(), kResponseCancelled);
  }
  // The first list shown with rows from the `from`-th on.
  const ShownListRows& FirstFilled(std::size_t from = 0) const {
    // Empty lists are skipped, since those are shown before the rows load. When no list from
    // `from` on has rows, the last list shown is returned.
    const auto& shown = ui_.ListRowsShown();
    for (std::size_t i = from; i < shown.size(); ++i) {
      if (!shown[i].rows.empty()) return shown[i];
    }
    return shown.back();
  }
  std::vector<std::string> PasswordColumn(const ShownListRows& shown) const {
    std::vector<std::string> cells;
    // at(3) is the password cell; at() throws on a row with fewer cells.
    for (const auto& row : shown.rows) cells.push_back(row.at(3));
    return cells;
  }
  void Key(int key) { ui_.QueueKey(kMainList, key); }

  FixedClock clock_{LocalDateTime{2026, 12, 13, 10, 0, 0, 0}};
  ScopedClock scoped_{clock_};
  TickingRuntime ui_{clock_};
};

// The mask is the same eight bytes whatever the password's length, and a blank password shows
// blank.
const std::string kMask = "\x95\x95\x95\x95\x95\x95\x95\x95";

TEST_F(ListActionsTest, PasswordsAreMaskedUntilRevealedAndTheChoiceIsRemembered) {
  // Ctrl+H reveals the passwords in the first run. The first filled list is masked, the last one
  // is revealed, and the setting is saved as "1".
  Key(kCtrlKey | 'H');
  Run();
  ASSERT_GE(ui_.ListRowsShown().size(), 2u);
  EXPECT_EQ(PasswordColumn(FirstFilled()),
            (std::vector<std::string>{kMask, "", kMask}))
      << "a fixed mask, blank for no password";
  EXPECT_EQ(PasswordColumn(ui_.ListRowsShown().back()),
            (std::vector<std::string>{"pw-alpha", "", "pw-gamma"}));
  EXPECT_EQ(AppSettings.ReadValue("Passwords", "Show"), "1");

  // The next run starts revealed; the popup item (checked) masks them again.
  const std::size_t before = ui_.ListRowsShown().size();
  // A right-click on row 1 opens the popup. Choosing its checked "Show passwords" item masks the
  // passwords again and saves "0".
  ui_.QueueClick(kMainList, 1, kMouseRightUp);
  ui_.QueueMenuChoice("Show passwords");
  Run();
  EXPECT_EQ(PasswordColumn(FirstFilled(before)),
            (std::vector<std::string>{"pw-alpha", "", "pw-gamma"}));
  EXPECT_EQ(PasswordColumn(ui_.ListRowsShown().back()),
            (std::vector<std::string>{kMask, "", kMask}));
  EXPECT_EQ(AppSettings.ReadValue("Passwords", "Show"), "0");
  const std::string& menu = ui_.MenusShown().back();
  // The menu is recorded as its items joined by '|', with "-" for a separator. There must be a
  // separator, but never two with nothing between them.
  EXPECT_NE(menu.find("|-|"), std::string::npos) << menu;
  EXPECT_EQ(menu.find("|-|-|"), std::string::npos) << menu << "no empty group between separators";
  EXPECT_NE(menu.find("Show pass&words"), std::string::npos) << menu;
  EXPECT_GT(menu.find("Show pass&words"), menu.find("&Delete")) << menu << "after the browse's items";
}

TEST_F(ListActionsTest, CopiesTheHighlightedRowsValuesAndClearsThemAfterTheDelay) {
  // Row 3 is Gamma. Ctrl+C copies its password and Ctrl+B its user name.
  ui_.QueueSelectRow(kMainList, 3);
  Key(kCtrlKey | 'C');
  Key(kCtrlKey | 'B');
  ui_.QueueTimerTicks(1);  // 5 s: still there
  ui_.QueueTimerTicks(1);  // 10 s: cleared
  ui_.QueueSelectRow(kMainList, 1);
  // Ctrl+Shift+U on row 1 (Alpha) copies its URL, which is still on the clipboard when the program
  // exits.
  Key(kCtrlKey | kShiftKey | 'U');
  Run();  // the program ends with the URL still on the clipboard: cleared
  const auto& writes = ui_.ClipboardWrites();
  // There are five writes: the password, the user name, a clear, the URL and a clear at exit. The
  // delay counts from the last copy, so the first tick, 5 s after Ctrl+B, writes nothing.
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[0].text, "pw-gamma");
  EXPECT_TRUE(writes[0].secret) << "a password is marked for clipboard managers";
  EXPECT_EQ(writes[1].text, "gus");
  EXPECT_FALSE(writes[1].secret);
  EXPECT_EQ(writes[2].text, "") << "cleared 10 s after the last copy";
  EXPECT_EQ(writes[3].text, "http://alpha.example/r?id=1");
  EXPECT_EQ(writes[4].text, "") << "cleared at exit";
}

TEST_F(ListActionsTest, NothingToCopyBeepsAndLeavesTheClipboard) {
  // A text set from outside is not a write, so the list of writes starts empty and any copy would
  // show up in it.
  ui_.SetClipboardFromOutside("mine");
  ui_.QueueSelectRow(kMainList, 2);
  Key(kCtrlKey | 'C');  // Beta has no password
  Run();
  EXPECT_TRUE(ui_.ClipboardWrites().empty());
  EXPECT_EQ(ui_.ClipboardText(), "mine");
  EXPECT_EQ(ui_.Beeps(), 1);
}

TEST_F(ListActionsTest, OpenUrlTakesWebAddressesAsksForABareHostAndRefusesTheRest) {
  // Row 1 is highlighted at the start. The three boxes are Beta's confirmation (refused), its
  // second confirmation (accepted) and Gamma's refusal, closed with OK.
  Key(kCtrlKey | 'U');  // Alpha: http
  ui_.QueueSelectRow(kMainList, 2);
  Key(kCtrlKey | 'U');  // Beta: a bare host, refused by the user
  ui_.QueueAnswer(kButtonNo);
  ui_.QueueClick(kMainList, 2, kMouseRightUp);
  ui_.QueueMenuChoice("Open URL");  // again, accepted
  ui_.QueueAnswer(kButtonYes);
  ui_.QueueSelectRow(kMainList, 3);
  Key(kCtrlKey | 'U');  // Gamma: file:
  ui_.QueueAnswer(kButtonOk);
  Run();
  EXPECT_EQ(ui_.UrlsOpened(),
            (std::vector<std::string>{"http://alpha.example/r?id=1", "https://beta.example"}));
  const auto& boxes = ui_.MessageBoxesShown();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[0].request.text.find("https://beta.example"), std::string::npos);
  // The refusal quotes the scheme it would not open.
  EXPECT_NE(boxes[2].request.text.find("\"file:\""), std::string::npos);
}

TEST_F(ListActionsTest, UndoDeleteBringsTheRecordsBackExactlyAsTheyWereLastFirst) {
  // Saves the raw record bytes of Beta and Gamma before they are deleted.
  std::vector<std::vector<std::uint8_t>> originals;
  for (const char* company : {"Beta", "Gamma"}) {
    Fetch(company);
    originals.push_back(DataDeclaration().record);
  }
  const std::vector<std::string> all = Stored();
  ui_.QueueSelectRow(kMainList, 2);  // Beta
  ui_.QueuePress(kMainDelete);
  ui_.QueueAnswer(kButtonYes);
  // Once Beta is gone, Gamma moves up to row 2.
  ui_.QueueSelectRow(kMainList, 2);  // Gamma, moved up
  ui_.QueueKey(kMainList, kDeleteKey);
  ui_.QueueAnswer(kButtonYes);
  // Undo brings back the latest delete first: Ctrl+Z restores Gamma and the popup item restores
  // Beta. The third undo finds nothing and beeps once.
  Key(kCtrlKey | 'Z');  // Gamma
  ui_.QueueClick(kMainList, 1, kMouseRightUp);
  ui_.QueueMenuChoice("Undo delete");  // Beta
  Key(kCtrlKey | 'Z');  // nothing left: a beep
  Run();
  EXPECT_EQ(Stored(), all);
  for (std::size_t i = 0; i < originals.size(); ++i) {
    // originals[0] holds Beta and originals[1] Gamma, in the order they were fetched.
    Fetch(i == 0 ? "Beta" : "Gamma");
    EXPECT_EQ(DataDeclaration().record, originals[i]) << "byte for byte";
  }
  EXPECT_EQ(ui_.Beeps(), 1);
  ASSERT_FALSE(ui_.ListRowsShown().empty());
  EXPECT_EQ(ui_.ListRowsShown().back().rows.size(), 3u) << "the list shows them again";
}

TEST_F(ListActionsTest, DeletesOfAnEarlierRunCannotBeUndone) {
  // The first run deletes the highlighted row. The second run's Ctrl+Z has nothing to undo, so it
  // beeps and two records remain.
  ui_.QueuePress(kMainDelete);
  ui_.QueueAnswer(kButtonYes);
  Run();
  Key(kCtrlKey | 'Z');
  Run();
  EXPECT_EQ(Stored().size(), 2u);
  EXPECT_EQ(ui_.Beeps(), 1);
}

}  // namespace
}  // namespace ordilan
